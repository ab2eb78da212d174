// One run of the program, from the greeting to the exit status.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace kalvetta {

// Greets the user, reads the ratio from `in` and converts every UST file
// among `args` (the file arguments, without the program's own path).
// Returns 0 when every UST file was converted, 1 otherwise.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace kalvetta
