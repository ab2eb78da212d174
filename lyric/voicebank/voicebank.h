// What a singer's voicebank tells the converter: the vowels and replacements
// of its presamp.ini, the aliases of its oto.ini files and the prefixes and
// suffixes of its prefix.map, read from texts the caller hands over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kalvetta {

namespace detail {

// A text made of three pieces one after another, looked up without joining
// them into a new string.
struct joined_text {
  std::string_view first;
  std::string_view middle;
  std::string_view last;
};

// One hash for a text whether it is whole or in pieces.
struct text_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
  std::size_t operator()(const joined_text& text) const;
};

// Byte-for-byte equality of texts, whole or in pieces.
struct text_equal {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(std::string_view a, const joined_text& b) const;
  bool operator()(const joined_text& a, std::string_view b) const { return (*this)(b, a); }
};

using text_set = std::unordered_set<std::string, text_hash, text_equal>;
using text_map = std::unordered_map<std::string, std::string, text_hash, text_equal>;

}  // namespace detail

// The prefix and suffix that a prefix.map line gives a pitch.
struct pitch_affix {
  std::string_view prefix;
  std::string_view suffix;
  bool operator==(const pitch_affix&) const = default;
};

// A voicebank built up from the texts of its files. Every text is taken as
// bytes in any encoding, with CR LF, LF or CR line ends and an optional
// UTF-8 byte-order mark; nothing in a line is trimmed but its line end. The
// views it returns are valid until the bank is changed, moved or destroyed.
class voicebank {
 public:
  // Adds the [VOWEL], [REPLACE] and [ENDTYPE] sections of a presamp.ini,
  // their names matched byte for byte; a lyric or end pattern already read
  // keeps its first entry.
  void read_presamp(std::string_view text);
  // Adds the aliases of one oto.ini.
  void add_oto(std::string_view text);
  // Adds the prefix and suffix of every line "NOTE\tPREFIX\tSUFFIX" of a
  // prefix.map; a pitch named again keeps its first line.
  void read_prefix_map(std::string_view text);

  // The vowel that a [VOWEL] line gives `lyric`, if any.
  std::optional<std::string_view> vowel_of(std::string_view lyric) const;
  // The bank's own text of `vowel`, when some [VOWEL] line gives it.
  std::optional<std::string_view> vowel_named(std::string_view vowel) const;
  // Whether some lyric that `vowel` is given to is a Mandarin syllable; a
  // group of breaths, say, has none.
  bool is_sung_vowel(std::string_view vowel) const;
  // Every vowel that some [VOWEL] line gives, in no order.
  std::vector<std::string_view> vowel_names() const;
  // What the [REPLACE] section says `lyric` is sung from, if anything.
  std::optional<std::string_view> replacement_of(std::string_view lyric) const;
  // The lyrics that the [REPLACE] section sings from `sung`, in no order.
  std::vector<std::string_view> lyrics_sung_from(std::string_view sung) const;
  // The alias of a release note as [ENDTYPE] writes it, "%v%" standing for
  // the vowel and its pads (%VCPAD%, %VCVPAD%) filled in; nothing when no
  // [ENDTYPE] line was read.
  std::optional<std::string_view> end_pattern() const;

  // Whether presamp.ini has a [CONSONANT] section, as CVVC banks have.
  bool has_consonants() const { return has_consonants_; }
  // The [CONSONANT] name of the first line that lists `lyric`, if any.
  std::optional<std::string_view> consonant_of(std::string_view lyric) const;
  // Whether some [CONSONANT] line names `name`.
  bool is_consonant(std::string_view name) const;
  // Whether the VC notes before `consonant` last as long as their own
  // alias's preutterance ([VCLENGTH] 1, or a fourth field of 1 on its
  // [CONSONANT] line), rather than that of the next note's CV.
  bool times_vc_by_its_own_alias(std::string_view consonant) const;
  // The [ALIAS] value of `key` (KEY=VALUE or KEY,VALUE), if any.
  std::optional<std::string_view> alias_pattern(std::string_view key) const;
  // The [VCPAD] text, one blank when there is none.
  std::string_view vc_pad() const;
  // The [VCVPAD] text, else [ALIAS]'s VCVPAD, else one blank.
  std::string_view vcv_pad() const;
  // The second field of the [VOWEL] line of `vowel`, if any.
  std::optional<std::string_view> vowel_alias_of(std::string_view vowel) const;
  // The preutterance in milliseconds of `alias` as the note at `notenum`
  // sings it: with that pitch's prefix and suffix, else as it stands (alone
  // or with those of some pitch); nothing when the bank lacks it.
  std::optional<double> preutterance_at(std::string_view alias,
                                        std::optional<std::int32_t> notenum) const;
  // Whether, their prefix.map prefixes and suffixes taken off, more of the
  // aliases are VC aliases ("a t": a [VOWEL] vowel and a [CONSONANT] name)
  // than VCV aliases ("a ta": a vowel and a syllable).
  bool records_more_vc_than_vcv() const;

  // Whether `alias`, alone or between the prefix and suffix of some
  // prefix.map line, is an alias of the bank.
  bool has_alias(std::string_view alias) const;
  // What prefix.map gives the pitch `note_num` (UTAU's NoteNum: 60 is C4);
  // nothing for a note without a NoteNum or a pitch that no line names.
  std::optional<pitch_affix> affix_of_pitch(std::optional<int> note_num) const;
  // Whether `alias` between the prefix and suffix that prefix.map gives
  // the pitch `notenum` is an alias of the bank; alone for a note without
  // NoteNum or a pitch the map does not name.
  bool has_alias_at(std::string_view alias, std::optional<std::int32_t> notenum) const;
  // Whether a prefix.map named some pitch, so that aliases depend on it.
  bool maps_pitches() const { return maps_pitches_; }

 private:
  using alias_map = std::unordered_map<std::string, double, detail::text_hash, detail::text_equal>;

  void note_sung_vowels();
  // `alias` with the prefix and suffix of the pitch `notenum`, else alone.
  alias_map::const_iterator find_at(std::string_view alias,
                                    std::optional<std::int32_t> notenum) const;
  // `alias` alone, else with the prefix and suffix of some prefix.map line.
  alias_map::const_iterator find_anywhere(std::string_view alias) const;
  void read_cvvc_line(int section, std::string_view line);
  void fill_end_pattern_pads();

  detail::text_map vowels_;
  detail::text_set vowel_names_;
  detail::text_set sung_vowels_;
  detail::text_map vowel_aliases_;
  detail::text_map consonants_;
  detail::text_set consonant_names_;
  detail::text_set own_length_consonants_;
  detail::text_map alias_patterns_;
  std::optional<std::string> vc_pad_;
  std::optional<std::string> vcv_pad_;
  bool vc_length_own_ = false;
  bool has_consonants_ = false;
  detail::text_map replacements_;
  std::optional<std::string> end_pattern_;
  // Every alias, with the preutterance of its first oto.ini line.
  alias_map aliases_;
  // The distinct (prefix, suffix) pairs of prefix.map, in the order read.
  std::vector<std::pair<std::string, std::string>> affixes_;
  // The index in affixes_ of each pair, keyed by its prefix, a tab and its
  // suffix: a prefix holds no tab, so no two pairs share a key.
  std::unordered_map<std::string, std::size_t, detail::text_hash, detail::text_equal>
      affix_indexes_;
  // For each NoteNum, one more than the index in affixes_ of its pair; 0
  // for a pitch that no line names.
  std::array<std::size_t, 128> pitch_affixes_{};
  bool maps_pitches_ = false;
};

// What stands for the vowel in an [ENDTYPE] pattern.
inline constexpr std::string_view vowel_mark = "%v%";

// `pattern` with every vowel_mark replaced by `vowel`.
std::string release_alias(std::string_view pattern, std::string_view vowel);

}  // namespace kalvetta
