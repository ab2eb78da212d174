/*
 * Decides whether a finished run waits for Enter, and does the waiting.
 */
#include "app/common/console_pause.h"

#include <string>

namespace kalvetta {

bool should_pause(const pause_facts& facts) {
  return facts.own_console && facts.input_is_console && (facts.reported || facts.converted_none);
}

void wait_for_enter(std::istream& in, std::ostream& out) {
  out << "Press Enter to close this window.\n";
  out.flush();
  // On a stream already at its end or failed, getline would return at once.
  in.clear();
  std::string line;
  std::getline(in, line);
}

}  // namespace kalvetta
