/*
 * Gathers the arguments after the program's own path and passes them to one routine shared by both
 * entry points. That routine either answers a usage request or runs the conversion, turning an
 * exception into exit status 1. Both paths fill the same outcome, which decides, with the state of
 * the console, whether to wait for Enter before the status is returned.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/console_pause.h"
#include "app/convert_file.h"
#include "app/interrupt.h"
#include "app/platform.h"
#include "app/run.h"
#include "app/usage.h"

namespace {

int run_with_console(const std::vector<std::string>& args) {
  std::ios::sync_with_stdio(false);
  // Lives until the function returns, so the prompt at the end is still printed under this
  // session's console settings.
  const kalvetta::console_session console;
  kalvetta::install_interrupt_cleanup();
  kalvetta::run_outcome outcome;
  if (kalvetta::answer_usage_request(args, "kalvetta", kalvetta::usage_text, std::cout)) {
    outcome.reported = true;
  } else {
    try {
      outcome = kalvetta::run(args, std::cin, std::cout, std::cerr);
    } catch (const std::exception& error) {
      std::cerr << "kalvetta: " << kalvetta::exception_text(error) << '\n';
      outcome.status = 1;
      outcome.reported = true;
    }
  }
  const kalvetta::console_facts facts = kalvetta::this_console();
  if (kalvetta::should_pause({.own_console = facts.own_window,
                              .input_is_console = facts.input_is_console,
                              .reported = outcome.reported,
                              .converted_none = outcome.converted == 0})) {
    kalvetta::wait_for_enter(std::cin, std::cout);
  }
  return outcome.status;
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
  // With argc 0 the range is empty instead of starting past its end.
  return run_with_console(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif
