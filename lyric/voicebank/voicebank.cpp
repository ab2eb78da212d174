#include "lyric/voicebank/voicebank.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "lyric/syllables/syllable_table.h"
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

// The preutterance of an oto.ini line "FILE=ALIAS,OFFSET,CONSONANT,CUTOFF,
// PREUTTERANCE,OVERLAP" in milliseconds; 0 when it has none.
double oto_preutterance(std::string_view line) {
  std::size_t at = line.find('=');
  for (int field = 0; field < 4 && at != std::string_view::npos; ++field) {
    at = line.find(',', at + 1);
  }
  if (at == std::string_view::npos) return 0;
  const std::string_view field = line.substr(at + 1, line.find(',', at + 1) - at - 1);
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && std::isfinite(value) ? value : 0;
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

void voicebank::add_oto(std::string_view text) {
  // One alias a line at most, and a file's lines end in LF, CR or both: the
  // table grows once rather than step by step.
  const auto ends = std::max(std::count(text.begin(), text.end(), '\n'),
                             std::count(text.begin(), text.end(), '\r'));
  aliases_.reserve(aliases_.size() + static_cast<std::size_t>(ends) + 1);
  for_each_settings_line(text, [this](std::string_view line) {
    const std::string_view alias = oto_alias(line);
    if (!alias.empty() && !aliases_.contains(alias)) {
      aliases_.emplace(alias, oto_preutterance(line));
    }
  });
}

void voicebank::read_prefix_map(std::string_view text) {
  for_each_settings_line(text, [this](std::string_view line) {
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

voicebank::alias_map::const_iterator voicebank::find_at(std::string_view alias,
                                                        std::optional<std::int32_t> notenum) const {
  const std::optional<pitch_affix> affix = affix_of_pitch(notenum);
  if (!affix) return aliases_.find(alias);
  return aliases_.find(detail::joined_text{affix->prefix, alias, affix->suffix});
}

voicebank::alias_map::const_iterator voicebank::find_anywhere(std::string_view alias) const {
  if (const auto found = aliases_.find(alias); found != aliases_.end()) return found;
  // The empty pair gives the alias alone, looked up already.
  for (const auto& [prefix, suffix] : affixes_) {
    if (prefix.empty() && suffix.empty()) continue;
    const auto found = aliases_.find(detail::joined_text{prefix, alias, suffix});
    if (found != aliases_.end()) return found;
  }
  return aliases_.end();
}

bool voicebank::has_alias_at(std::string_view alias, std::optional<std::int32_t> notenum) const {
  return find_at(alias, notenum) != aliases_.end();
}

std::optional<double> voicebank::preutterance_at(std::string_view alias,
                                                 std::optional<std::int32_t> notenum) const {
  auto found = find_at(alias, notenum);
  if (found == aliases_.end()) found = find_anywhere(alias);
  if (found == aliases_.end()) return std::nullopt;
  return found->second;
}

bool voicebank::records_more_vc_than_vcv() const {
  std::vector<pitch_affix> pitch_pairs;
  for (const std::size_t index : pitch_affixes_) {
    if (index == 0) continue;
    const auto& [prefix, suffix] = affixes_[index - 1];
    const pitch_affix pair{prefix, suffix};
    if (std::find(pitch_pairs.begin(), pitch_pairs.end(), pair) == pitch_pairs.end()) {
      pitch_pairs.push_back(pair);
    }
  }
  std::size_t vc = 0;
  std::size_t vcv = 0;
  for (const auto& entry : aliases_) {
    std::string_view alias = entry.first;
    for (const pitch_affix& pair : pitch_pairs) {
      if (alias.size() > pair.prefix.size() + pair.suffix.size() &&
          alias.starts_with(pair.prefix) && alias.ends_with(pair.suffix)) {
        alias = alias.substr(pair.prefix.size(),
                             alias.size() - pair.prefix.size() - pair.suffix.size());
        break;
      }
    }
    const std::size_t blank = alias.find(' ');
    if (blank == std::string_view::npos || !vowel_named(alias.substr(0, blank))) continue;
    const std::string_view after = alias.substr(blank + 1);
    if (is_consonant(after)) {
      ++vc;
    } else if (find_syllable(after) || vowel_of(after)) {
      ++vcv;
    }
  }
  return vc > vcv;
}

bool voicebank::has_alias(std::string_view alias) const {
  return find_anywhere(alias) != aliases_.end();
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
