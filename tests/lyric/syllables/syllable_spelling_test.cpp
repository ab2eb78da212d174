/*
 * Runs spell_syllable on short texts and compares the initial and final it gives, or checks that
 * it gives nothing. Spelt syllables then go on to syllables_like, where the first entry of the
 * returned list is compared. Both tests assert that a spelling exists before they dereference it.
 */
#include "lyric/syllables/syllable_spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalvetta {
namespace {

TEST(SyllableSpelling, ReadsAnInitialAndAFinalOfTheTable) {
  struct spelling {
    std::string_view text;
    std::string_view initial;  // empty: not spelt so
    std::string_view final;
  };
  const spelling cases[] = {
      {"nou", "n", "ou"}, {"den", "d", "en"}, {"chua", "ch", "ua"}, {"rua", "r", "ua"},
      {"cei", "c", "ei"}, {"yo", "y", "o"},   {"lo", "l", "o"},     {"zhi", "zh", "i"},
      {"ni", "n", "i"},   {"wo", "w", "o"},   {"ou", "", ""},       {"a", "", ""},
      {"n", "", ""},      {"bre", "", ""},    {"Nou", "", ""},      {"nou3", "", ""},
      {"", "", ""},       {"zhx", "", ""},
  };
  for (const spelling& c : cases) {
    const auto spelt = spell_syllable(c.text);
    // An empty initial marks a text that must be refused, so "ou" and "a", which are a final
    // alone, are expected to give no spelling.
    if (c.initial.empty()) {
      EXPECT_FALSE(spelt.has_value()) << c.text;
    } else {
      ASSERT_TRUE(spelt.has_value()) << c.text;
      EXPECT_EQ(spelt->initial, c.initial) << c.text;
      EXPECT_EQ(spelt->final, c.final) << c.text;
    }
  }
}

TEST(SyllableSpelling, FindsLikeSyllablesByTheKindOfInitial) {
  struct like {
    std::string_view text;
    std::string_view first_like;
  };
  const like cases[] = {
      {"nou", "pou"}, {"cei", "zei"}, {"chua", "zhua"}, {"rua", "zhua"},
      {"den", "ben"}, {"yo", "bo"},   {"lo", "bo"},     {"cai", "zai"},
  };
  for (const like& c : cases) {
    const auto spelt = spell_syllable(c.text);
    ASSERT_TRUE(spelt.has_value()) << c.text;
    const std::vector<std::string_view> found = syllables_like(*spelt);
    ASSERT_FALSE(found.empty()) << c.text;
    // The order of the list matters here: "nou" must bring "pou" at the front, whatever follows
    // it.
    EXPECT_EQ(found.front(), c.first_like) << c.text;
  }
}

}  // namespace
}  // namespace kalvetta
