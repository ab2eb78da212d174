// The options that come before kalvetta's files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kalvetta {

struct program_options {
  // The folder given with --voicebank, if any.
  std::optional<std::string> voicebank;
  // Whether --loose-lyrics was given: lyrics are also read in other forms
  // than plain pinyin.
  bool loose_lyrics = false;
  // The arguments after the options, in order.
  std::vector<std::string> files;
  // Why the options cannot be used, as one line; empty when they can.
  std::string problem;
};

// Splits `args` into the options at their front (--voicebank DIR,
// --voicebank=DIR, --loose-lyrics, in any order) and the files after them;
// a "--" among the options ends them and is no file.
program_options parse_options(const std::vector<std::string>& args);

}  // namespace kalvetta
