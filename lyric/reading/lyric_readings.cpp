#include "lyric/reading/lyric_readings.h"

#include <algorithm>

#include "lyric/reading/loose_lyric.h"
#include "lyric/reading/lyric_encoding.h"
#include "lyric/reading/shown_lyric.h"
#include "lyric/syllables/lyric_kinds.h"
#include "lyric/text/utf8.h"

namespace kalvetta {
namespace {

bool has_ascii_letter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The length of the Hanzi that `text` starts with in `encoding`, or 0 when
// it starts with none.
std::size_t hanzi_length(std::string_view text, hanzi_encoding encoding) {
  if (encoding == hanzi_encoding::utf8) return utf8_hanzi_length(text);
  return text.size() >= 2 && hanzi_as_utf8(text.substr(0, 2), encoding) ? 2 : 0;
}

// The number of Hanzi that `text` is made of, or 0 when it holds anything
// else or no Hanzi are read.
std::size_t hanzi_count(std::string_view text, std::optional<hanzi_encoding> encoding) {
  if (!encoding) return 0;
  std::size_t count = 0;
  while (!text.empty()) {
    const std::size_t length = hanzi_length(text, *encoding);
    if (length == 0) return 0;
    text.remove_prefix(length);
    ++count;
  }
  return count;
}

}  // namespace

lyric_readings::lyric_readings(std::string_view text, std::optional<lyric_charset> written_in)
    : encoding_(lyric_encoding(text, written_in)) {
  report_.japanese = encoding_.japanese;
  const std::vector<std::string_view> lyrics = lyrics_of(text);
  entries_.reserve(lyrics.size());
  // The Hanzi lyrics of consecutive notes, whose readings are read together;
  // a "-" that holds a Hanzi's vowel between them does not part them.
  std::vector<std::size_t> run;
  for (std::size_t i = 0; i < lyrics.size(); ++i) {
    entries_.push_back({.typed = lyrics[i]});
    const std::string_view trimmed = trim_blanks(lyrics[i]);
    const std::size_t hanzi = hanzi_count(trimmed, encoding_.hanzi());
    if (hanzi == 1) {
      run.push_back(i);
      continue;
    }
    if (trimmed == "-" && !run.empty()) {
      read_other(entries_.back());
      continue;
    }
    read_hanzi(run);
    run.clear();
    if (hanzi > 1) {
      // Several characters in one note: none of them can be sung there.
      entries_.back().what = kind::unread;
    } else {
      read_other(entries_.back());
    }
  }
  read_hanzi(run);
}

const lyric_readings::entry* lyric_readings::take(std::string_view typed) {
  if (next_ == entries_.size()) {
    mismatched_ = true;
    return nullptr;
  }
  const entry& e = entries_[next_++];
  if (e.typed == typed) return &e;
  mismatched_ = true;
  return nullptr;
}

std::string_view lyric_readings::settle(const entry& e, std::string_view typed, bool sung) {
  const std::string_view text = text_of(e);
  if (e.what == kind::rest) return text;
  report_.note(shown_lyric(typed, encoding_.charset), sung ? text : std::string_view());
  return sung ? text : typed;
}

void lyric_readings::read_other(entry& e) {
  const std::string_view trimmed = trim_blanks(e.typed);
  if (is_rest_lyric(trimmed) || trimmed == repeat_lyric) {
    if (trimmed.size() != e.typed.size()) set_text(e, kind::rest, trimmed);
    return;
  }
  // Tone marks and u-umlauts are read in UTF-8 only; elsewhere their bytes
  // could be a character of the file's own encoding.
  if (!is_ascii(trimmed) && !(encoding_.charset == lyric_charset::utf8 && is_valid_utf8(trimmed))) {
    return;
  }
  if (const std::optional<std::string> letters = loose_syllable(trimmed)) {
    if (*letters == e.typed) {
      e.what = kind::unread;
    } else {
      set_text(e, kind::syllable, *letters);
    }
  } else if (has_ascii_letter(trimmed)) {
    e.what = kind::unread;
  }
}

void lyric_readings::read_hanzi(std::span<const std::size_t> run) {
  if (run.empty()) return;
  std::vector<std::string_view> chars;
  chars.reserve(run.size());
  for (const std::size_t i : run) chars.push_back(trim_blanks(entries_[i].typed));
  const std::vector<std::optional<std::string_view>> readings =
      read_hanzi_run(chars, *encoding_.hanzi(), encoding_.traditional);
  for (std::size_t i = 0; i < run.size(); ++i) {
    entry& e = entries_[run[i]];
    if (readings[i]) {
      set_text(e, kind::syllable, *readings[i]);
    } else {
      e.what = kind::unread;
    }
  }
}

void lyric_readings::set_text(entry& e, kind what, std::string_view text) {
  e.what = what;
  e.begin = pool_.size();
  e.size = text.size();
  pool_.append(text);
  pool_.append(slack, '\0');
}

}  // namespace kalvetta
