#include "lyric/convert/lyric_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kalvetta {
namespace {

using maybe_text = std::optional<std::string_view>;

// A bank of fourteen vowels' kind: i0 for zi's vowel, ao sung as ou,
// dang from dao, and releases written "%v%_R".
voicebank merging_bank() {
  voicebank bank;
  bank.read_presamp(
      "[VOWEL]\r\ni0=i0=zi,ci,si=100\r\nou=ou=hao,ou,dao=100\r\ni=i=ni,i=100\r\n"
      "[REPLACE]\r\ndang=dao\r\n[ENDTYPE]\r\n%v%_R\r\n");
  return bank;
}

// Every form written for a note is read back as what it leaves for the
// next note, with and without a voicebank.
TEST(LyricForms, ReadsBackWhatItWrites) {
  const voicebank bank = merging_bank();
  struct round_trip {
    const voicebank* bank;
    std::string_view vowel;    // of the note before
    std::string_view sung;     // the syllable sung
    std::string_view leaves;   // the vowel sung leaves
    std::string_view release;  // the release written after `leaves`
  };
  const round_trip cases[] = {
      {nullptr, "i", "hao", "ao", "ao R"}, {nullptr, "ao", "zi", "iz", "iz R"},
      {nullptr, "a", "er", "er", "er R"},  {&bank, "i", "hao", "ou", "ou_R"},
      {&bank, "ou", "zi", "i0", "i0_R"},   {&bank, "i", "dao", "ou", "ou_R"},
  };
  for (const round_trip& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.bank ? "bank: " : "built-in: ") << c.vowel << " then " << c.sung);
    EXPECT_EQ(phrase_start_form(c.sung), "- " + std::string(c.sung));
    EXPECT_EQ(vowel_left_by(phrase_start_form(c.sung), c.bank), maybe_text(c.leaves));
    EXPECT_EQ(vowel_left_by(continued_form(c.vowel, c.sung), c.bank), maybe_text(c.leaves));
    EXPECT_EQ(vowel_left_by(c.sung, c.bank), maybe_text(c.leaves));
    const std::string repeated = repeated_vowel_form(c.leaves);
    EXPECT_TRUE(is_repeated_vowel(repeated, c.bank)) << repeated;
    EXPECT_EQ(vowel_left_by(repeated, c.bank), maybe_text(c.leaves)) << repeated;
    const std::string release = release_form(c.leaves, c.bank);
    EXPECT_EQ(release, c.release);
    EXPECT_EQ(vowel_released_by(release, c.bank), maybe_text(c.leaves));
    EXPECT_EQ(vowel_left_by(release, c.bank), std::nullopt) << release;
    EXPECT_FALSE(is_repeated_vowel(release, c.bank)) << release;
  }
}

// Lyrics that are no form of a note leave nothing, and a release written
// for one bank is not one for another.
TEST(LyricForms, ReadsNothingFromOtherLyrics) {
  const voicebank bank = merging_bank();
  struct other {
    const voicebank* bank;
    std::string_view lyric;
  };
  const other cases[] = {
      {nullptr, "R"},     {nullptr, "-"},   {nullptr, "x ni x"}, {nullptr, "ni R"},
      {nullptr, "qq ni"}, {nullptr, "a b"}, {nullptr, ""},       {&bank, "ou R"},
      {&bank, "i0 ni"},   {&bank, "zz_R"},  {&bank, "x_R"},
  };
  for (const other& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bank ? "bank: " : "built-in: ") << '"' << c.lyric << '"');
    EXPECT_EQ(vowel_released_by(c.lyric, c.bank), std::nullopt);
    EXPECT_FALSE(is_repeated_vowel(c.lyric, c.bank));
  }
  EXPECT_EQ(vowel_left_by("ni R"), std::nullopt);
  EXPECT_EQ(vowel_left_by("x ni"), std::nullopt);
  EXPECT_EQ(vowel_left_by("- x"), std::nullopt);
  EXPECT_EQ(vowel_left_by("zz ni", &bank), std::nullopt);
}

// An [ENDTYPE] that names the vowel twice gives it back once.
TEST(LyricForms, ReadsAReleaseThatNamesItsVowelTwice) {
  voicebank bank;
  bank.read_presamp("[VOWEL]\nao=ao=hao=100\n[ENDTYPE]\n%v%-%v%\n");
  EXPECT_EQ(release_form("ao", &bank), "ao-ao");
  EXPECT_EQ(vowel_released_by("ao-ao", &bank), maybe_text("ao"));
  EXPECT_EQ(vowel_released_by("ao-a", &bank), std::nullopt);
}

}  // namespace
}  // namespace kalvetta
