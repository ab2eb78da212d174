/*
 * Feeds a voicebank the text of its three kinds of file and checks what it answers. read_presamp
 * supplies vowels, replacements and the end pattern; add_oto supplies aliases; read_prefix_map
 * supplies prefix and suffix pairs, which serve both the lookup of an alias and the affix of a
 * pitch. Reads add to what the bank already holds, and for presamp entries and pitches the first
 * one wins. Most tests therefore start from a fresh bank, and a mix of present and absent names
 * shows how exactly the text is taken.
 */
#include "lyric/voicebank/voicebank.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvetta {
namespace {

// The lines of a file, each ended by `end`, after `start`.
std::string file_text(const std::vector<std::string_view>& lines, std::string_view end,
                      std::string_view start = "") {
  std::string text(start);
  for (const std::string_view line : lines) text.append(line).append(end);
  return text;
}

using maybe_text = std::optional<std::string_view>;

// A line end as "CR LF" and the like.
std::string name_of_end(std::string_view end) {
  std::string name;
  // Each byte other than a CR is named LF, so "\r\r\n" becomes "CR CR LF".
  for (const char c : end) name.append(name.empty() ? "" : " ").append(c == '\r' ? "CR" : "LF");
  return name;
}

TEST(Voicebank, ReadsPresampWithAnyLineEndAndAByteOrderMark) {
  const std::vector<std::string_view> lines = {
      "[VERSION]", "1.7",          "[VOWEL]",   "a=a=a,ba,pa=100", "ou=ou=ou,zhou=100",
      "",          "ie=ie=nie=90", "[REPLACE]", "dang=dao",        "[ENDTYPE]",
      "%v% R",     "[NUM]",        "1=1",       "[PRIORITY]",      "ie",
  };
  // As a lone CR also ends a line, "\r\r\n" puts an empty line after each line. Such lines must be
  // skipped, above all between "[ENDTYPE]" and its pattern.
  for (const std::string_view end : {"\n", "\r\n", "\r", "\r\r\n"}) {
    for (const std::string_view start : {"", "\xEF\xBB\xBF"}) {
      SCOPED_TRACE(testing::Message() << "line end " << name_of_end(end)
                                      << (start.empty() ? "" : ", byte-order mark"));
      voicebank bank;
      bank.read_presamp(file_text(lines, end, start));
      // A vowel's name is a lyric only if its own list has it: "a" is listed, but the line of "ie"
      // lists just "nie", so "ie" is known to vowel_named and not to vowel_of. "1" and "dang"
      // stand in other sections.
      const std::pair<std::string_view, maybe_text> vowels[] = {
          {"a", "a"},           {"ba", "a"},         {"pa", "a"},
          {"ou", "ou"},         {"zhou", "ou"},      {"nie", "ie"},
          {"ie", std::nullopt}, {"1", std::nullopt}, {"dang", std::nullopt},
      };
      for (const auto& [lyric, vowel] : vowels) EXPECT_EQ(bank.vowel_of(lyric), vowel) << lyric;
      EXPECT_EQ(bank.vowel_named("ie"), maybe_text("ie"));
      EXPECT_EQ(bank.replacement_of("dang"), maybe_text("dao"));
      EXPECT_EQ(bank.replacement_of("dao"), std::nullopt);
      EXPECT_EQ(bank.end_pattern(), maybe_text("%v% R"));
    }
  }
}

TEST(Voicebank, KeepsTheFirstEntryOfALyric) {
  voicebank bank;
  bank.read_presamp(
      "[VOWEL]\na=a=ba,ma=100\no=o=ba,bo=100\n[REPLACE]\ndang=dao\ndang=da\n"
      "[ENDTYPE]\n%v% R\n%v%_R\n[VOWEL]\ne=e=ma,me=100\n");
  bank.read_presamp("[VOWEL]\ni=i=bo,bi=100\n[REPLACE]\ndang=de\nde=di\n[ENDTYPE]\n%v%-\n");
  // "ba" is claimed twice in one section, "ma" again in a second section and "bo" again in a
  // second read; each keeps its first vowel. New lyrics such as "me" and "bi" are still added by
  // the later ones.
  const std::pair<std::string_view, std::string_view> vowels[] = {
      {"ba", "a"}, {"ma", "a"}, {"bo", "o"}, {"me", "e"}, {"bi", "i"}};
  for (const auto& [lyric, vowel] : vowels) EXPECT_EQ(bank.vowel_of(lyric), vowel) << lyric;
  EXPECT_EQ(bank.replacement_of("dang"), maybe_text("dao"));
  EXPECT_EQ(bank.replacement_of("de"), maybe_text("di"));
  EXPECT_EQ(bank.end_pattern(), maybe_text("%v% R"));
}

TEST(Voicebank, ReadsOnlyTheSectionsNamedAsWrittenAndTrimsNothing) {
  // A header must match byte for byte, and entries outside its section are ignored. The two texts
  // with a break after "a=a" leave one half with too few fields and the other with an empty first
  // field, so neither gives a vowel.
  const std::string_view ignored_texts[] = {
      "a=a=ka=100\n",
      "[vowel]\na=a=ka=100\n",
      "[VOWEL] \na=a=ka=100\n",
      " [VOWEL]\na=a=ka=100\n",
      "[VOWELS]\na=a=ka=100\n",
      "[VOWEL]\na=a\n=a=ka=100\n\n",
      "[VOWEL]\na=a\r=a=ka=100\n\n",
      "[VOWEL]\n[OTHER]\na=a=ka=100\n",
  };
  for (const std::string_view text : ignored_texts) {
    // A new bank for each text keeps one wrongly accepted entry from failing the texts after it.
    voicebank bank;
    bank.read_presamp(text);
    EXPECT_EQ(bank.vowel_of("ka"), std::nullopt) << text;
    EXPECT_EQ(bank.vowel_named("a"), std::nullopt) << text;
  }

  voicebank bank;
  // Blanks stay part of the names: the list " ka , sa,,ta\t" gives " ka ", " sa" and "ta\t", and
  // its empty item is dropped. A replacement needs text on both sides of the equals sign. The end
  // pattern is the first line with text, here with its outer spaces.
  bank.read_presamp(
      "[VOWEL]\n a = a = ka , sa,,ta\t\r\n[REPLACE]\ndang =dao \nnovalue=\n=x\nplain\n"
      "[ENDTYPE]\n\n %v% R \r\n");
  const std::pair<std::string_view, maybe_text> vowels[] = {
      {" ka ", " a "}, {" sa", " a "}, {"ta\t", " a "}, {"ka", std::nullopt}, {"", std::nullopt}};
  for (const auto& [lyric, vowel] : vowels) EXPECT_EQ(bank.vowel_of(lyric), vowel) << lyric;
  const std::pair<std::string_view, maybe_text> replacements[] = {{"dang ", "dao "},
                                                                  {"dang", std::nullopt},
                                                                  {"novalue", std::nullopt},
                                                                  {"", std::nullopt},
                                                                  {"plain", std::nullopt}};
  for (const auto& [lyric, sung] : replacements) {
    EXPECT_EQ(bank.replacement_of(lyric), sung) << lyric;
  }
  EXPECT_EQ(bank.end_pattern(), maybe_text(" %v% R "));
}

TEST(Voicebank, GivesNothingBeforeAnythingIsRead) {
  // The bank is const, so these lookups must work without changing it.
  const voicebank bank;
  EXPECT_EQ(bank.vowel_of("a"), std::nullopt);
  EXPECT_EQ(bank.vowel_named("a"), std::nullopt);
  EXPECT_EQ(bank.replacement_of("a"), std::nullopt);
  EXPECT_EQ(bank.end_pattern(), std::nullopt);
  EXPECT_FALSE(bank.has_alias("a"));
  EXPECT_FALSE(bank.has_alias(""));
  EXPECT_EQ(bank.affix_of_pitch(60), std::nullopt);
}

TEST(Voicebank, FillsEveryVowelMarkOfTheEndPattern) {
  // Marks are replaced from left to right and do not overlap. In "%v%v%" the first mark uses up
  // the middle percent sign, so "o" gives "ov%"; in "x%v%%v%y" both marks are whole and "i" gives
  // "xiiy".
  const std::string_view examples[][3] = {
      {"%v% R", "a", "a R"}, {"%v%_%v%", "ou", "ou_ou"}, {"R", "a", "R"},
      {"%v", "a", "%v"},     {"%v%v%", "o", "ov%"},      {"", "a", ""},
      {"%v%", "", ""},       {"x%v%%v%y", "i", "xiiy"},
  };
  for (const auto& [pattern, vowel, alias] : examples) {
    EXPECT_EQ(release_alias(pattern, vowel), alias) << pattern << " with " << vowel;
  }
}

TEST(Voicebank, TakesTheAliasOrTheFileNameOfEachOtoLine) {
  voicebank bank;
  // The alias runs from the first equals sign to the next comma or the line end, so "e.wav=e=f,0"
  // gives "e=f". If it is empty, the file name is used without its folders and its last extension:
  // "x.y.wav" gives "x.y". Byte 0x5C is itself a backslash, so the cut has to be at the last one
  // to leave "ma".
  bank.add_oto(
      "\xEF\xBB\xBF"
      "a.wav=a,0,100,-200,50,30\r\n"
      "ka.wav=- ka,10,120,-250,60,40\r\n"
      "sub/ni hao.wav=,0,100,-200,50,30\n"
      "sub\\deep\\ta.wav=,0,100,-200,50,30\n"
      "x.y.wav=,0\n"
      "noext=,0\n"
      "\x83\x5C\\ma.wav=,0\n"
      "\xe5\xb0\x8f/zi.wav=\n"
      "a line without an equals sign\n"
      "=,0\n"
      ".wav=,0\n"
      "b.wav=b\n"
      "c.wav=c c,0\n"
      "d.wav= d ,0\n"
      "e.wav=e=f,0\r\n");
  const std::string_view aliases[] = {"a",  "- ka", "ni hao", "ta",  "x.y", "noext",
                                      "ma", "zi",   "b",      "c c", " d ", "e=f"};
  for (const std::string_view alias : aliases) EXPECT_TRUE(bank.has_alias(alias)) << alias;
  // A file name is not an alias when the line has one of its own, so "ka" is missing beside "-
  // ka". The empty string is missing too, although "=,0" and ".wav=,0" leave an empty name.
  const std::string_view not_aliases[] = {"",
                                          "a.wav",
                                          "ka",
                                          "sub/ni hao",
                                          "ni hao.wav",
                                          "deep\\ta",
                                          "x",
                                          "\x83\x5C\\ma",
                                          "d",
                                          "e",
                                          "e=f\r",
                                          ".wav",
                                          "a line without an equals sign"};
  for (const std::string_view alias : not_aliases) EXPECT_FALSE(bank.has_alias(alias)) << alias;
}

TEST(Voicebank, TakesTheAliasesOfEveryOtoAdded) {
  voicebank bank;
  bank.add_oto("a.wav=a,0\nb.wav=b,0\na2.wav=a,0\n");
  bank.add_oto("C4/a.wav=a,0\nC4/c.wav=,0\n");
  for (const std::string_view alias : {"a", "b", "c"}) EXPECT_TRUE(bank.has_alias(alias)) << alias;
  for (const std::string_view alias : {"a2", "C4/c", "- a"}) {
    EXPECT_FALSE(bank.has_alias(alias)) << alias;
  }

  // A large bank's aliases, added to those already there.
  std::string many;
  // The numbers run from 0 to 29999, which makes "- f30000" the first name that must be missing.
  for (int i = 0; i < 30000; ++i) {
    const std::string number = std::to_string(i);
    many.append("f").append(number).append(".wav=- f").append(number).append(",0\n");
  }
  bank.add_oto(many);
  for (const int i : {0, 1, 9999, 29999}) {
    EXPECT_TRUE(bank.has_alias("- f" + std::to_string(i))) << i;
  }
  EXPECT_FALSE(bank.has_alias("- f30000"));
}

TEST(Voicebank, FindsAnAliasBetweenThePrefixAndSuffixOfAPrefixMapLine) {
  voicebank bank;
  bank.add_oto("1.wav=a_C4,0\n2.wav=*b_G3,0\n3.wav=*d,0\n4.wav=c,0\n5.wav=qe,0\n6.wav=f_C5 ,0\n");
  std::string map = "\xEF\xBB\xBF";
  // These 84 lines give each note an empty pair first. The later "C4" line must still lend its
  // suffix to alias lookups.
  for (int octave = 1; octave <= 7; ++octave) {
    for (const char* note : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}) {
      map += note + std::to_string(octave) + "\t\t\r\n";
    }
  }
  map +=
      "C4\t\t_C4\r\n"
      "G3\t*\t_G3\n"
      "D4\t*\t\n"
      "C5\t\t_C5 \n"
      "F4\tq\n"
      "A4 x _Q\n"
      "C4\t\t_C4\n";
  bank.read_prefix_map(map);
  // A prefix and suffix work as a pair: "b" is found as "*b_G3", but "*b" is not, because no line
  // has that suffix without the prefix. "e" fails although "qe" exists, since the "F4" line has
  // just one tab. "f" is found through a suffix that keeps its trailing space.
  const std::pair<std::string_view, bool> lookups[] = {
      {"a", true},    {"a_C4", true}, {"b", true}, {"b_G3", true},  {"*b", false}, {"d", true},
      {"*d", true},   {"c", true},    {"f", true}, {"f_C5", false}, {"e", false},  {"qe", true},
      {"a_C", false}, {"_C4", false}, {"", false}, {"*", false},    {"x", false},
  };
  for (const auto& [alias, found] : lookups) EXPECT_EQ(bank.has_alias(alias), found) << alias;
}

TEST(Voicebank, ReadsOtoAndPrefixMapWithCrLineEnds) {
  for (const std::string_view end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(name_of_end(end));
    voicebank bank;
    bank.add_oto(
        file_text({"a.wav=a_C4,0,100", "i.wav=- i,0", "", "u.wav=*u,0"}, end, "\xEF\xBB\xBF"));
    bank.read_prefix_map(file_text({"C4\t\t_C4", "D4\t*\t"}, end));
    for (const std::string_view alias : {"a_C4", "a", "- i", "u", "*u"}) {
      EXPECT_TRUE(bank.has_alias(alias)) << alias;
    }
    // "a_C4\r" would be found if the CR stayed on the line, and "_C4" and "*" are affixes with no
    // alias between them.
    for (const std::string_view alias : {"a_C4\r", "_C4", "*", "i", ""}) {
      EXPECT_FALSE(bank.has_alias(alias)) << alias;
    }
    EXPECT_EQ(bank.affix_of_pitch(60), (pitch_affix{"", "_C4"}));
    EXPECT_EQ(bank.affix_of_pitch(62), (pitch_affix{"*", ""}));
  }
}

TEST(Voicebank, GivesEachPitchThePrefixAndSuffixOfItsFirstLine) {
  voicebank bank;
  bank.read_prefix_map(
      "\xEF\xBB\xBF"
      "B7\t\t_B7\r\n"
      "C4\t\t_C4\r\n"
      "C#4\tx\t_Cs4\r\n"
      "A#3\t*\t\r\n"
      "C1\t\t\r\n"
      "C4\t\t_again\r\n"
      "G9\t\t_G9\r\n"
      "C0\t\t_C0\r\n"
      "E#4\t\t_wrong\r\n"
      "B#4\t\t_wrong\r\n"
      "Db4\t\t_wrong\r\n"
      "c4\t\t_wrong\r\n"
      "C4 \t\t_wrong\r\n"
      "C10\t\t_wrong\r\n"
      "D\t\t_wrong\r\n"
      "D4\t_one tab\r\n"
      "E4\tpre\tsuf\tmore\r\n");
  using maybe_affix = std::optional<pitch_affix>;
  // A pitch is 12 times the octave plus one, plus the semitone: "A#3" is 12 * 4 + 10 = 58 and "G9"
  // is 127. An empty pair, as for 24, differs from no pair. "D4" with one tab leaves 62 without an
  // affix, and a suffix runs to the line end, further tabs included.
  const std::pair<std::optional<int>, maybe_affix> pitches[] = {
      {107, pitch_affix{"", "_B7"}},
      {60, pitch_affix{"", "_C4"}},
      {61, pitch_affix{"x", "_Cs4"}},
      {58, pitch_affix{"*", ""}},
      {24, pitch_affix{"", ""}},
      {127, pitch_affix{"", "_G9"}},
      {12, pitch_affix{"", "_C0"}},
      {64, pitch_affix{"pre", "suf\tmore"}},
      {62, std::nullopt},
      {65, std::nullopt},
      {72, std::nullopt},
      {59, std::nullopt},
      {0, std::nullopt},
      {128, std::nullopt},
      {-1, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [note_num, affix] : pitches) {
    // The -1000 in the message stands for a missing pitch, a number that no case uses.
    EXPECT_EQ(bank.affix_of_pitch(note_num), affix) << (note_num ? *note_num : -1000);
  }
  // Every line with two tabs gives its pair to the aliases, whatever its note.
  bank.add_oto("a.wav=a_wrong,0\nb.wav=b_again,0\n");
  EXPECT_TRUE(bank.has_alias("a"));
  EXPECT_TRUE(bank.has_alias("b"));
}

TEST(Voicebank, ReadsALargePrefixMap) {
  // Every line a pair of its own, beside the 84 pitches of UTAU's map.
  std::string map;
  for (int i = 0; i < 100000; ++i) map.append("C4\tp").append(std::to_string(i)).append("\t_s\r\n");
  map.append("D4\t\t_D4\r\n");
  voicebank bank;
  bank.read_prefix_map(map);
  // The alias for "a" needs the last of the 100000 pairs, "p99999" with "_s", while pitch 60 must
  // keep the first, "p0".
  bank.add_oto("a.wav=p99999a_s,0\nb.wav=b_D4,0\n");
  EXPECT_TRUE(bank.has_alias("a"));
  EXPECT_TRUE(bank.has_alias("b"));
  EXPECT_FALSE(bank.has_alias("c"));
  EXPECT_EQ(bank.affix_of_pitch(60), (pitch_affix{"p0", "_s"}));
  EXPECT_EQ(bank.affix_of_pitch(62), (pitch_affix{"", "_D4"}));
}

}  // namespace
}  // namespace kalvetta
