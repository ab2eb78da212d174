/*
 * Walks the arguments from the front, recording each option, until a double dash or the first
 * argument that is none; what is left becomes the file list. A mistake is returned as text in the
 * result instead of thrown, so the caller must look at it before using the rest.
 */
#include "app/kalvetta/options.h"

#include <string_view>

namespace kalvetta {

program_options parse_options(const std::vector<std::string>& args) {
  constexpr std::string_view voicebank = "--voicebank";
  program_options options;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--loose-lyrics") {
      options.loose_lyrics = true;
      continue;
    }
    if (arg == "--cvvc" || arg == "--vcv") {
      options.cvvc = arg == "--cvvc";
      continue;
    }
    if (arg == voicebank && i + 1 < args.size()) {
      options.voicebank = args[++i];
    } else if (arg.starts_with(voicebank) && arg.size() > voicebank.size() &&
               arg[voicebank.size()] == '=') {
      options.voicebank = std::string(arg.substr(voicebank.size() + 1));
    } else if (arg == voicebank) {
      options.voicebank = std::string();
    } else {
      break;
    }
    // Only the --voicebank branches get here, the others having left the round, so the optional
    // holds a value.
    if (options.voicebank->empty()) {
      options.problem =
          "--voicebank needs the voicebank's folder: kalvetta --voicebank DIR FILE...";
      return options;
    }
  }
  // `i` now stands at the first file: for --voicebank D -- a.ust it goes 0, 1, 2 and ends at 3.
  options.files.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (options.cvvc && !options.voicebank) {
    options.problem = std::string(*options.cvvc ? "--cvvc" : "--vcv") +
                      " needs a voicebank: kalvetta --voicebank DIR " +
                      (*options.cvvc ? "--cvvc" : "--vcv") + " FILE...";
  }
  return options;
}

}  // namespace kalvetta
