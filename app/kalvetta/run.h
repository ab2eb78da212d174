// One run of the program, from the greeting to the exit status.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/console_program.h"

namespace kalvetta {

// The usage that --help shows.
extern const std::string_view usage_text;

// Greets the user, reads the ratio from `in` and converts every UST file
// among `args` (the file arguments, without the program's own path); without
// any, says on `err` how to give them.
run_outcome run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace kalvetta
