// Reading a file's lyrics loosely: before the converter looks a lyric up, it
// is read as the syllable it is meant as (Ni3, nǐ, lu:, a Hanzi). The
// readings are prepared from the whole text, since a Hanzi's reading may
// depend on the notes after it, and the converter takes them one a Lyric
// line, in order (vcv_options::readings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lyric/reading/lyric_encoding.h"
#include "lyric/syllables/note_report.h"

namespace kalvetta {

// What loose reading did to the lyrics of one file: `changed` counts
// lyrics sung as a syllable that differs from their text as typed, `unmet`
// lyrics meant as a syllable (a Hanzi, or letters) that became none the
// converter sings, and were copied as typed; `listed` shows typed lyrics in
// UTF-8.
struct loose_report : note_report {
  // Whether the file's lyrics hold kana, so that none of its Hanzi were read.
  bool japanese = false;
};

class lyric_readings {
 public:
  // The number of readable bytes that follow every text next() hands out
  // of its own.
  static constexpr std::size_t slack = 32;

  // Prepares the readings of the lyrics of the whole UST text `text`, which
  // must outlive them; `written_in` as for lyric_encoding.
  explicit lyric_readings(std::string_view text,
                          std::optional<lyric_charset> written_in = std::nullopt);

  // Takes the reading of the next Lyric line, whose lyric is `typed`, and
  // returns what the converter converts in its place: the syllable read when
  // sings(typed) is false and sings(syllable) true, the rest or "-" that
  // `typed` is without its blanks, else `typed` itself (also when the
  // reading was prepared for another lyric). `sings(text)` tells whether the
  // converter sings `text` as a syllable.
  template <class Sings>
  std::string_view next(std::string_view typed, Sings&& sings) {
    const entry* taken = take(typed);
    if (taken == nullptr || taken->what == kind::as_typed || sings(typed)) return typed;
    const std::string_view text = text_of(*taken);
    return settle(*taken, typed, taken->what == kind::syllable && sings(text));
  }

  // What the lyrics taken so far were read as.
  const loose_report& report() const { return report_; }
  // Forgets what the lyrics taken so far were read as, for lyrics that are
  // converted only for the state they leave (a plugin file's [#PREV]).
  void forget_report() { report_.clear(); }

 private:
  enum class kind : std::uint8_t {
    as_typed,  // nothing to read: converted as typed, never counted
    rest,      // its text is the rest or "-" it is, with its blanks dropped
    syllable,  // its text is the syllable read: read if sung, else not read
    unread,    // meant as a syllable, but read as nothing else: not read
  };
  struct entry {
    std::string_view typed;
    std::size_t begin = 0;  // of its text in pool_
    std::size_t size = 0;
    kind what = kind::as_typed;
  };

  const entry* take(std::string_view typed);
  std::string_view text_of(const entry& e) const {
    return std::string_view(pool_).substr(e.begin, e.size);
  }
  std::string_view settle(const entry& e, std::string_view typed, bool sung);
  void read_other(entry& e);
  void read_hanzi(std::span<const std::size_t> run);
  void set_text(entry& e, kind what, std::string_view text);

  lyric_encoding_guess encoding_;
  std::vector<entry> entries_;
  // Every text of an entry, each followed by `slack` zero bytes.
  std::string pool_;
  std::size_t next_ = 0;
  bool mismatched_ = false;
  loose_report report_;
};

}  // namespace kalvetta
