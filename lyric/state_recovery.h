// Finding the converter's state at a line of a file from the lines before
// it, without converting them.
#pragma once

#include <cstddef>
#include <string_view>

#include "lyric/vcv_converter.h"

namespace kalvetta {

// Every part of vcv_state that the converter changes is set by the most
// recent line of some kind, so the state after some lines can often be read
// from the last few of them.
enum class recovery {
  found_all,      // every part was set by a line that was looked at
  reached_start,  // all lines were looked at; the parts they do not set are as before
  gave_up,        // the limit was reached with some part not found
};

// Sets each part of `state` to what the last lines of `lines` make it,
// looking at the lines that end within the last `limit` bytes; before them
// it only searches for a part's key, or for a syllable among the lyrics, to
// find that no line there sets the part. `lines` is whole lines as read,
// followed by `syllable_slack` readable bytes.
recovery recover_state(std::string_view lines, std::size_t limit, vcv_state& state);

}  // namespace kalvetta
