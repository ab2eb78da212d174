// What both programs do around their run: the console, the cleanup after an
// interrupt, --help and --version, a last catch, and the pause that keeps a
// console window open over a message.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/usage.h"

namespace kalvetta {

struct run_outcome {
  int status = 0;         // the exit status
  int converted = 0;      // the files converted
  bool reported = false;  // whether a notice or an error was written
};

// One run of a program on its file arguments and the console's streams.
using program_run = std::function<run_outcome(
    const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)>;

// Runs `run` on the console for the program `name`, whose --help, looked
// for by `rule`, shows `usage`; returns the exit status.
int run_console_program(std::string_view name, std::string_view usage, usage_rule rule,
                        const std::vector<std::string>& args, const program_run& run);

}  // namespace kalvetta
