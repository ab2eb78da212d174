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
  // Whether --cvvc (true) or --vcv (false) chose the form of the lyrics;
  // nothing to let the voicebank decide.
  std::optional<bool> cvvc;
  // The arguments after the options, in order.
  std::vector<std::string> files;
  // Why the options cannot be used, as one line; empty when they can.
  std::string problem;
};

// Splits `args` into the options at their front (--voicebank DIR,
// --voicebank=DIR, --loose-lyrics, --cvvc, --vcv, in any order) and the
// files after them; a "--" among the options ends them and is no file.
// --cvvc and --vcv need --voicebank.
program_options parse_options(const std::vector<std::string>& args);

}  // namespace kalvetta
