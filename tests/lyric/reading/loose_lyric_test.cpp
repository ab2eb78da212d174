#include "lyric/reading/loose_lyric.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyric/syllables/syllable_table.h"

namespace kalvetta {
namespace {

TEST(LooseLyric, ReadsLooseForms) {
  struct loose_case {
    const char* typed;
    const char* letters;
  };
  const loose_case cases[] = {
      {"hao", "hao"},
      {"Ni", "ni"},
      {"NI", "ni"},
      {"ni3", "ni"},
      {"ni0", "ni"},
      {"ni5", "ni"},
      {" ni ", "ni"},
      {"\tni\t", "ni"},
      {"ni3 ", "ni"},
      {"nǐ", "ni"},
      {"ni\u030c", "ni"},
      {"Hǎo3", "hao"},
      {"zhuāng", "zhuang"},
      {"ÁI", "ai"},
      {"e\u0301", "e"},
      {"O\u0300", "o"},
      {"ba\u0304", "ba"},
      {"lü", "lv"},
      {"LÜ", "lv"},
      {"lu:", "lv"},
      {"LU:", "lv"},
      {"nü", "nv"},
      {"nu:", "nv"},
      {"nv", "nv"},
      {"nv3", "nv"},
      {"Lǚ", "lv"},
      {"lǜ4", "lv"},
      {"lu\u0308", "lv"},
      {"lu\u0308\u030c", "lv"},
      {"lu\u030c\u0308", "lv"},
      {"lü\u030c", "lv"},
      {"lüe", "lue"},
      {"lve", "lue"},
      {"lu:e", "lue"},
      {"nüè", "nue"},
      {"nve", "nue"},
      {"nu\u0308e", "nue"},
      {"jü", "ju"},
      {"jv", "ju"},
      {"qü", "qu"},
      {"xü", "xu"},
      {"yü", "yu"},
      {"jüe", "jue"},
      {"xu\u0308e\u0301", "xue"},
      {"yüan", "yuan"},
      {"yün", "yun"},
      {"QV", "qu"},
      // Letters the table need not hold: the caller looks them up.
      {"lvn", "lvn"},
      {"R", "r"},
      {"ǖ", "v"},
  };
  for (const loose_case& c : cases) {
    EXPECT_EQ(loose_syllable(c.typed), c.letters) << '"' << c.typed << '"';
  }
}

TEST(LooseLyric, LeavesWhatIsNoRunOfLetters) {
  const char* rejected[] = {
      // Nothing left, or more than letters.
      "",
      " ",
      "\t",
      "3",
      "-",
      "a R",
      "n i",
      "ni 3",
      "ni33",
      "ni6",
      "ni-",
      "あ",
      "长",
      "ni。",
      "a:",
      ":",
      "nu::",
      // A mark where none can stand, or a second one.
      "ni\u0308",
      "n\u030c",
      "v\u030c",
      "ǎ\u030c",
      "nǐ\u0301",
      "a\u030c\u0301",
      "\u030c",
      "\u0308",
      "ü\u0308",
      // Cut-off UTF-8 and marks not read.
      "\xc3",
      "ni\xcc",
      "ni\xcc\x82",  // circumflex
      "ê",
      "ni\r",
      "ni\n",
  };
  for (const char* text : rejected) {
    EXPECT_FALSE(loose_syllable(text).has_value()) << '"' << text << '"';
  }
  EXPECT_FALSE(loose_syllable(std::string_view("ni\0", 3)).has_value());
}

// The same syllable with its first vowel marked with each tone, precomposed
// and combining.
std::vector<std::string> toned_forms(const std::string& syllable) {
  struct vowel_marks {
    char vowel;
    const char* precomposed[4];
  };
  const vowel_marks marks[] = {
      {'a', {"ā", "á", "ǎ", "à"}}, {'e', {"ē", "é", "ě", "è"}}, {'i', {"ī", "í", "ǐ", "ì"}},
      {'o', {"ō", "ó", "ǒ", "ò"}}, {'u', {"ū", "ú", "ǔ", "ù"}},
  };
  const char* combining[] = {"\u0304", "\u0301", "\u030c", "\u0300"};
  std::vector<std::string> forms;
  const std::size_t at = syllable.find_first_of("aeiou");
  if (at == std::string::npos) return forms;
  for (const vowel_marks& m : marks) {
    if (m.vowel != syllable[at]) continue;
    for (int tone = 0; tone < 4; ++tone) {
      forms.push_back(syllable.substr(0, at) + m.precomposed[tone] + syllable.substr(at + 1));
      forms.push_back(syllable.substr(0, at + 1) + combining[tone] + syllable.substr(at + 1));
    }
  }
  return forms;
}

// The same syllable with its u-umlaut (the table's v, or its u after j, q,
// x, y and in nue, lue) written in every way the reader takes.
std::vector<std::string> umlaut_forms(const std::string& syllable) {
  std::size_t at = syllable.find('v');
  if (at == std::string::npos && syllable.find_first_of("jqxy") == 0 && syllable.size() > 1 &&
      syllable[1] == 'u') {
    at = 1;
  }
  if (at == std::string::npos && (syllable == "nue" || syllable == "lue")) at = 1;
  std::vector<std::string> forms;
  if (at == std::string::npos) return forms;
  for (const char* umlaut : {"ü", "Ü", "u:", "v", "u\u0308", "ǚ", "u\u0308\u0301"}) {
    forms.push_back(syllable.substr(0, at) + umlaut + syllable.substr(at + 1));
  }
  return forms;
}

TEST(LooseLyric, EveryTableSyllableTypedLooselyComesBack) {
  std::size_t umlauts = 0;
  for (const std::string_view entry : fill_table().s0) {
    const std::string s(entry);
    std::string upper = s;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    std::vector<std::string> typed = {s, upper, s + "1", s + "5", " " + upper + "4\t"};
    const std::vector<std::string> toned = toned_forms(s);
    typed.insert(typed.end(), toned.begin(), toned.end());
    const std::vector<std::string> umlaut = umlaut_forms(s);
    ASSERT_FALSE(toned.empty() && umlaut.empty()) << s;
    umlauts += umlaut.empty() ? 0 : 1;
    typed.insert(typed.end(), umlaut.begin(), umlaut.end());
    for (const std::string& t : typed) {
      EXPECT_EQ(loose_syllable(t), s) << '"' << t << '"';
    }
  }
  // yu yue yuan yun, ju jue juan jun and those of q and x, nv lv nue lue.
  EXPECT_EQ(umlauts, 20u);
}

}  // namespace
}  // namespace kalvetta
