// The file through which UTAU and OpenUtau hand a plugin the selected notes,
// and its conversion: the notes as in a song, the other sections as the
// editors expect them back.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "lyric/convert/vcv_converter.h"
#include "lyric/text/line_writer.h"

namespace kalvetta {

enum class plugin_section {
  settings,  // [#VERSION], [#SETTING] and any lines before the first header: read-only
  prev,      // [#PREV]: the note before the selection
  notes,     // a selected note, such as [#0012]; also any other header
  next,      // [#NEXT]: the note after the selection
};

// The section that `line` opens, or nothing when it is no section header
// (a header starts with "[#"; a UTF-8 byte-order mark before it is allowed).
std::optional<plugin_section> section_of(std::string_view line);

// The number of selected notes in the plugin file `text`.
std::size_t count_selected_notes(std::string_view text);

// The value of the VoiceDir= line of the [#SETTING] section of the plugin
// file `text`, as written; nothing when it has none.
std::optional<std::string_view> voice_dir_of(std::string_view text);

// Writes to `out` what an editor is to read back from the plugin file
// `text`: [#VERSION] and [#SETTING] as they are; [#PREV] read but not
// written, so that its lines are held and its lyric decides whether the
// first selected note continues a phrase (after a repeated vowel, a rest
// first in the selection is not split); the selected notes converted as a
// song's notes, with vcv_options::plugin(); [#NEXT] left out, unless it is
// a rest that the last selected note's phrase would split: then the release
// note follows as an [#INSERT] (with [#NEXT]'s Tempo= line) and [#NEXT]
// gets the Length that remains, or, for a made-up rest of Length 0 or less,
// the release is as long as any and [#NEXT] is not written (a release alias
// that the voicebank lacks is reported in `state`, and nothing is added).
// Sets those options
// in `state`, keeping its voicebank, readings and form, and starts it afresh with
// start_file.
void convert_plugin_file(vcv_state& state, std::string_view text, line_writer& out);

}  // namespace kalvetta
