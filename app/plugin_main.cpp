#include <iostream>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/plugin_run.h"
#include "app/plugin_settings.h"

namespace {

int run_with_console(const std::vector<std::string>& args) {
  std::ios::sync_with_stdio(false);
  const kalvetta::console_session console;
  const std::filesystem::path settings =
      kalvetta::program_file().parent_path() / kalvetta::plugin_settings_name;
  return kalvetta::run_plugin(args, settings, std::cin, std::cout, std::cerr);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(kalvetta::utf8_argument(argv[i]));
  return run_with_console(args);
}
#else
int main(int argc, char** argv) {
  return run_with_console(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif
