// One run of kalvetta-plugin: an editor hands it the file of the selected
// notes, and reads the converted notes back from the same file.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/console_program.h"

namespace kalvetta {

// The usage that kalvetta-plugin --help shows.
extern const std::string_view plugin_usage_text;

// Converts the plugin file named by the one argument in `args` in place.
// The ratio comes from the settings file `settings` when it gives one, else
// from the dialogue on `in` and `out`. The status is 0 when the file was
// converted or held no note, 1 when it could not be read or written or no
// ratio came, 2 for wrong arguments; the file is as it was unless it is 0.
run_outcome run_plugin(const std::vector<std::string>& args, const std::filesystem::path& settings,
                       std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kalvetta
