#include "lyric/voicebank/voicebank.h"

#include <algorithm>
#include <cstdint>

#include "lyric/syllables/syllable_spelling.h"
#include "lyric/syllables/syllable_table.h"
#include "lyric/text/byte_order_mark.h"
#include "lyric/text/line_reader.h"

namespace kalvetta {
namespace detail {
namespace {

// FNV-1a, fed a byte at a time, so that pieces hash as their joined text.
constexpr std::uint64_t hash_start = 14695981039346656037u;
constexpr std::uint64_t hash_prime = 1099511628211u;

std::uint64_t hash_more(std::uint64_t hash, std::string_view text) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= hash_prime;
  }
  return hash;
}

}  // namespace

std::size_t text_hash::operator()(std::string_view text) const {
  return static_cast<std::size_t>(hash_more(hash_start, text));
}

std::size_t text_hash::operator()(const joined_text& text) const {
  return static_cast<std::size_t>(
      hash_more(hash_more(hash_more(hash_start, text.first), text.middle), text.last));
}

bool text_equal::operator()(std::string_view a, const joined_text& b) const {
  return a.size() == b.first.size() + b.middle.size() + b.last.size() && a.starts_with(b.first) &&
         a.ends_with(b.last) && a.substr(b.first.size(), b.middle.size()) == b.middle;
}

}  // namespace detail

namespace {

// Calls `use` with every line of `text` but empty ones, after a byte-order
// mark at the start.
template <class Use>
void for_each_line(std::string_view text, Use use) {
  settings_line_reader lines(skip_byte_order_mark(text));
  while (const std::optional<std::string_view> line = lines.next()) {
    if (!line->empty()) use(*line);
  }
}

enum class presamp_section { other, vowel, replace, end_type };

presamp_section section_named(std::string_view line) {
  if (line == "[VOWEL]") return presamp_section::vowel;
  if (line == "[REPLACE]") return presamp_section::replace;
  if (line == "[ENDTYPE]") return presamp_section::end_type;
  return presamp_section::other;
}

void add_first(detail::text_map& map, std::string_view key, std::string_view value) {
  if (!map.contains(key)) map.emplace(key, value);
}

// A line "VOWEL=ALIAS=LYRIC,LYRIC,...=VOLUME"; one without a vowel or a
// lyric list gives nothing.
void add_vowel_line(detail::text_map& vowels, std::string_view line) {
  const std::size_t alias_start = line.find('=');
  if (alias_start == 0 || alias_start == std::string_view::npos) return;
  const std::size_t list_start = line.find('=', alias_start + 1);
  if (list_start == std::string_view::npos) return;
  const std::string_view vowel = line.substr(0, alias_start);
  std::string_view list = line.substr(list_start + 1);
  list = list.substr(0, list.find('='));
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view lyric = list.substr(0, comma);
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    if (!lyric.empty()) add_first(vowels, lyric, vowel);
  }
}

// A line "LYRIC=SUNG"; one with either side empty gives nothing.
void add_replace_line(detail::text_map& replacements, std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos || equals + 1 == line.size()) return;
  add_first(replacements, line.substr(0, equals), line.substr(equals + 1));
}

// The last component of an oto.ini FILE, after its last '/' or '\', without
// its last ".ext". The last separator is right even after a folder whose
// name ends in a Shift-JIS character with a '\' as its second byte; such a
// byte in the file's own name cannot be told from a separator, as the
// encoding is not known.
std::string_view file_stem(std::string_view file) {
  const std::size_t separator = file.find_last_of("/\\");
  if (separator != std::string_view::npos) file.remove_prefix(separator + 1);
  return file.substr(0, file.rfind('.'));
}

// The alias of an oto.ini line "FILE=ALIAS,OFFSET,...", empty for a line
// that gives none.
std::string_view oto_alias(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  const std::size_t comma = line.find(',', equals + 1);
  const std::string_view alias =
      line.substr(equals + 1, comma == std::string_view::npos ? comma : comma - equals - 1);
  return alias.empty() ? file_stem(line.substr(0, equals)) : alias;
}

// The NoteNum of a pitch as prefix.map names it, such as "C4" (60) or "A#3"
// (58); nothing for any other text.
std::optional<std::size_t> note_number(std::string_view name) {
  // Each letter at its semitone above C, a blank where its sharp is.
  constexpr std::string_view letters = "C D EF G A B";
  if (name.size() < 2 || name.size() > 3 || name.front() == ' ') return std::nullopt;
  const std::size_t letter = letters.find(name.front());
  if (letter == std::string_view::npos) return std::nullopt;
  const bool sharp = name.size() == 3;
  if (sharp && (name[1] != '#' || letters.substr(letter + 1, 1) != " ")) return std::nullopt;
  const char octave = name.back();
  if (octave < '0' || octave > '9') return std::nullopt;
  return (static_cast<std::size_t>(octave - '0') + 1) * 12 + letter + (sharp ? 1 : 0);
}

}  // namespace

void voicebank::read_presamp(std::string_view text) {
  presamp_section section = presamp_section::other;
  for_each_line(text, [&](std::string_view line) {
    if (line.starts_with('[') && line.ends_with(']')) {
      section = section_named(line);
    } else if (section == presamp_section::vowel) {
      add_vowel_line(vowels_, line);
    } else if (section == presamp_section::replace) {
      add_replace_line(replacements_, line);
    } else if (section == presamp_section::end_type && !end_pattern_) {
      end_pattern_.emplace(line);
    }
  });
  for (const auto& entry : vowels_) vowel_names_.insert(entry.second);
  note_sung_vowels();
}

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

std::optional<std::string_view> voicebank::vowel_named(std::string_view vowel) const {
  const auto found = vowel_names_.find(vowel);
  if (found == vowel_names_.end()) return std::nullopt;
  return std::string_view(*found);
}

void voicebank::add_oto(std::string_view text) {
  // One alias a line at most, and a file's lines end in LF, CR or both: the
  // table grows once rather than step by step.
  const auto ends = std::max(std::count(text.begin(), text.end(), '\n'),
                             std::count(text.begin(), text.end(), '\r'));
  aliases_.reserve(aliases_.size() + static_cast<std::size_t>(ends) + 1);
  for_each_line(text, [this](std::string_view line) {
    const std::string_view alias = oto_alias(line);
    if (!alias.empty() && !aliases_.contains(alias)) aliases_.emplace(alias);
  });
}

void voicebank::read_prefix_map(std::string_view text) {
  for_each_line(text, [this](std::string_view line) {
    const std::size_t note_end = line.find('\t');
    if (note_end == std::string_view::npos) return;
    const std::size_t prefix_end = line.find('\t', note_end + 1);
    if (prefix_end == std::string_view::npos) return;
    const std::string_view prefix = line.substr(note_end + 1, prefix_end - note_end - 1);
    const std::string_view suffix = line.substr(prefix_end + 1);
    const detail::joined_text key{prefix, "\t", suffix};
    auto found = affix_indexes_.find(key);
    if (found == affix_indexes_.end()) {
      found =
          affix_indexes_.emplace(std::string(prefix).append("\t").append(suffix), affixes_.size())
              .first;
      affixes_.emplace_back(prefix, suffix);
    }
    const std::optional<std::size_t> pitch = note_number(line.substr(0, note_end));
    if (pitch) maps_pitches_ = true;
    if (pitch && *pitch < pitch_affixes_.size() && pitch_affixes_[*pitch] == 0) {
      pitch_affixes_[*pitch] = found->second + 1;
    }
  });
}

std::optional<pitch_affix> voicebank::affix_of_pitch(std::optional<int> note_num) const {
  if (!note_num || *note_num < 0 || static_cast<std::size_t>(*note_num) >= pitch_affixes_.size()) {
    return std::nullopt;
  }
  const std::size_t index = pitch_affixes_[static_cast<std::size_t>(*note_num)];
  if (index == 0) return std::nullopt;
  const auto& [prefix, suffix] = affixes_[index - 1];
  return pitch_affix{prefix, suffix};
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

std::vector<std::string_view> voicebank::lyrics_sung_from(std::string_view sung) const {
  std::vector<std::string_view> lyrics;
  for (const auto& [lyric, replacement] : replacements_) {
    if (replacement == sung) lyrics.emplace_back(lyric);
  }
  return lyrics;
}

std::optional<std::string_view> voicebank::end_pattern() const {
  if (!end_pattern_) return std::nullopt;
  return std::string_view(*end_pattern_);
}

bool voicebank::has_alias_at(std::string_view alias, std::optional<std::int32_t> notenum) const {
  const std::optional<pitch_affix> affix = affix_of_pitch(notenum);
  if (!affix) return aliases_.contains(alias);
  return aliases_.contains(detail::joined_text{affix->prefix, alias, affix->suffix});
}

bool voicebank::has_alias(std::string_view alias) const {
  if (aliases_.contains(alias)) return true;
  // The empty pair gives the alias alone, looked up already.
  return std::any_of(affixes_.begin(), affixes_.end(), [&](const auto& affix) {
    return (!affix.first.empty() || !affix.second.empty()) &&
           aliases_.contains(detail::joined_text{affix.first, alias, affix.second});
  });
}

std::string release_alias(std::string_view pattern, std::string_view vowel) {
  std::string alias;
  alias.reserve(pattern.size() + vowel.size());
  for (std::size_t mark = pattern.find(vowel_mark); mark != std::string_view::npos;
       mark = pattern.find(vowel_mark)) {
    alias.append(pattern.substr(0, mark)).append(vowel);
    pattern.remove_prefix(mark + vowel_mark.size());
  }
  return alias.append(pattern);
}

}  // namespace kalvetta
