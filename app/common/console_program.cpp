/*
 * Wraps one run of a program. The console and the interrupt handlers are set up first; then either
 * a usage request is answered or `run` is called, and the outcome gives both the exit status and
 * the decision to pause.
 */
#include "app/common/console_program.h"

#include <exception>
#include <iostream>

#include "app/common/console_pause.h"
#include "app/common/failure.h"
#include "app/common/interrupt.h"
#include "app/common/platform.h"

namespace kalvetta {

int run_console_program(std::string_view name, std::string_view usage, usage_rule rule,
                        const std::vector<std::string>& args, const program_run& run) {
  std::ios::sync_with_stdio(false);
  const console_session console;
  install_interrupt_cleanup();
  run_outcome outcome;
  if (answer_usage_request(args, rule, name, usage, std::cout)) {
    outcome.reported = true;
  } else {
    try {
      outcome = run(args, std::cin, std::cout, std::cerr);
    } catch (const std::exception& error) {
      // The throw kept `outcome` from being assigned, so `converted` is still 0 here, whatever the
      // run had done before.
      std::cerr << name << ": " << exception_text(error) << '\n';
      outcome.status = 1;
      outcome.reported = true;
    }
  }
  const console_facts facts = this_console();
  if (should_pause({.own_console = facts.own_window,
                    .input_is_console = facts.input_is_console,
                    .reported = outcome.reported,
                    .converted_none = outcome.converted == 0})) {
    wait_for_enter(std::cin, std::cout);
  }
  return outcome.status;
}

}  // namespace kalvetta
