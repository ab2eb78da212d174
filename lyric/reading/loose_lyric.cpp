#include "lyric/reading/loose_lyric.h"

#include <array>

namespace kalvetta {
namespace {

// Every marked letter read here is two bytes in UTF-8; 'v' stands for
// u-umlaut until spell_umlauts decides how the table writes it.
constexpr std::size_t mark_size = 2;
static_assert(sizeof("ǚ") == mark_size + 1, "string literals must be UTF-8");

struct precomposed_letters {
  char base;
  bool toned;
  std::string_view forms;  // mark_size bytes each
};

constexpr std::array<precomposed_letters, 7> precomposed{{
    {'a', true, "āáǎàĀÁǍÀ"},
    {'e', true, "ēéěèĒÉĚÈ"},
    {'i', true, "īíǐìĪÍǏÌ"},
    {'o', true, "ōóǒòŌÓǑÒ"},
    {'u', true, "ūúǔùŪÚǓÙ"},
    {'v', true, "ǖǘǚǜǕǗǙǛ"},
    {'v', false, "üÜ"},
}};

// Grave, acute, macron and caron.
constexpr std::string_view combining_tones = "\u0300\u0301\u0304\u030c";
constexpr std::string_view combining_diaeresis = "\u0308";

bool holds_form(std::string_view forms, std::string_view form) {
  for (std::size_t i = 0; i + mark_size <= forms.size(); i += mark_size) {
    if (forms.substr(i, mark_size) == form) return true;
  }
  return false;
}

const precomposed_letters* find_precomposed(std::string_view form) {
  for (const precomposed_letters& letters : precomposed) {
    if (holds_form(letters.forms, form)) return &letters;
  }
  return nullptr;
}

// What the last letter read may still take.
struct open_marks {
  bool tone = false;
  bool umlaut = false;
};

// Appends the letter that starts `text` (an ASCII letter, a precomposed
// marked letter, or a mark or ':' that the last letter takes) to `letters`,
// and returns the bytes it took, or 0 when `text` starts with anything else.
std::size_t read_letter(std::string_view text, std::string& letters, open_marks& open) {
  const char c = text.front();
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    const char lower = static_cast<char>(c | 0x20);
    letters.push_back(lower);
    open.tone = std::string_view("aeiou").find(lower) != std::string_view::npos;
    open.umlaut = lower == 'u';
    return 1;
  }
  if (c == ':' && open.umlaut) {
    letters.back() = 'v';
    open.umlaut = false;
    return 1;
  }
  if (text.size() < mark_size) return 0;
  const std::string_view form = text.substr(0, mark_size);
  if (open.tone && holds_form(combining_tones, form)) {
    open.tone = false;
  } else if (open.umlaut && form == combining_diaeresis) {
    letters.back() = 'v';
    open.umlaut = false;
  } else if (const precomposed_letters* found = find_precomposed(form)) {
    letters.push_back(found->base);
    open.tone = !found->toned;
    open.umlaut = found->base == 'u';
  } else {
    return 0;
  }
  return mark_size;
}

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The table writes u-umlaut as u where no other u can stand: after j, q, x,
// y, and in nue and lue; as v only in nv and lv.
void spell_umlauts(std::string& letters) {
  for (std::size_t i = 1; i < letters.size(); ++i) {
    if (letters[i] != 'v') continue;
    const char before = letters[i - 1];
    const bool e_follows = i + 1 < letters.size() && letters[i + 1] == 'e';
    if (is_one_of(before, "jqxy") || (is_one_of(before, "nl") && e_follows)) letters[i] = 'u';
  }
}

}  // namespace

std::optional<std::string> loose_syllable(std::string_view typed) {
  std::string_view text = trim_blanks(typed);
  if (!text.empty() && text.back() >= '0' && text.back() <= '5') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::string letters;
  open_marks open;
  while (!text.empty()) {
    const std::size_t used = read_letter(text, letters, open);
    if (used == 0) return std::nullopt;
    text.remove_prefix(used);
  }
  spell_umlauts(letters);
  return letters;
}

}  // namespace kalvetta
