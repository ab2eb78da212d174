/*
 * Runs the program on its arguments: options and voicebank are settled first, then the ratio is
 * read, then the files are converted in turn. A problem with the options or the voicebank ends the
 * run with status 2 before the greeting; a missing ratio or a failed file gives status 1. One
 * state carries the ratio, the voicebank and the chosen form to every file, and one converter and
 * one sink serve them all.
 */
#include "app/kalvetta/run.h"

#include <exception>
#include <memory>

#include "app/common/console.h"
#include "app/common/failure.h"
#include "app/common/loose_report_text.h"
#include "app/common/note_report_text.h"
#include "app/common/platform.h"
#include "app/common/voicebank_files.h"
#include "app/kalvetta/convert_file.h"
#include "app/kalvetta/file_sink.h"
#include "app/kalvetta/options.h"
#include "app/kalvetta/output_name.h"
#include "lyric/convert/vcv_converter.h"
#include "lyric/voicebank/cvvc_choice.h"

namespace kalvetta {

const std::string_view usage_text =
    "Usage: kalvetta FILE.ust...\n"
    "       kalvetta [--voicebank DIR [--cvvc | --vcv]] [--loose-lyrics] FILE.ust...\n"
    "       kalvetta --help | --version\n"
    "\n"
    "Converts UTAU .ust files with plain pinyin lyrics (ni, hao) into lyrics for\n"
    "Mandarin VCV/CVVC voicebanks. Drop .ust files onto the program, or name them:\n"
    "kalvetta song.ust, kalvetta *.ust.\n"
    "\n"
    "It asks for one number: the volume of each release note compared to the\n"
    "note before it (0.8 gives four fifths). Type it, or pipe it in:\n"
    "echo 0.8 | kalvetta song.ust\n"
    "\n"
    "FILE.ust is converted into FILE_VCV.ust in the same folder, replacing an\n"
    "earlier FILE_VCV.ust; the input is never changed. Arguments that do not end\n"
    "in .ust are named and skipped.\n"
    "\n"
    "--voicebank DIR converts for the voicebank in the folder DIR: its presamp.ini\n"
    "(vowels, replacements, release alias), the aliases of its oto.ini files and\n"
    "its prefix.map; lyrics it lacks are sung from another form or reported. For a\n"
    "CVVC bank (one with [CONSONANT] in presamp.ini that records more VC aliases\n"
    "than VCV ones) it writes CVVC lyrics, with VC notes, into FILE_CVVC.ust;\n"
    "--cvvc and --vcv choose the form whatever the bank is.\n"
    "\n"
    "--loose-lyrics also reads lyrics typed in other forms: Ni, ni3, lu:, pinyin\n"
    "with tone marks, and Hanzi, one a note, in UTF-8, GBK or Big5 files. After\n"
    "each file it says what it read as pinyin and what it could not read.\n"
    "\n"
    "Exit status: 0 when every .ust file was converted, 1 when any could not be\n"
    "read, written or converted, or when no number was entered, 2 for a voicebank\n"
    "that cannot be used (nothing is converted then). A run stopped by\n"
    "a signal ends with that signal (a shell shows 128 + its number: 130 for\n"
    "Ctrl-C); its unfinished output is removed.\n";

namespace {

// A file that fails sets status 1 and the loop goes on to the next, so the outcome can hold both
// successes and a failure.
void convert_all(const program_options& options, vcv_state& state, std::ostream& out,
                 std::ostream& err, run_outcome& outcome) {
  const bool loose = options.loose_lyrics;
  std::unique_ptr<stream_converter> converter;
  // Building the converter can throw before any file is touched; this is reported once for the run
  // rather than once per file.
  try {
    converter = std::make_unique<stream_converter>();
  } catch (const std::exception& error) {
    err << "kalvetta: cannot convert any file: " << exception_text(error) << '\n';
    outcome.status = 1;
    outcome.reported = true;
    return;
  }
  file_sink sink;
  for (const std::string& arg : options.files) {
    if (!is_ust_name(arg)) {
      out << arg << " is not a ust file.\n";
      out.flush();
      // A skipped name counts as reported but leaves the status alone.
      outcome.reported = true;
      continue;
    }
    // The form is the same for the whole run: song.ust goes to song_CVVC.ust when `cvvc` is set,
    // else to song_VCV.ust.
    const std::string output = make_output_name(arg, state.options.cvvc ? "CVVC" : "VCV");
    // New for each file, so one file's readings do not show up in the next one's report.
    loose_report read;
    if (convert_file(*converter, sink, state, arg, output, err, loose ? &read : nullptr)) {
      ++outcome.converted;
      if (state.options.cvvc) write_cvvc_line(out, output, options.cvvc ? "--cvvc asks" : "");
      write_loose_report(out, output, read);
      if (state.options.bank != nullptr) write_note_report(out, output, state.report, alias_words);
    } else {
      outcome.status = 1;
      outcome.reported = true;
    }
  }
}

// Says on `err` why the run cannot start; no file is converted.
run_outcome refused(std::ostream& err, std::string_view problem) {
  err << "kalvetta: " << problem << '\n';
  err.flush();
  return {.status = 2, .converted = 0, .reported = true};
}

}  // namespace

run_outcome run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
  const program_options options = parse_options(args);
  if (!options.problem.empty()) return refused(err, options.problem);
  loaded_voicebank loaded;
  if (options.voicebank) {
    loaded = load_voicebank(path_from_arg(*options.voicebank));
    // Notices are written even when the bank then turns out unusable, ahead of the refusal.
    for (const std::string& notice : loaded.notices) err << "kalvetta: " << notice << '\n';
    err.flush();
    if (!loaded.bank) return refused(err, loaded.problem);
  }
  run_outcome outcome;
  write_greeting(out);
  // Asked before the file list is looked at, so a run without files still reads a number first.
  const auto ratio = read_ratio(in, out);
  if (!ratio) {
    err << "kalvetta: no volume ratio was entered, so nothing was converted\n";
    outcome.status = 1;
    outcome.reported = true;
    return outcome;
  }
  if (options.files.empty()) {
    err << "kalvetta: no files were given; drop .ust files onto the program, or name them: "
           "kalvetta song.ust, or kalvetta *.ust\n";
    outcome.reported = true;
    return outcome;
  }
  // Declared after `loaded`, and so destroyed before it: the state keeps a pointer into that
  // object.
  vcv_state state;
  state.rate = *ratio;
  if (loaded.bank) {
    state.options.bank = &*loaded.bank;
    // An explicit --cvvc or --vcv wins; without one the bank's own contents decide. Without a bank
    // neither can be set here, as parse_options reports that as a problem.
    state.options.cvvc = options.cvvc.value_or(records_cvvc(*loaded.bank));
  }
  convert_all(options, state, out, err, outcome);
  return outcome;
}

}  // namespace kalvetta
