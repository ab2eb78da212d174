#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/convert_file.h"
#include "app/interrupt.h"
#include "app/platform.h"
#include "app/run.h"

namespace {

int run_with_console(const std::vector<std::string>& args) {
  std::ios::sync_with_stdio(false);
  const kalvetta::console_session console;
  kalvetta::install_interrupt_cleanup();
  try {
    return kalvetta::run(args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "kalvetta: " << kalvetta::exception_text(error) << '\n';
    return 1;
  }
}

}  // namespace

#ifdef _WIN32
// Windows hands over the arguments as UTF-16; the wide entry point gets them
// whole, whatever the system's code page.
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
