// Converting one UST file into its VCV copy on disk.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <string_view>

#include "app/write_behind.h"
#include "lyric/vcv_converter.h"

namespace kalvetta {

// What an exception says to a user: "Cannot allocate memory" for
// std::bad_alloc, the error of a std::system_error, else its what().
std::string exception_text(const std::exception& error);

// Converts the file named `input` into the file named `output`. The result is
// written to a temporary file beside `output` and renamed over it once
// complete, so `output` is either the whole new file or as it was. Any
// failure, an exception included, is reported on `err` in one line naming
// the file; returns false then, ready for the next file. `file` is the sink
// that stores the output, reused from file to file.
bool convert_file(stream_converter& converter, write_behind_file& file, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err);

}  // namespace kalvetta
