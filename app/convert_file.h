// Converting one UST file into its VCV copy on disk.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "app/write_behind.h"
#include "lyric/vcv_converter.h"

namespace kalvetta {

// What an exception says to a user: "Cannot allocate memory" for
// std::bad_alloc, the error of a std::system_error, else its what().
std::string exception_text(const std::exception& error);

// What an output_file's error says to a user; `fallback` when it tells
// nothing.
std::string reason_from(const std::error_code& error, std::string_view fallback);

// The line that reports a failure to `what` ("read", "write") the file
// `name`: "kalvetta: cannot write song_VCV.ust: No space left on device".
std::string failure_line(std::string_view what, std::string_view name, std::string_view reason);

// Converts the file named `input` into the file named `output`. The result is
// written to a temporary file beside `output` and renamed over it once
// complete, so `output` is either the whole new file or as it was. Any
// failure, an exception included, is reported on `err` in one line naming
// the file; returns false then, ready for the next file. `file` is the sink
// that stores the output, reused from file to file.
bool convert_file(stream_converter& converter, write_behind_file& file, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err);

}  // namespace kalvetta
