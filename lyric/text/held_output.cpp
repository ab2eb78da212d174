#include "lyric/text/held_output.h"

namespace kalvetta {

void held_output::write_into(line_writer& out) {
  writer_.flush();
  std::string& bytes = sink_.bytes;
  const std::size_t size = bytes.size();
  // The writer reads past what it copies.
  bytes.append(line_writer::slack, '\0');
  out.raw(std::string_view(bytes).substr(0, size));
  bytes.clear();
}

}  // namespace kalvetta
