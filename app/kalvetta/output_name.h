// Which arguments name UST files, and where their converted copies go.
#pragma once

#include <string>
#include <string_view>

namespace kalvetta {

// True when `arg` is longer than three bytes and ends in ".ust", lower case.
bool is_ust_name(std::string_view arg);

// The output beside a UST file: "dir/song.ust" becomes "dir/song_VCV.ust",
// or "dir/song_CVVC.ust" for the form "CVVC". `path` must satisfy
// is_ust_name.
std::string make_output_name(std::string_view path, std::string_view form = "VCV");

}  // namespace kalvetta
