// Converting one UST file into its VCV copy on disk.
#pragma once

#include <ostream>
#include <string_view>

#include "app/kalvetta/file_sink.h"
#include "lyric/convert/vcv_converter.h"
#include "lyric/reading/lyric_readings.h"

namespace kalvetta {

// Converts the file named `input` into the file named `output`. The result is
// written to a temporary file beside `output` and renamed over it once
// complete, so `output` is either the whole new file or as it was. Any
// failure, an exception included, is reported on `err` in one line naming
// the file; returns false then, ready for the next file. `sink` writes the
// output, and is reused from file to file. With `loose`, the file is read
// whole first, its lyrics are read loosely (lyric_readings.h), and `*loose`
// gets what they were read as.
bool convert_file(stream_converter& converter, file_sink& sink, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err,
                  loose_report* loose = nullptr);

}  // namespace kalvetta
