#include "app/plugin/plugin_run.h"

#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/common/console.h"
#include "app/common/failure.h"
#include "app/common/loose_report_text.h"
#include "app/common/note_report_text.h"
#include "app/common/platform.h"
#include "app/common/voicebank_files.h"
#include "app/common/whole_file.h"
#include "app/common/write_over.h"
#include "app/plugin/plugin_settings.h"
#include "lyric/convert/plugin_file.h"
#include "lyric/reading/lyric_encoding.h"
#include "lyric/reading/lyric_readings.h"
#include "lyric/text/ascii_case.h"
#include "lyric/voicebank/cvvc_choice.h"

namespace fs = std::filesystem;

namespace kalvetta {

const std::string_view plugin_usage_text =
    "Usage: kalvetta-plugin FILE\n"
    "       kalvetta-plugin --help | --version\n"
    "\n"
    "A plugin for UTAU and OpenUtau: converts the selected notes, typed as plain\n"
    "pinyin (ni, hao), into lyrics for Mandarin VCV or CVVC voicebanks (CVVC for a\n"
    "bank that records VC aliases, or as a line form=vcv or form=cvvc in\n"
    "kalvetta-plugin.ini says). The editor starts it with the file of the selected\n"
    "notes (FILE) and reads the result back from the same file. To convert whole\n"
    ".ust songs, use kalvetta.\n"
    "\n"
    "It asks for one number: the volume of each release note compared to the\n"
    "note before it (0.8 gives four fifths). A line ratio=0.8 in\n"
    "kalvetta-plugin.ini gives it instead, and nothing is asked; that file is\n"
    "looked for in the folder the plugin is started from, then beside the program.\n"
    "\n"
    "Exit status: 0 when FILE was converted or held no selected note, 1 when it\n"
    "could not be read or written or no number came, 2 when not given one FILE or\n"
    "given a .ust song. FILE is changed only when the status is 0. A run stopped\n"
    "by a signal ends with that signal, and FILE stays as it was. When no console\n"
    "shows them, the messages of a run that fails or refuses are also added to\n"
    "kalvetta-plugin.log beside kalvetta-plugin.ini.\n";

namespace {

constexpr std::string_view usage =
    "kalvetta-plugin: give it the one file of selected notes that UTAU or OpenUtau hands a "
    "plugin (usage: kalvetta-plugin FILE; kalvetta-plugin --help tells more)\n";

constexpr std::string_view program = "kalvetta-plugin";

bool ends_with_ust_in_any_case(std::string_view name) {
  // Windows drops trailing dots and blanks from a name: "song.ust." is song.ust.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name.size() >= 4 && equals_ignoring_case(name.substr(name.size() - 4), ".ust");
}

// The ratio from the settings file, or else from the user.
std::optional<double> find_ratio(const plugin_settings& settings, const fs::path& settings_path,
                                 std::istream& in, std::ostream& out, std::ostream& err,
                                 run_outcome& outcome) {
  if (settings.ratio) {
    out << "Using the ratio " << settings.ratio_text << " from " << name_of(settings_path) << ".\n";
    out.flush();
    return settings.ratio;
  }
  if (!settings.bad_ratio_line.empty()) {
    err << "kalvetta-plugin: " << settings.bad_ratio_line << " in " << name_of(settings_path)
        << (settings.bad_ratio_has_comma
                ? " is written with a comma, so the ratio is asked for. Please write the number "
                  "with a point, such as 0.8.\n"
                : " is not a number, so the ratio is asked for\n");
    err.flush();
    outcome.reported = true;
  }
  write_greeting(out);
  return read_ratio(in, out);
}

constexpr std::string_view voice_prefix = "%VOICE%";

// The folder that a VoiceDir value names. UTAU writes a voicebank of its
// own voice folder as "%VOICE%NAME"; that folder lies beside its plugins
// folder, two folders up from the plugin's own.
fs::path voicebank_folder(std::string_view named, const fs::path& plugin_folder,
                          setting_spelling spelling = setting_spelling::guessed) {
  if (!named.starts_with(voice_prefix)) return path_from_setting(named, spelling);
  return (plugin_folder / ".." / ".." / "voice" /
          path_from_setting(named.substr(voice_prefix.size()), spelling))
      .lexically_normal();
}

// The folder that a voicebank= line of the settings file in `settings_folder`
// names: as a VoiceDir value, but a relative path lies below that folder,
// where %VOICE% is found from too, not below the editor's working folder.
fs::path chosen_folder(std::string_view named, const fs::path& settings_folder) {
  const fs::path folder = voicebank_folder(named, settings_folder);
  if (named.starts_with(voice_prefix) || !folder.is_relative()) return folder;
  return settings_folder / folder;
}

// The voicebank the file's notes are converted for: the folder that the
// settings file names, else the editor's VoiceDir; none when it is turned
// off, not named, or cannot be used, which `out` is told in one line.
std::optional<voicebank> find_voicebank(const plugin_settings& settings,
                                        const fs::path& settings_path, std::string_view file,
                                        std::ostream& out, std::ostream& err) {
  const auto& chosen = settings.voicebank;
  if (chosen && equals_ignoring_case(*chosen, "off")) return std::nullopt;
  const bool from_settings = chosen && !chosen->empty();
  const std::optional<std::string_view> named =
      from_settings ? std::optional<std::string_view>(*chosen) : voice_dir_of(file);
  if (!named || named->empty()) return std::nullopt;
  // The editor's file spells VoiceDir as it spells its lyrics.
  const setting_spelling spelling =
      declares_utf8(file) ? setting_spelling::utf8 : setting_spelling::code_page;
  const fs::path folder = from_settings
                              ? chosen_folder(*named, settings_path.parent_path())
                              : voicebank_folder(*named, settings_path.parent_path(), spelling);
  loaded_voicebank loaded = load_voicebank(folder);
  for (const std::string& notice : loaded.notices) err << "kalvetta-plugin: " << notice << '\n';
  err.flush();
  if (!loaded.bank) {
    out << "The voicebank cannot be used (" << loaded.problem
        << "), so the built-in syllables serve.\n";
    out.flush();
  }
  return std::move(loaded.bank);
}

// The settings in the file `path`; one there that is no regular file is
// named on `err`.
plugin_settings settings_in(const fs::path& path, std::ostream& err) {
  plugin_settings settings = read_plugin_settings(path);
  if (!settings.unread_notice.empty()) {
    err << "kalvetta-plugin: " << settings.unread_notice << '\n';
    err.flush();
  }
  return settings;
}

// run_plugin, with the status alone.
int convert_plugin_argument(const std::vector<std::string>& args, const fs::path& settings_path,
                            std::istream& in, std::ostream& out, std::ostream& err,
                            run_outcome& outcome) {
  if (args.size() != 1) {
    err << usage;
    return 2;
  }
  const std::string& name = args.front();
  if (ends_with_ust_in_any_case(name)) {
    err << "kalvetta-plugin: " << name
        << " is a song; the plugin only edits the file an editor hands it. Convert songs with "
           "kalvetta.\n";
    return 2;
  }
  const fs::path path = path_from_arg(name);
  std::string original;
  if (const std::error_code error = read_whole_file(path, original)) {
    report(err, program, failure_of("read", name, error, "reading failed"));
    return 1;
  }
  // A file the editor or the user keeps from being changed is refused
  // before anything is asked.
  if (const std::error_code error = can_write_file(path)) {
    report(err, program, failure_of("write", name, error, "it cannot be opened for writing"));
    return 1;
  }
  if (count_selected_notes(original) == 0) {
    out << name << " holds no selected note; it is left as it was.\n";
    outcome.reported = true;
    return 0;
  }
  const plugin_settings settings = settings_in(settings_path, err);
  const std::optional<double> ratio = find_ratio(settings, settings_path, in, out, err, outcome);
  if (!ratio) {
    err << "kalvetta-plugin: no volume ratio was entered, so " << name << " was left as it was\n";
    return 1;
  }
  const std::optional<voicebank> bank = find_voicebank(settings, settings_path, original, out, err);
  vcv_state state;
  state.rate = *ratio;
  if (bank) {
    state.options.bank = &*bank;
    state.options.cvvc = settings.cvvc.value_or(records_cvvc(*bank));
  }
  std::optional<lyric_readings> readings;
  if (!settings.strict_lyrics) {
    state.options.readings = &readings.emplace(original, code_page_charset());
  }
  std::ostringstream converted;
  line_writer writer(converted);
  convert_plugin_file(state, original, writer);
  writer.flush();
  if (const std::string reason = write_over(path, converted.view(), original); !reason.empty()) {
    report(err, program, failure_of("write", name, {}, reason));
    return 1;
  }
  if (state.options.cvvc) write_cvvc_line(out, name, settings.cvvc ? "the settings file asks" : "");
  if (readings) write_loose_report(out, name, readings->report());
  if (bank) write_note_report(out, name, state.report, alias_words);
  outcome.converted = 1;
  return 0;
}

}  // namespace

run_outcome run_plugin(const std::vector<std::string>& args, const fs::path& settings,
                       std::istream& in, std::ostream& out, std::ostream& err) {
  run_outcome outcome;
  outcome.status = convert_plugin_argument(args, settings, in, out, err, outcome);
  if (outcome.status != 0) outcome.reported = true;
  return outcome;
}

}  // namespace kalvetta
