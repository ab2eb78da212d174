// One run of kalvetta-plugin: an editor hands it the file of the selected
// notes, and reads the converted notes back from the same file.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace kalvetta {

// Converts the plugin file named by the one argument in `args` in place.
// The ratio comes from the settings file `settings` when it gives one, else
// from the dialogue on `in` and `out`. Returns 0 when the file was converted
// or held no note, 1 when it could not be read or written or no ratio came,
// 2 for wrong arguments; the file is as it was unless 0 is returned.
int run_plugin(const std::vector<std::string>& args, const std::filesystem::path& settings,
               std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kalvetta
