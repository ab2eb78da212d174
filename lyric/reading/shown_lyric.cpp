/*
 * Converts a double-byte lyric for display two bytes at a time, all or nothing: one pair that is
 * no Hanzi, or a byte left over, and the lyric is given back as typed.
 */
#include "lyric/reading/shown_lyric.h"

#include <optional>

#include "lyric/reading/loose_lyric.h"
#include "lyric/reading/pinyin_dictionary.h"

namespace kalvetta {
namespace {

// The Hanzi that `text` is made of in UTF-8, or nothing.
std::optional<std::string> hanzi_run_as_utf8(std::string_view text, lyric_charset charset) {
  // Any charset but Big5 counts as GBK here, so the caller has to turn the others away first.
  const hanzi_encoding encoding =
      charset == lyric_charset::big5 ? hanzi_encoding::big5 : hanzi_encoding::gbk;
  if (text.empty()) return std::nullopt;
  std::string out;
  for (; text.size() >= 2; text.remove_prefix(2)) {
    const std::optional<std::string> one = hanzi_as_utf8(text.substr(0, 2), encoding);
    if (!one) return std::nullopt;
    out += *one;
  }
  if (!text.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::string shown_lyric(std::string_view typed, lyric_charset charset) {
  if (charset != lyric_charset::gbk && charset != lyric_charset::big5) return std::string(typed);
  const std::string_view trimmed = trim_blanks(typed);
  const std::optional<std::string> shown = hanzi_run_as_utf8(trimmed, charset);
  if (!shown) return std::string(typed);
  // This needs `trimmed` to be a view into `typed`; the blanks on both sides are copied unchanged.
  const auto before = static_cast<std::size_t>(trimmed.data() - typed.data());
  return std::string(typed.substr(0, before)) + *shown +
         std::string(typed.substr(before + trimmed.size()));
}

}  // namespace kalvetta
