// Converting one UST file into its VCV copy on disk.
#pragma once

#include <ostream>
#include <string_view>

#include "app/write_behind.h"
#include "lyric/vcv_converter.h"

namespace kalvetta {

// Converts the file named `input` into the file named `output`. The result is
// written to a temporary file beside `output` and renamed over it once
// complete, so `output` is either the whole new file or as it was. Any
// failure is reported on `err`, naming the file; returns false then.
// `file` is the sink that stores the output, reused from file to file.
bool convert_file(stream_converter& converter, write_behind_file& file, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err);

}  // namespace kalvetta
