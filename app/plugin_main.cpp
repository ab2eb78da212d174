/*
 * Starts the plugin on either platform by handing run_console_program the usage text, the
 * arguments and a function that does the run. That function's parameters have no place for a
 * settings path, so run_beside_settings adds the one beside the program file.
 */
#include <string>
#include <vector>

#include "app/console_program.h"
#include "app/platform.h"
#include "app/plugin_run.h"
#include "app/plugin_settings.h"

namespace {

kalvetta::run_outcome run_beside_settings(const std::vector<std::string>& args, std::istream& in,
                                          std::ostream& out, std::ostream& err) {
  const std::filesystem::path settings =
      kalvetta::program_file().parent_path() / kalvetta::plugin_settings_name;
  return kalvetta::run_plugin(args, settings, in, out, err);
}

}  // namespace

#ifdef _WIN32
// Wide arguments keep file names that the narrow code page cannot hold.
int wmain(int argc, wchar_t** argv) {
  return kalvetta::run_console_program("kalvetta-plugin", kalvetta::plugin_usage_text,
                                       kalvetta::program_args(argc, argv), run_beside_settings);
}
#else
int main(int argc, char** argv) {
  return kalvetta::run_console_program("kalvetta-plugin", kalvetta::plugin_usage_text,
                                       kalvetta::program_args(argc, argv), run_beside_settings);
}
#endif
