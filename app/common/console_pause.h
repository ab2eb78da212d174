// Keeping a console window open over the messages of a run.
#pragma once

#include <istream>
#include <ostream>

namespace kalvetta {

struct pause_facts {
  bool own_console = false;       // the console was opened for this run alone
  bool input_is_console = false;  // standard input is that console
  bool reported = false;          // the run wrote a notice or an error
  bool converted_none = false;    // the run converted no file
};

// Whether the run waits for Enter before it ends: only in a console window
// that would close with it and whose keyboard can answer, and only when the
// window would close over a message or over a run that did nothing.
bool should_pause(const pause_facts& facts);

// Asks for Enter on `out` and waits for a line (or the end) of `in`.
void wait_for_enter(std::istream& in, std::ostream& out);

}  // namespace kalvetta
