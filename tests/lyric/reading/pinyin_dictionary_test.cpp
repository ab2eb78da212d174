/*
 * Checks the lookup of pinyin for Hanzi given as UTF-8 or GBK bytes, and the helpers that
 * recognise such characters and show them in UTF-8. A run of characters goes through
 * read_hanzi_run, where phrases choose between the readings of a polyphone, and a single character
 * through hanzi_reading. Later tests walk the dictionary's own tables and the whole range of GBK
 * codes, to make sure that a character found by either encoding has the same reading.
 */
#include "lyric/reading/pinyin_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "lyric/reading/pinyin_dictionary_data.h"

namespace kalvetta {
namespace {

// One text in both encodings (the GBK bytes written with Python's gbk
// codec) and its readings, one for each character, "?" for none.
struct reading_case {
  const char* utf8;
  const char* gbk;
  const char* readings;
};

// Cuts a text into characters. What is no Hanzi in UTF-8 has length 0 and is taken as one byte, so
// the loop always moves on, and the length is capped at what is left for a GBK text of odd size.
// The views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, hanzi_encoding encoding) {
  std::vector<std::string_view> chars;
  while (!text.empty()) {
    std::size_t length = encoding == hanzi_encoding::gbk ? 2 : utf8_hanzi_length(text);
    if (length == 0) length = 1;
    length = std::min(length, text.size());
    chars.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return chars;
}

// Joins the readings with blanks and puts "?" where there is none, so the place of a missing
// reading stays visible, as in "chang ? da". No readings give an empty string.
std::string joined(const std::vector<std::optional<std::string_view>>& readings) {
  std::string out;
  for (const auto& r : readings) {
    if (!out.empty()) out += ' ';
    out += r ? std::string(*r) : "?";
  }
  return out;
}

void expect_readings(const reading_case& c) {
  for (const auto& [encoding, text, name] : {std::tuple{hanzi_encoding::utf8, c.utf8, "UTF-8"},
                                             std::tuple{hanzi_encoding::gbk, c.gbk, "GBK"}}) {
    const std::vector<std::string_view> chars = split(text, encoding);
    EXPECT_EQ(joined(read_hanzi_run(chars, encoding)), c.readings) << c.utf8 << " in " << name;
  }
}

// The single characters are here for contrast with the phrases: 行 alone is xing but hang in 银行, 长
// alone is chang but zhang in 长大, and 了 alone is le but liao in 不了. The longer runs show that a
// word is also found in the middle or at the end, such as 长大 within 我们长大了.
TEST(PinyinDictionary, PhrasesDecideTheReadingsOfPolyphones) {
  const reading_case cases[] = {
      {"长大", "\xb3\xa4\xb4\xf3", "zhang da"},
      {"银行", "\xd2\xf8\xd0\xd0", "yin hang"},
      {"目的", "\xc4\xbf\xb5\xc4", "mu di"},
      {"了", "\xc1\xcb", "le"},
      {"行", "\xd0\xd0", "xing"},
      {"长", "\xb3\xa4", "chang"},
      {"音乐", "\xd2\xf4\xc0\xd6", "yin yue"},
      {"快乐", "\xbf\xec\xc0\xd6", "kuai le"},
      {"不了", "\xb2\xbb\xc1\xcb", "bu liao"},
      {"我们长大了", "\xce\xd2\xc3\xc7\xb3\xa4\xb4\xf3\xc1\xcb", "wo men zhang da le"},
      {"中国人民银行", "\xd6\xd0\xb9\xfa\xc8\xcb\xc3\xf1\xd2\xf8\xd0\xd0",
       "zhong guo ren min yin hang"},
  };
  for (const reading_case& c : cases) expect_readings(c);
}

// In the last case both readings of 行 occur in one run: the first belongs to 三人行 and is xing, the
// second is left with 人行 and is hang.
TEST(PinyinDictionary, TheWordsAroundAPolyphoneDecideItsReading) {
  // 人行 alone reads ren hang; the longer phrases around it read xing.
  const reading_case cases[] = {
      {"人行", "\xc8\xcb\xd0\xd0", "ren hang"},
      {"人行道", "\xc8\xcb\xd0\xd0\xb5\xc0", "ren xing dao"},
      {"三人行", "\xc8\xfd\xc8\xcb\xd0\xd0", "san ren xing"},
      {"三人行人行", "\xc8\xfd\xc8\xcb\xd0\xd0\xc8\xcb\xd0\xd0", "san ren xing ren hang"},
  };
  for (const reading_case& c : cases) expect_readings(c);
}

// The result has one entry for each element, read or not. An unread element also parts its
// neighbours: 长 before "x" is chang although 大 follows, and 行 after an empty element is xing
// although 银 comes before. Two characters in one element, as in "大大", count as none.
TEST(PinyinDictionary, WhatIsNoCharacterHasNoReadingAndEndsAPhrase) {
  struct run_case {
    std::vector<std::string_view> chars;
    hanzi_encoding encoding;
    const char* readings;
  };
  const run_case cases[] = {
      {{}, hanzi_encoding::utf8, ""},
      {{"长", "x", "大"}, hanzi_encoding::utf8, "chang ? da"},
      {{"银", "", "行"}, hanzi_encoding::utf8, "yin ? xing"},
      {{"长", "大大"}, hanzi_encoding::utf8, "chang ?"},
      {{"\xb3\xa4", "\xa1\xa1", "\xb4\xf3"}, hanzi_encoding::gbk, "chang ? da"},
      // Bytes in the other encoding.
      {{"\xb3\xa4", "\xb4\xf3"}, hanzi_encoding::utf8, "? ?"},
      {{"长", "大"}, hanzi_encoding::gbk, "? ?"},
  };
  for (const run_case& c : cases) {
    EXPECT_EQ(joined(read_hanzi_run(c.chars, c.encoding)), c.readings) << c.readings;
  }
}

TEST(PinyinDictionary, ReadsOneCharacter) {
  const reading_case cases[] = {
      {"了", "\xc1\xcb", "le"},
      {"行", "\xd0\xd0", "xing"},
      {"的", "\xb5\xc4", "de"},
      {"乐", "\xc0\xd6", "le"},
      {"〇", "\xa9\x96", "ling"},
      {"齄", "\xf7\xfe", "zha"},
      // Readings that are no syllable of the table are kept for the caller,
      // but lose a tie to one that is: 嗯 reads n, ng and en as often.
      {"嗯", "\xe0\xc5", "en"},
      {"呣", "\x85\xde", "m"},
      {"哟", "\xd3\xb4", "yo"},
      {"一", "\xd2\xbb", "yi"},
  };
  for (const reading_case& c : cases) {
    EXPECT_EQ(hanzi_reading(c.utf8, hanzi_encoding::utf8), c.readings) << c.utf8;
    EXPECT_EQ(hanzi_reading(c.gbk, hanzi_encoding::gbk), c.readings) << c.utf8 << " in GBK";
  }
  // U+3CC7 has no GBK code.
  EXPECT_EQ(hanzi_reading("\xe3\xb3\x87", hanzi_encoding::utf8), "fu");
  // In neither encoding one character of the dictionary.
  const char* unread[] = {"",         "a",        "ab",           "\xe4\xb8\x80\xe4\xb8\x80",
                          "\xa1\xa1", "\x81\x7f", "\xb3\xa4\xb4", "\xef\xbc\xa1"};
  for (const char* text : unread) {
    for (const auto encoding : {hanzi_encoding::utf8, hanzi_encoding::gbk}) {
      EXPECT_FALSE(hanzi_reading(text, encoding).has_value()) << '"' << text << '"';
    }
  }
  // Kept out of the loop above because E4 B8 is cut off in UTF-8 but has the form of a whole GBK
  // code, so it cannot be expected to fail in both encodings.
  EXPECT_FALSE(hanzi_reading("\xe4\xb8", hanzi_encoding::utf8).has_value());
  // The explicit length of 4 keeps the leading zero byte in the view; built from the pointer
  // alone, the view would end there and be empty.
  EXPECT_FALSE(hanzi_reading(std::string_view("\0\xe4\xb8\x80", 4), hanzi_encoding::utf8));
}

TEST(PinyinDictionary, RecognisesOneUtf8Hanzi) {
  struct length_case {
    const char* text;
    std::size_t length;
  };
  const length_case cases[] = {
      {"一", 3},
      {"一x", 3},
      {"〇", 3},
      {"\xe3\x90\x80", 3},      // U+3400
      {"\xe4\xb6\xbf", 3},      // U+4DBF
      {"\xe9\xbf\xbf", 3},      // U+9FFF
      {"\xef\xa4\x80", 3},      // U+F900
      {"\xf0\xa0\x80\x80", 4},  // U+20000
      {"", 0},
      {"a", 0},
      {"\xe4\xb8", 0},
      {"\xe4\x38\x80", 0},
      {"ア", 0},
      {"、", 0},
      {"ü", 0},
      {"\xef\xbc\xa1", 0},      // U+FF21 fullwidth A
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xe0\x80\x80", 0},      // overlong
      {"\xf0\x9f\x98\x80", 0},  // U+1F600
      {"\xf0\xa0\x80", 0},
  };
  for (const length_case& c : cases) {
    EXPECT_EQ(utf8_hanzi_length(c.text), c.length) << '"' << c.text << '"';
    // utf8_hanzi_length looks at the start of the text only, while is_one_hanzi needs the
    // character to be the whole of it: "一x" has length 3 but 4 bytes, so it is not one Hanzi.
    const bool one = c.length > 0 && c.length == std::string_view(c.text).size();
    EXPECT_EQ(is_one_hanzi(c.text, hanzi_encoding::utf8), one) << '"' << c.text << '"';
  }
}

// The cases mark the edges of the code range: a lead byte from 81 to FE and a trail byte from 40
// to FE without 7F. For GBK is_one_hanzi tests this form alone, so A1 A1 passes here although
// hanzi_reading finds nothing for it.
TEST(PinyinDictionary, RecognisesOneGbkDoubleByteCharacter) {
  struct gbk_case {
    const char* text;
    bool one;
  };
  const gbk_case cases[] = {
      {"\x81\x40", true},  {"\xfe\xfe", true},  {"\xb3\xa4", true},      {"\xa1\xa1", true},
      {"\x81\x80", true},  {"\x81\x7f", false}, {"\x80\x40", false},     {"\xff\x40", false},
      {"\x81\x3f", false}, {"\x81\xff", false}, {"\xb3", false},         {"\xb3\xa4\xb4", false},
      {"ab", false},       {"", false},         {"\xe4\xb8\x80", false},
  };
  for (const gbk_case& c : cases) {
    EXPECT_EQ(is_gbk_double_byte(c.text), c.one) << '"' << c.text << '"';
    EXPECT_EQ(is_one_hanzi(c.text, hanzi_encoding::gbk), c.one) << '"' << c.text << '"';
  }
}

// Unpacks a key that holds the UTF-8 bytes of a character with the first byte highest. Zero bytes
// are skipped until a byte has been written: 0x00E4B880 gives E4 B8 80, while a character of four
// bytes fills the whole key.
std::string utf8_bytes(std::uint32_t key) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<char>((key >> shift) & 0xff);
    if (byte != 0 || !bytes.empty()) bytes += byte;
  }
  return bytes;
}

TEST(PinyinDictionary, EveryCharacterIsFoundInBothEncodings) {
  const detail::pinyin_dictionary_data& d = detail::the_pinyin_dictionary;
  ASSERT_TRUE(std::is_sorted(d.phrase_keys.begin(), d.phrase_keys.end()));
  // Looks for a neighbour that is not greater than the one before, so unlike the check of
  // phrase_keys this one also rules out duplicates.
  ASSERT_TRUE(std::adjacent_find(d.utf8_keys.begin(), d.utf8_keys.end(),
                                 [](auto a, auto b) { return a >= b; }) == d.utf8_keys.end());
  std::vector<bool> in_gbk(d.utf8_keys.size());
  for (std::size_t cell = 0; cell < d.gbk_chars.size(); ++cell) {
    if (d.gbk_chars[cell] == 0) continue;
    // A cell holds the number of its character plus one, as 0 means that the code has none. The
    // number is checked against the size before it is used as an index.
    const std::size_t number = d.gbk_chars[cell] - 1u;
    ASSERT_LT(number, d.utf8_keys.size());
    // The cells run through the trail bytes of one lead byte after another: cell 0 is 81 40, and
    // cell gbk_trail_count is 82 40.
    const std::string gbk{static_cast<char>(0x81 + cell / detail::gbk_trail_count),
                          static_cast<char>(0x40 + cell % detail::gbk_trail_count)};
    const std::string utf8 = utf8_bytes(d.utf8_keys[number]);
    EXPECT_TRUE(is_gbk_double_byte(gbk)) << utf8;
    EXPECT_EQ(hanzi_reading(gbk, hanzi_encoding::gbk), hanzi_reading(utf8, hanzi_encoding::utf8))
        << utf8;
    in_gbk[number] = true;
  }
  std::size_t without_gbk = 0;
  for (std::size_t number = 0; number < d.utf8_keys.size(); ++number) {
    const std::string utf8 = utf8_bytes(d.utf8_keys[number]);
    EXPECT_TRUE(is_one_hanzi(utf8, hanzi_encoding::utf8)) << utf8;
    // Characters without a reading are passed over before the count below, so without_gbk holds
    // only those that have a reading and no GBK code.
    if (d.char_readings[number] == detail::no_reading) continue;
    const auto reading = hanzi_reading(utf8, hanzi_encoding::utf8);
    ASSERT_TRUE(reading.has_value()) << utf8;
    EXPECT_FALSE(reading->empty()) << utf8;
    EXPECT_TRUE(
        std::all_of(reading->begin(), reading->end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << utf8 << ' ' << *reading;
    if (!in_gbk[number]) ++without_gbk;
  }
  // Only characters outside GBK, such as U+3CC7, lack a GBK code.
  EXPECT_LE(without_gbk, 10u);
}

TEST(PinyinDictionary, ShowsEveryGbkHanziInUtf8) {
  struct shown_case {
    const char* gbk;
    const char* utf8;  // nullptr for none
  };
  const shown_case cases[] = {
      {"\xc4\xe3", "你"},
      {"\xd0\xd0", "行"},
      {"\xa9\x96", "〇"},
      // Hanzi that the dictionary has no reading for.
      {"\x81\x40", "丂"},
      {"\xfe\x4f", "\xef\xa8\xa9"},  // U+FA29, a compatibility ideograph
      {"\xa1\xa1", nullptr},         // the ideographic space
      {"\xa4\xa2", nullptr},         // hiragana a
      {"\xa3\xc1", nullptr},         // fullwidth A
      {"\xa8\xa6", nullptr},         // e with acute
      {"\x81\x7f", nullptr},
      {"\xb3", nullptr},
      {"\xb3\xa4\xb4", nullptr},
      {"ab", nullptr},
      {"", nullptr},
  };
  for (const shown_case& c : cases) {
    const std::optional<std::string> shown = hanzi_as_utf8(c.gbk, hanzi_encoding::gbk);
    // A null utf8 has to be handled apart, because comparing a std::string with a null pointer is
    // undefined.
    if (c.utf8 == nullptr) {
      EXPECT_FALSE(shown.has_value()) << '"' << c.gbk << "\" -> " << shown.value_or("");
    } else {
      EXPECT_EQ(shown, c.utf8) << '"' << c.gbk << '"';
    }
  }
}

// Tries 126 lead bytes with 191 trail bytes, 24066 codes in all, and passes over those that show
// no Hanzi. insert() reports false for a form already in the set, which catches two codes shown as
// the same character. The readings are compared as optionals, so a Hanzi without a reading must
// lack one in both encodings.
TEST(PinyinDictionary, EveryGbkHanziHasOneUtf8FormOfItsOwn) {
  std::set<std::string> forms;
  for (unsigned lead = 0x81; lead <= 0xfe; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xfe; ++trail) {
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::string> utf8 = hanzi_as_utf8(gbk, hanzi_encoding::gbk);
      if (!utf8) continue;
      EXPECT_TRUE(is_one_hanzi(*utf8, hanzi_encoding::utf8)) << lead << ' ' << trail;
      EXPECT_EQ(hanzi_reading(*utf8, hanzi_encoding::utf8), hanzi_reading(gbk, hanzi_encoding::gbk))
          << *utf8;
      EXPECT_TRUE(forms.insert(*utf8).second) << *utf8;
    }
  }
  // The codes that Python's gbk codec decodes to a Hanzi.
  EXPECT_EQ(forms.size(), 20924u);
}

}  // namespace
}  // namespace kalvetta
