#include <exception>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/common/console_program.h"
#include "app/common/failure.h"
#include "app/common/platform.h"
#include "app/plugin/plugin_log.h"
#include "app/plugin/plugin_run.h"
#include "app/plugin/plugin_settings.h"

namespace fs = std::filesystem;

namespace {

// The folders the settings file is looked for in: that of the path the
// program was started by, when that path names one (so that a link to the
// program counts where the link lies), then that of the program file.
std::vector<fs::path> settings_folders(const fs::path& started_as) {
  std::vector<fs::path> folders;
  if (started_as.has_parent_path()) folders.push_back(started_as.parent_path());
  folders.push_back(kalvetta::program_file().parent_path());
  return folders;
}

// Whether the user can see what the run writes on standard error.
bool messages_seen() {
  return kalvetta::error_is_terminal() || kalvetta::this_console().own_window;
}

// run_plugin, whose messages also go to the log beside the settings file
// when the run fails or refuses and nobody can see them.
kalvetta::run_outcome run_logged(const fs::path& started_as, const std::vector<std::string>& args,
                                 std::istream& in, std::ostream& out, std::ostream& err) {
  const fs::path settings = kalvetta::find_plugin_settings(settings_folders(started_as));
  std::string messages;
  kalvetta::tee_buffer tee(err.rdbuf(), messages);
  std::ostream both(&tee);
  both.setf(std::ios::unitbuf);
  kalvetta::run_outcome outcome;
  try {
    outcome = kalvetta::run_plugin(args, settings, in, out, both);
  } catch (const std::exception& error) {
    both << "kalvetta-plugin: " << kalvetta::exception_text(error) << '\n';
    outcome = {.status = 1, .converted = 0, .reported = true};
  }
  if (outcome.status != 0 && !messages_seen()) {
    const std::string notice =
        kalvetta::write_to_log(settings.parent_path() / kalvetta::plugin_log_name, messages);
    if (!notice.empty()) err << "kalvetta-plugin: " << notice << '\n';
  }
  return outcome;
}

int run_program(const fs::path& started_as, const std::vector<std::string>& args) {
  return kalvetta::run_console_program(
      "kalvetta-plugin", kalvetta::plugin_usage_text, kalvetta::usage_rule::sole_argument, args,
      [&](const std::vector<std::string>& file_args, std::istream& in, std::ostream& out,
          std::ostream& err) { return run_logged(started_as, file_args, in, out, err); });
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  return run_program(argc > 0 ? fs::path(argv[0]) : fs::path(), kalvetta::program_args(argc, argv));
}
#else
int main(int argc, char** argv) {
  return run_program(argc > 0 ? kalvetta::path_from_arg(argv[0]) : fs::path(),
                     kalvetta::program_args(argc, argv));
}
#endif
