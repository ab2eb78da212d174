/*
 * Gathers the held lines into one view that has zero bytes readable behind its end.
 */
#include "lyric/text/held_output.h"

namespace kalvetta {

std::string_view held_output::padded_bytes() {
  writer_.flush();
  std::string& bytes = sink_.bytes;
  const std::size_t size = bytes.size();
  bytes.append(line_writer::slack, '\0');
  return std::string_view(bytes).substr(0, size);
}

}  // namespace kalvetta
