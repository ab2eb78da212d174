/*
 * Asks for the ratio once, then converts the UST files among the arguments in their order. run
 * handles the dialogue and the cases where nothing can be converted; convert_all does the rest,
 * through a file_pipeline where one is made and through convert_file otherwise. One vcv_state and
 * one run_outcome are passed along the whole run. The pipeline has to be finished before anything
 * is done outside it.
 */
#include "app/run.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>

#include "app/console.h"
#include "app/convert_file.h"
#include "app/file_pipeline.h"
#include "app/interrupt.h"
#include "app/output_name.h"
#include "app/platform.h"
#include "lyric/spin_wait.h"
#include "lyric/vcv_converter.h"

namespace kalvetta {

const std::string_view usage_text =
    "Usage: kalvetta FILE.ust...\n"
    "       kalvetta --help | --version\n"
    "\n"
    "Converts UTAU .ust files with plain pinyin lyrics (ni, hao) into lyrics for\n"
    "Mandarin VCV voicebanks. Drop .ust files onto the program, or name them:\n"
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
    "Exit status: 0 when every .ust file was converted, 1 when any could not be\n"
    "read, written or converted, or when no number was entered. A run stopped by\n"
    "a signal ends with that signal (a shell shows 128 + its number: 130 for\n"
    "Ctrl-C); its unfinished output is removed.\n";

namespace {

// The pipeline for a run of several UST files, where overlapping their
// reads and writes pays; none for one file, or where a name may not show
// that a file is an earlier file's output.
std::unique_ptr<file_pipeline> make_pipeline(const std::vector<std::string>& args, unsigned cores,
                                             std::ostream& err, run_outcome& outcome) {
  if (files_have_short_names) return nullptr;
  // Only UST names count: "a.ust notes.txt" gets no pipeline, "a.ust notes.txt b.ust" does.
  if (std::count_if(args.begin(), args.end(), is_ust_name) < 2) return nullptr;
  try {
    return std::make_unique<file_pipeline>(args, parallel_options{}.block_size, err, outcome,
                                           spin_pays(cores, file_pipeline::threads));
  } catch (const std::bad_alloc&) {
    // The files are converted one at a time, as they can be.
    return nullptr;
  }
}

// One converter and one output file object serve each file that is converted here, so their
// buffers are set up once. A file that fails sets the status to 1 and the loop goes on with the
// next; nothing in the loop sets it back.
void convert_all(const std::vector<std::string>& args, vcv_state& state, std::ostream& out,
                 std::ostream& err, run_outcome& outcome) {
  std::unique_ptr<stream_converter> converter;
  std::unique_ptr<write_behind_file> file;
  const unsigned cores = usable_cores();
  try {
    parallel_options parallel = parallel_options::for_cores(cores);
    // Started with the interrupts held, the workers never take the signals,
    // so the handler runs where the file names are set (see interrupt.h).
    parallel.around_thread_start = [](const std::function<void()>& start) {
      const interrupts_held held;
      start();
    };
    converter = std::make_unique<stream_converter>(std::size_t{1} << 20, parallel);
    file =
        std::make_unique<write_behind_file>(write_behind_file::default_block_size, parallel.spin);
  } catch (const std::exception& error) {
    // Without these objects no file could be tried, so the run ends before the first one.
    err << "kalvetta: cannot convert any file: " << exception_text(error) << '\n';
    outcome.status = 1;
    outcome.reported = true;
    return;
  }
  // May be null, in which case each file takes the convert_file path below.
  const std::unique_ptr<file_pipeline> pipeline = make_pipeline(args, cores, err, outcome);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!is_ust_name(arg)) {
      // Finishing first keeps this message in its place after the files named before it. The
      // skipped argument is marked as reported but leaves the status alone.
      if (pipeline) pipeline->finish();
      out << arg << " is not a ust file.\n";
      out.flush();
      outcome.reported = true;
      continue;
    }
    const std::string output = make_output_name(arg);
    if (pipeline) {
      // The index is the place in `args`, skipped names included: in "a.ust notes.txt b.ust" the
      // last file is 2. On true the file is left to the pipeline, which was given `outcome` when
      // it was made, so nothing is counted here. On false the pipeline is finished and the file is
      // converted below.
      if (pipeline->convert(i, output, state)) continue;
      pipeline->finish();
    }
    if (convert_file(*converter, *file, state, arg, output, err)) {
      ++outcome.converted;
    } else {
      outcome.status = 1;
      outcome.reported = true;
    }
  }
  // Files may still be under way in the pipeline, and `outcome` is complete only after this.
  if (pipeline) pipeline->finish();
}

}  // namespace

// The ratio is asked for before the arguments are looked at, so an empty argument list still gets
// the greeting and the question.
run_outcome run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
  run_outcome outcome;
  write_greeting(out);
  const auto ratio = read_ratio(in, out);
  if (!ratio) {
    err << "kalvetta: no volume ratio was entered, so nothing was converted\n";
    outcome.status = 1;
    outcome.reported = true;
    return outcome;
  }
  if (args.empty()) {
    err << "kalvetta: no files were given; drop .ust files onto the program, or name them: "
           "kalvetta song.ust, or kalvetta *.ust\n";
    // The status stays as run_outcome starts it; only a missing ratio sets it to 1 here.
    outcome.reported = true;
    return outcome;
  }
  vcv_state state;
  state.rate = *ratio;
  convert_all(args, state, out, err, outcome);
  return outcome;
}

}  // namespace kalvetta
