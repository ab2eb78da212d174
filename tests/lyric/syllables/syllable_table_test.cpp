/*
 * Checks the syllable table from both sides: listed syllables must give a fixed index and vowel,
 * and other strings must give nothing. A plain scan over s0 serves as the reference for
 * find_syllable and find_padded_syllable, so both can be compared on thousands of generated
 * strings. The arrays s0 and s1 share one index, which makes the order of the entries part of what
 * is checked.
 */
#include "lyric/syllables/syllable_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kalvetta {
namespace {

std::optional<int> linear_find(std::string_view text) {
  const syllable_table& t = fill_table();
  // The bound is inclusive because nnn is the last index, not the count: 407 for the 408 entries
  // expected below.
  for (int i = 0; i <= nnn; ++i) {
    if (t.s0[static_cast<std::size_t>(i)] == text) return i;
  }
  return std::nullopt;
}

TEST(SyllableTable, EveryEntryIsFoundAtItsOwnIndex) {
  const syllable_table& t = fill_table();
  std::set<std::string_view> seen;
  for (int i = 0; i <= nnn; ++i) {
    const std::string_view s = t.s0[static_cast<std::size_t>(i)];
    // A syllable listed twice could be found at one of its two indices at most, so duplicates get
    // a message of their own.
    EXPECT_TRUE(seen.insert(s).second) << "duplicate " << s;
    EXPECT_EQ(find_syllable(s), i) << s;
  }
  EXPECT_EQ(seen.size(), 408u);
}

TEST(SyllableTable, IndicesAndVowels) {
  struct entry {
    const char* syllable;
    int index;
    const char* vowel;
  };
  const entry entries[] = {
      {"a", 0, "a"},       {"dia", 29, "a"},      {"ang", 30, "ang"},   {"niang", 61, "ang"},
      {"ao", 62, "ao"},    {"xiao", 90, "ao"},    {"ai", 91, "ai"},     {"shuai", 114, "ai"},
      {"an", 115, "an"},   {"suan", 148, "an"},   {"o", 149, "o"},      {"suo", 168, "o"},
      {"ong", 169, "ong"}, {"xiong", 186, "ong"}, {"ou", 187, "ou"},    {"xiu", 211, "ou"},
      {"e", 212, "e"},     {"se", 227, "e"},      {"en", 228, "en"},    {"sun", 257, "en"},
      {"eng", 258, "eng"}, {"seng", 277, "eng"},  {"ei", 278, "ei"},    {"sui", 305, "ei"},
      {"ye", 306, "ie"},   {"xie", 316, "ie"},    {"yue", 317, "ue"},   {"xue", 322, "ue"},
      {"u", 323, "u"},     {"wu", 342, "u"},      {"yu", 343, "v"},     {"xu", 348, "v"},
      {"yun", 349, "vn"},  {"xun", 352, "vn"},    {"i", 353, "i"},      {"yi", 364, "i"},
      {"yin", 365, "in"},  {"xin", 373, "in"},    {"ying", 374, "ing"}, {"xing", 384, "ing"},
      {"zhi", 385, "ir"},  {"ri", 388, "ir"},     {"zi", 389, "iz"},    {"si", 391, "iz"},
      {"er", 392, "er"},   {"yan", 393, "ian"},   {"xuan", 407, "ian"}, {"jiang", 51, "ang"},
      {"ba", 1, "a"},      {"hao", 72, "ao"},     {"ni", 359, "i"},     {"zhuang", 58, "ang"},
      {"lv", 345, "v"},    {"lu", 331, "u"},      {"nv", 344, "v"},     {"nu", 330, "u"},
      {"you", 204, "ou"},  {"yuan", 404, "ian"},  {"dun", 245, "en"},   {"jun", 350, "vn"},
  };
  const syllable_table& t = fill_table();
  for (const entry& e : entries) {
    const auto found = find_syllable(e.syllable);
    ASSERT_TRUE(found.has_value()) << e.syllable;
    EXPECT_EQ(*found, e.index) << e.syllable;
    // The index found in s0 also selects the vowel in s1: "dia" at 29 still has "a", while "ang"
    // at 30 starts the next group.
    EXPECT_EQ(t.s1[static_cast<std::size_t>(*found)], e.vowel) << e.syllable;
  }
}

TEST(SyllableTable, RejectsWhatIsNotListedExactly) {
  // Vowel names such as "ie" and "vn" occur in s1 but are no syllables. "lo", "yo", "nou" and
  // "den" can be spelt by spell_syllable, yet the table does not list them.
  const char* rejected[] = {"",    "lo",        "yo",      "nou", "den", "m",   "n",   "ng",
                            "ie",  "ue",        "v",       "vn",  "in",  "ing", "ir",  "iz",
                            "ian", "-",         "R",       "r",   "Ba",  "ba ", " ba", "ba1",
                            "BA",  "l\xc3\xbc", "zhuangg", "bax", "b"};
  for (const char* text : rejected) {
    EXPECT_FALSE(find_syllable(text).has_value()) << '"' << text << '"';
  }
  // The explicit length keeps the NUL in the view. Built from a plain C string the text would end
  // at "ni", which is listed at 359.
  EXPECT_FALSE(find_syllable(std::string_view("ni\0", 3)).has_value());
  EXPECT_FALSE(find_syllable(std::string_view("a\0", 2)).has_value());
}

TEST(SyllableTable, HashedLookupAgreesWithALinearScan) {
  // Every string of up to three letters from a small alphabet, plus every
  // entry with one letter changed or added; NUL and a high byte included.
  const std::string letters = std::string("abeghinoruvxz -\xff") + '\0';
  std::vector<std::string> probes{""};
  for (std::size_t len = 0; len < 3; ++len) {
    // The count is taken before the loop because probes grows inside it. Each round extends all
    // strings so far, so the 17 letters give 18, 324 and then 5832 probes, some of them repeated.
    const std::size_t count = probes.size();
    for (std::size_t i = 0; i < count; ++i) {
      for (char c : letters) probes.push_back(probes[i] + c);
    }
  }
  for (std::string_view s : fill_table().s0) {
    for (std::size_t pos = 0; pos <= s.size(); ++pos) {
      for (char c : letters) {
        std::string changed(s);
        changed.insert(pos, 1, c);
        probes.push_back(changed);
        if (pos < s.size()) {
          // The new letter stands before the old one, so erasing the old one turns an insertion
          // into a replacement: 'z' at position 0 makes "ba" into "zba" and then "za".
          changed.erase(pos + 1, 1);
          probes.push_back(changed);
        }
      }
    }
  }
  for (const std::string& p : probes) {
    EXPECT_EQ(find_syllable(p), linear_find(p)) << '"' << p << '"';
    // The padded lookup reads past the text: bytes that must not count.
    for (const char fill : {'\0', 'a', '\xff'}) {
      // With 'a' as the fill, the probe "b" lies in memory as "ba" and more, and must still be
      // missed because the view ends after "b".
      const std::string padded = p + std::string(syllable_slack, fill);
      EXPECT_EQ(find_padded_syllable(std::string_view(padded).substr(0, p.size())), linear_find(p))
          << '"' << p << '"';
    }
  }
}

}  // namespace
}  // namespace kalvetta
