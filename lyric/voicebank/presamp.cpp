// Reading a voicebank's presamp.ini: its vowels, replacements and release
// notes, and the consonants and alias forms of a CVVC bank.
#include <utility>

#include "lyric/syllables/syllable_spelling.h"
#include "lyric/syllables/syllable_table.h"
#include "lyric/text/line_reader.h"
#include "lyric/voicebank/voicebank.h"

namespace kalvetta {
namespace {

// Calls `use` with each entry of a comma list that ends at its first '='.
template <class Use>
void for_each_listed(std::string_view list, Use use) {
  // Without an '=' the whole text is the list. Empty entries are skipped, so "ka,,sa=100" gives
  // "ka" and "sa".
  list = list.substr(0, list.find('='));
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    if (!entry.empty()) use(entry);
  }
}

// read_presamp stores the lines of the vowel, replace and end_type sections itself and hands the
// others to read_cvvc_line as an int.
enum class presamp_section {
  other,
  vowel,
  replace,
  end_type,
  consonant,
  alias,
  vc_pad,
  vcv_pad,
  vc_length
};

// Names match exactly, case included. An unknown header gives `other`, so the lines under it are
// dropped rather than read as part of the section before.
presamp_section section_named(std::string_view line) {
  if (line == "[VOWEL]") return presamp_section::vowel;
  if (line == "[REPLACE]") return presamp_section::replace;
  if (line == "[ENDTYPE]") return presamp_section::end_type;
  if (line == "[CONSONANT]") return presamp_section::consonant;
  if (line == "[ALIAS]") return presamp_section::alias;
  if (line == "[VCPAD]") return presamp_section::vc_pad;
  if (line == "[VCVPAD]") return presamp_section::vcv_pad;
  if (line == "[VCLENGTH]") return presamp_section::vc_length;
  return presamp_section::other;
}

// The first value given for a key stays, so when two lines list the same lyric the earlier line
// decides.
void add_first(detail::text_map& map, std::string_view key, std::string_view value) {
  if (!map.contains(key)) map.emplace(key, value);
}

// A line "VOWEL=ALIAS=LYRIC,LYRIC,...=VOLUME"; one without a vowel or a
// lyric list gives nothing.
void add_vowel_line(detail::text_map& vowels, detail::text_map& vowel_aliases,
                    std::string_view line) {
  // In "a=A=ka,sa=100" the vowel is "a", its alias "A", and both "ka" and "sa" map to "a". The
  // alias may be empty, but both '=' signs must be there.
  const std::size_t alias_start = line.find('=');
  if (alias_start == 0 || alias_start == std::string_view::npos) return;
  const std::size_t list_start = line.find('=', alias_start + 1);
  if (list_start == std::string_view::npos) return;
  const std::string_view vowel = line.substr(0, alias_start);
  add_first(vowel_aliases, vowel, line.substr(alias_start + 1, list_start - alias_start - 1));
  for_each_listed(line.substr(list_start + 1),
                  [&](std::string_view lyric) { add_first(vowels, lyric, vowel); });
}

// A line "NAME=LYRIC,LYRIC,...=CROSSFADE[=1]": the consonant each lyric
// starts with; a fourth field of 1 times its VC notes by their own alias.
void add_consonant_line(detail::text_map& consonants, detail::text_set& names,
                        detail::text_set& own_length, std::string_view line) {
  const std::size_t list_start = line.find('=');
  if (list_start == 0 || list_start == std::string_view::npos) return;
  const std::string_view name = line.substr(0, list_start);
  // The name is kept apart from the lyrics, so is_consonant knows it even when its list is empty.
  names.emplace(name);
  for_each_listed(line.substr(list_start + 1),
                  [&](std::string_view lyric) { add_first(consonants, lyric, name); });
  // NAME, the list, the crossfade flag, then the flag looked for.
  std::string_view fourth = line;
  // Each pass drops one field: "k=ka,ki=1=1" leaves "1", while "k=ka,ki=1" runs out of '=' on the
  // third pass and sets no flag.
  for (int field = 0; field < 3; ++field) {
    const std::size_t equals = fourth.find('=');
    if (equals == std::string_view::npos) return;
    fourth.remove_prefix(equals + 1);
  }
  if (fourth.substr(0, fourth.find('=')) == "1") own_length.emplace(name);
}

// A line "KEY=VALUE" or "KEY,VALUE", whichever comes first.
void add_alias_line(detail::text_map& patterns, std::string_view line) {
  // "VC=%v% %c%,%v%-%c%" splits at the '=' and keeps its later comma, which cvvc_form needs to
  // tell the alternatives apart. "CV,%CV%" splits at the comma.
  const std::size_t split = line.find_first_of("=,");
  if (split == 0 || split == std::string_view::npos) return;
  add_first(patterns, line.substr(0, split), line.substr(split + 1));
}

// A line "LYRIC=SUNG"; one with either side empty gives nothing.
void add_replace_line(detail::text_map& replacements, std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos || equals + 1 == line.size()) return;
  add_first(replacements, line.substr(0, equals), line.substr(equals + 1));
}

}  // namespace

// Sections may come in any order, so whatever depends on several of them waits until every line is
// read.
void voicebank::read_presamp(std::string_view text) {
  presamp_section section = presamp_section::other;
  for_each_settings_line(text, [&](std::string_view line) {
    if (line.starts_with('[') && line.ends_with(']')) {
      section = section_named(line);
    } else if (section == presamp_section::vowel) {
      add_vowel_line(vowels_, vowel_aliases_, line);
    } else if (section == presamp_section::replace) {
      // A lyric replaced twice keeps its first replacement, through add_first.
      add_replace_line(replacements_, line);
    } else if (section == presamp_section::end_type && !end_pattern_) {
      // Only the first line of the section is the pattern. Later ones fall through to
      // read_cvvc_line, whose default case ignores them.
      end_pattern_.emplace(line);
    } else {
      read_cvvc_line(static_cast<int>(section), line);
    }
    // The header alone sets this, even with no line under it, and consonant_of_note then stops
    // working consonants out from spelling.
    if (section == presamp_section::consonant) has_consonants_ = true;
  });
  // Names come from the stored lyrics, so a vowel whose list gave no lyric is not among them,
  // though its alias is kept.
  for (const auto& entry : vowels_) vowel_names_.insert(entry.second);
  note_sung_vowels();
  fill_end_pattern_pads();
}

// The enum is local to this file's unnamed namespace, so the section arrives as an int and is cast
// back.
void voicebank::read_cvvc_line(int section, std::string_view line) {
  switch (static_cast<presamp_section>(section)) {
    case presamp_section::consonant:
      add_consonant_line(consonants_, consonant_names_, own_length_consonants_, line);
      break;
    case presamp_section::alias:
      add_alias_line(alias_patterns_, line);
      break;
    case presamp_section::vc_pad:
      // The first line is the pad; later lines of the section change nothing.
      if (!vc_pad_) vc_pad_.emplace(line);
      break;
    case presamp_section::vcv_pad:
      if (!vcv_pad_) vcv_pad_.emplace(line);
      break;
    case presamp_section::vc_length:
      // One line of "1" turns this on for the whole bank, and no later line turns it off.
      vc_length_own_ = vc_length_own_ || line == "1";
      break;
    default:
      break;
  }
}

// A vowel counts as sung once one of its lyrics is in the syllable table or can be spelt as a
// syllable. The set is rebuilt from vowels_, so this must run after the lines are read. find_sung
// uses it to turn away groups of breaths.
void voicebank::note_sung_vowels() {
  sung_vowels_.clear();
  for (const auto& [lyric, vowel] : vowels_) {
    if (find_syllable(lyric) || spell_syllable(lyric)) sung_vowels_.insert(vowel);
  }
}

bool voicebank::is_sung_vowel(std::string_view vowel) const { return sung_vowels_.contains(vowel); }

std::vector<std::string_view> voicebank::vowel_names() const {
  return std::vector<std::string_view>(vowel_names_.begin(), vowel_names_.end());
}

// Gives back the stored name, not the argument, so the result does not hang on the caller's text.
std::optional<std::string_view> voicebank::vowel_named(std::string_view vowel) const {
  const auto found = vowel_names_.find(vowel);
  if (found == vowel_names_.end()) return std::nullopt;
  return std::string_view(*found);
}

std::optional<std::string_view> voicebank::vowel_of(std::string_view lyric) const {
  const auto found = vowels_.find(lyric);
  if (found == vowels_.end()) return std::nullopt;
  return std::string_view(found->second);
}

std::optional<std::string_view> voicebank::replacement_of(std::string_view lyric) const {
  const auto found = replacements_.find(lyric);
  if (found == replacements_.end()) return std::nullopt;
  return std::string_view(found->second);
}

// Searches the replacements backwards by walking the whole map, so its cost grows with the
// section, unlike replacement_of.
std::vector<std::string_view> voicebank::lyrics_sung_from(std::string_view sung) const {
  std::vector<std::string_view> lyrics;
  for (const auto& [lyric, replacement] : replacements_) {
    if (replacement == sung) lyrics.emplace_back(lyric);
  }
  return lyrics;
}

// The view points into end_pattern_, which fill_end_pattern_pads rewrites, so one taken before
// read_presamp runs must not be used after it.
std::optional<std::string_view> voicebank::end_pattern() const {
  if (!end_pattern_) return std::nullopt;
  return std::string_view(*end_pattern_);
}

// Runs after the whole file is read, as a pad's section may follow [ENDTYPE]. With no pad given,
// "a%VCPAD%R" becomes "a R".
void voicebank::fill_end_pattern_pads() {
  if (!end_pattern_) return;
  // The pads stand as their texts; only the vowel mark is left to fill.
  for (const auto& [mark, pad] :
       {std::pair<std::string_view, std::string_view>{"%VCPAD%", vc_pad()},
        {"%vcpad%", vc_pad()},
        {"%VCVPAD%", vcv_pad()}}) {
    // The search goes on after the inserted pad, so a pad that itself contains the mark cannot
    // make the loop run forever.
    for (std::size_t at = end_pattern_->find(mark); at != std::string::npos;
         at = end_pattern_->find(mark, at + pad.size())) {
      end_pattern_->replace(at, mark.size(), pad);
    }
  }
}

std::optional<std::string_view> voicebank::consonant_of(std::string_view lyric) const {
  const auto found = consonants_.find(lyric);
  if (found == consonants_.end()) return std::nullopt;
  return std::string_view(found->second);
}

bool voicebank::is_consonant(std::string_view name) const {
  return consonant_names_.contains(name);
}

// Either the bank-wide [VCLENGTH] setting or the consonant's own fourth field is enough.
bool voicebank::times_vc_by_its_own_alias(std::string_view consonant) const {
  return vc_length_own_ || own_length_consonants_.contains(consonant);
}

// The value comes back whole, with its commas and marks untouched; cvvc_form cuts and fills it.
std::optional<std::string_view> voicebank::alias_pattern(std::string_view key) const {
  const auto found = alias_patterns_.find(key);
  if (found == alias_patterns_.end()) return std::nullopt;
  return std::string_view(found->second);
}

// With the default blank, the built-in VC pattern gives "a k" for the vowel "a" and the consonant
// "k".
std::string_view voicebank::vc_pad() const { return vc_pad_ ? std::string_view(*vc_pad_) : " "; }

// The [VCVPAD] section goes before a VCVPAD key in [ALIAS], and a single blank stands in when
// neither is given.
std::string_view voicebank::vcv_pad() const {
  if (vcv_pad_) return *vcv_pad_;
  return alias_pattern("VCVPAD").value_or(" ");
}

// An empty text means the vowel's line left its alias blank, as in "a==ka"; nothing means no line
// gave that vowel.
std::optional<std::string_view> voicebank::vowel_alias_of(std::string_view vowel) const {
  const auto found = vowel_aliases_.find(vowel);
  if (found == vowel_aliases_.end()) return std::nullopt;
  return std::string_view(found->second);
}

}  // namespace kalvetta
