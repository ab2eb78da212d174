// Reading runs of Hanzi by words: the split into dictionary words, ties
// between readings, the context of a few polyphones, and traditional
// characters, in every encoding.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lyric/reading/pinyin_dictionary.h"

namespace kalvetta {
namespace {

// Cuts the text into one view per character, two bytes each in GBK and Big5. The views point into
// the text, which must outlive them. The text must consist of whole characters, and
// utf8_hanzi_length must return more than 0 for each, or the loop would not end.
std::vector<std::string_view> characters(std::string_view text, hanzi_encoding encoding) {
  std::vector<std::string_view> chars;
  while (!text.empty()) {
    const std::size_t length = encoding == hanzi_encoding::utf8 ? utf8_hanzi_length(text) : 2;
    chars.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return chars;
}

// Passes the whole run in one call, because a character's reading can depend on its neighbours,
// then joins the readings with single spaces. A character without a reading becomes "?", so it
// shows up in the comparison instead of silently shortening the result.
std::string read_text(std::string_view text, hanzi_encoding encoding, bool traditional) {
  std::string out;
  for (const auto& r : read_hanzi_run(characters(text, encoding), encoding, traditional)) {
    if (!out.empty()) out += ' ';
    out += r ? std::string(*r) : "?";
  }
  return out;
}

// One text in simplified UTF-8 and GBK, and in traditional UTF-8 and Big5 (as
// OpenCC's s2tw and Python's cp950 codec write it), with its readings.
struct text_case {
  const char* utf8;
  // The GBK and Big5 forms are written as byte escapes because the source holds its readable text
  // in UTF-8.
  const char* gbk;
  const char* traditional;
  const char* big5;
  // One syllable per character, without tone marks and with single spaces between them, exactly as
  // read_text builds it. All four forms of the text must give this same string.
  const char* readings;
};

TEST(HanziWords, EveryTextReadsAsACarefulReaderReadsIt) {
  // Many rows come in groups that share a character and differ in its neighbours. 地 is "de" after
  // 轻轻 but "di" in 土地 and 满地; 还 is "huan" before 给, 你 and 书 but "hai" in 还有 and 还是; 得 is "de" in
  // 觉得 but "dei" in 我得走了. A change made for one row can therefore upset its relatives.
  const text_case cases[] = {
      {"外面的世界", "\xcd\xe2\xc3\xe6\xb5\xc4\xca\xc0\xbd\xe7", "外面的世界",
       "\xa5\x7e\xad\xb1\xaa\xba\xa5\x40\xac\xc9", "wai mian de shi jie"},
      {"我觉得有点冷", "\xce\xd2\xbe\xf5\xb5\xc3\xd3\xd0\xb5\xe3\xc0\xe4", "我覺得有點冷",
       "\xa7\xda\xc4\xb1\xb1\x6f\xa6\xb3\xc2\x49\xa7\x4e", "wo jue de you dian leng"},
      {"为了得到你", "\xce\xaa\xc1\xcb\xb5\xc3\xb5\xbd\xc4\xe3", "為了得到你",
       "\xac\xb0\xa4\x46\xb1\x6f\xa8\xec\xa7\x41", "wei le de dao ni"},
      {"为了解释", "\xce\xaa\xc1\xcb\xbd\xe2\xca\xcd", "為了解釋",
       "\xac\xb0\xa4\x46\xb8\xd1\xc4\xc0", "wei le jie shi"},
      {"现在行动", "\xcf\xd6\xd4\xda\xd0\xd0\xb6\xaf", "現在行動",
       "\xb2\x7b\xa6\x62\xa6\xe6\xb0\xca", "xian zai xing dong"},
      {"目前传来", "\xc4\xbf\xc7\xb0\xb4\xab\xc0\xb4", "目前傳來",
       "\xa5\xd8\xab\x65\xb6\xc7\xa8\xd3", "mu qian chuan lai"},
      {"北京都很好", "\xb1\xb1\xbe\xa9\xb6\xbc\xba\xdc\xba\xc3", "北京都很好",
       "\xa5\x5f\xa8\xca\xb3\xa3\xab\xdc\xa6\x6e", "bei jing dou hen hao"},
      {"我的士兵", "\xce\xd2\xb5\xc4\xca\xbf\xb1\xf8", "我的士兵",
       "\xa7\xda\xaa\xba\xa4\x68\xa7\x4c", "wo de shi bing"},
      {"里面的", "\xc0\xef\xc3\xe6\xb5\xc4", "裡面的", "\xb8\xcc\xad\xb1\xaa\xba", "li mian de"},
      {"前面的", "\xc7\xb0\xc3\xe6\xb5\xc4", "前面的", "\xab\x65\xad\xb1\xaa\xba", "qian mian de"},
      {"轻轻地", "\xc7\xe1\xc7\xe1\xb5\xd8", "輕輕地", "\xbb\xb4\xbb\xb4\xa6\x61", "qing qing de"},
      {"慢慢地看", "\xc2\xfd\xc2\xfd\xb5\xd8\xbf\xb4", "慢慢地看",
       "\xba\x43\xba\x43\xa6\x61\xac\xdd", "man man de kan"},
      {"勇敢地", "\xd3\xc2\xb8\xd2\xb5\xd8", "勇敢地", "\xab\x69\xb4\xb1\xa6\x61", "yong gan de"},
      {"不停地", "\xb2\xbb\xcd\xa3\xb5\xd8", "不停地", "\xa4\xa3\xb0\xb1\xa6\x61", "bu ting de"},
      {"土地", "\xcd\xc1\xb5\xd8", "土地", "\xa4\x67\xa6\x61", "tu di"},
      {"满地", "\xc2\xfa\xb5\xd8", "滿地", "\xba\xa1\xa6\x61", "man di"},
      {"的地方", "\xb5\xc4\xb5\xd8\xb7\xbd", "的地方", "\xaa\xba\xa6\x61\xa4\xe8", "de di fang"},
      {"我得走了", "\xce\xd2\xb5\xc3\xd7\xdf\xc1\xcb", "我得走了",
       "\xa7\xda\xb1\x6f\xa8\xab\xa4\x46", "wo dei zou le"},
      {"你得相信", "\xc4\xe3\xb5\xc3\xcf\xe0\xd0\xc5", "你得相信",
       "\xa7\x41\xb1\x6f\xac\xdb\xab\x48", "ni dei xiang xin"},
      {"还给我", "\xbb\xb9\xb8\xf8\xce\xd2", "還給我", "\xc1\xd9\xb5\xb9\xa7\xda", "huan gei wo"},
      {"还你一片蓝天", "\xbb\xb9\xc4\xe3\xd2\xbb\xc6\xac\xc0\xb6\xcc\xec", "還你一片藍天",
       "\xc1\xd9\xa7\x41\xa4\x40\xa4\xf9\xc2\xc5\xa4\xd1", "huan ni yi pian lan tian"},
      {"还书", "\xbb\xb9\xca\xe9", "還書", "\xc1\xd9\xae\xd1", "huan shu"},
      {"还有", "\xbb\xb9\xd3\xd0", "還有", "\xc1\xd9\xa6\xb3", "hai you"},
      {"还是", "\xbb\xb9\xca\xc7", "還是", "\xc1\xd9\xac\x4f", "hai shi"},
      {"还在", "\xbb\xb9\xd4\xda", "還在", "\xc1\xd9\xa6\x62", "hai zai"},
      {"还乡", "\xbb\xb9\xcf\xe7", "還鄉", "\xc1\xd9\xb6\x6d", "huan xiang"},
      {"防弹", "\xb7\xc0\xb5\xaf", "防彈", "\xa8\xbe\xbc\x75", "fang dan"},
      {"不得了", "\xb2\xbb\xb5\xc3\xc1\xcb", "不得了", "\xa4\xa3\xb1\x6f\xa4\x46", "bu de liao"},
      {"多重", "\xb6\xe0\xd6\xd8", "多重", "\xa6\x68\xad\xab", "duo chong"},
      {"着陆", "\xd7\xc5\xc2\xbd", "著陸", "\xb5\xdb\xb3\xb0", "zhuo lu"},
      {"暖和", "\xc5\xaf\xba\xcd", "暖和", "\xb7\x78\xa9\x4d", "nuan huo"},
      {"尾", "\xce\xb2", "尾", "\xa7\xc0", "wei"},
      {"综", "\xd7\xdb", "綜", "\xba\xee", "zong"},
      {"碌", "\xc2\xb5", "碌", "\xb8\x4c", "lu"},
      {"绰", "\xb4\xc2", "綽", "\xba\xef", "chuo"},
      {"俞", "\xd3\xe1", "俞", "\xab\x5c", "yu"},
      {"嗯", "\xe0\xc5", "嗯", "\xb6\xe2", "en"},
      {"银行", "\xd2\xf8\xd0\xd0", "銀行", "\xbb\xc8\xa6\xe6", "yin hang"},
      {"音乐", "\xd2\xf4\xc0\xd6", "音樂", "\xad\xb5\xbc\xd6", "yin yue"},
      {"重来", "\xd6\xd8\xc0\xb4", "重來", "\xad\xab\xa8\xd3", "chong lai"},
      {"看着你", "\xbf\xb4\xd7\xc5\xc4\xe3", "看著你", "\xac\xdd\xb5\xdb\xa7\x41", "kan zhe ni"},
      {"著名", "\xd6\xf8\xc3\xfb", "著名", "\xb5\xdb\xa6\x57", "zhu ming"},
      {"干净", "\xb8\xc9\xbe\xbb", "乾淨", "\xb0\xae\xb2\x62", "gan jing"},
      {"秋天的落叶飘满地", "\xc7\xef\xcc\xec\xb5\xc4\xc2\xe4\xd2\xb6\xc6\xae\xc2\xfa\xb5\xd8",
       "秋天的落葉飄滿地", "\xac\xee\xa4\xd1\xaa\xba\xb8\xa8\xb8\xad\xc4\xc6\xba\xa1\xa6\x61",
       "qiu tian de luo ye piao man di"},
      {"长大", "\xb3\xa4\xb4\xf3", "長大", "\xaa\xf8\xa4\x6a", "zhang da"},
  };
  // Each row is checked four times, and a mismatch in one form does not stop the others, which
  // helps to tell a wrong reading from a wrong conversion. The messages for GBK and Big5 print the
  // UTF-8 text, since the raw bytes would not be legible there.
  for (const text_case& c : cases) {
    EXPECT_EQ(read_text(c.utf8, hanzi_encoding::utf8, false), c.readings) << c.utf8;
    EXPECT_EQ(read_text(c.gbk, hanzi_encoding::gbk, false), c.readings) << c.utf8 << " in GBK";
    EXPECT_EQ(read_text(c.traditional, hanzi_encoding::utf8, true), c.readings) << c.traditional;
    EXPECT_EQ(read_text(c.big5, hanzi_encoding::big5, true), c.readings)
        << c.traditional << " in Big5";
  }
}

TEST(HanziWords, SimplifiedTextKeepsWhatOnlyTraditionalTextConverts) {
  struct script_case {
    const char* text;
    bool traditional;
    const char* readings;
  };
  // 看著你 appears twice with identical bytes, so the flag alone turns "zhe" into "zhu". 銀行 and 們 are
  // read correctly without the flag, so a traditional character does not depend on it.
  const script_case cases[] = {
      // tw2s makes 幺 of 么 and 着 of 著, which simplified text means as they are.
      {"什么", false, "shen me"},
      {"显著", false, "xian zhu"},
      // A character only traditional text writes is read as its simplified
      // form anywhere, alone or in a word.
      {"銀行", false, "yin hang"},
      {"們", false, "men"},
      // In traditional text, 著 before a verb's object is 着.
      {"看著你", true, "kan zhe ni"},
      {"看著你", false, "kan zhu ni"},
  };
  for (const script_case& c : cases) {
    EXPECT_EQ(read_text(c.text, hanzi_encoding::utf8, c.traditional), c.readings)
        << c.text << (c.traditional ? " as traditional" : "");
  }
}

TEST(HanziWords, TellsWhichScriptAloneWritesACharacter) {
  // 銀 and 银 are each asked for in two encodings, and the answer must follow the character, not its
  // bytes.
  EXPECT_EQ(script_of("銀", hanzi_encoding::utf8), hanzi_script::traditional);
  EXPECT_EQ(script_of("\xbb\xc8", hanzi_encoding::big5), hanzi_script::traditional);  // 銀
  EXPECT_EQ(script_of("银", hanzi_encoding::utf8), hanzi_script::simplified);
  EXPECT_EQ(script_of("\xd2\xf8", hanzi_encoding::gbk), hanzi_script::simplified);  // 银
  EXPECT_EQ(script_of("行", hanzi_encoding::utf8), hanzi_script::either);
  // A Latin letter gives the same answer as a Hanzi shared by both scripts, so "either" does not
  // prove that the text is a Hanzi at all.
  EXPECT_EQ(script_of("a", hanzi_encoding::utf8), hanzi_script::either);
}

TEST(HanziWords, RecognisesOneBig5DoubleByteCharacter) {
  struct big5_case {
    const char* text;
    bool one;
    const char* shown;  // nullptr for no Hanzi
  };
  // The false cases sit at the edges of the valid ranges: trail bytes 0x7f and 0xa0 bound the gap
  // between 0x7e and 0xa1, 0xff lies past the last trail byte, and 0x80 lies below the first lead
  // byte. A lone lead byte and a full character followed by an extra byte are refused as well.
  const big5_case cases[] = {
      {"\xbb\xc8", true, "銀"},     {"\xa4\x40", true, "一"},     {"\xf9\xd5", true, "龘"},
      {"\xa1\x40", true, nullptr},  // the ideographic space
      {"\xa4\x7f", false, nullptr}, {"\xa4\xa0", false, nullptr}, {"\xa4\xff", false, nullptr},
      {"\x80\x40", false, nullptr}, {"\xa4", false, nullptr},     {"\xa4\x40\xa4", false, nullptr},
  };
  for (const big5_case& c : cases) {
    EXPECT_EQ(is_big5_double_byte(c.text), c.one) << '"' << c.text << '"';
    // For Big5 the expected answer is the same as that of the byte check, so even the ideographic
    // space counts as one here. Only hanzi_as_utf8 tells it apart from a Hanzi, by returning
    // nothing.
    EXPECT_EQ(is_one_hanzi(c.text, hanzi_encoding::big5), c.one) << '"' << c.text << '"';
    const std::optional<std::string> shown = hanzi_as_utf8(c.text, hanzi_encoding::big5);
    // The missing form needs its own branch: comparing the optional string with a null pointer
    // would read through that pointer as C text.
    if (c.shown == nullptr) {
      EXPECT_FALSE(shown.has_value()) << '"' << c.text << "\" -> " << shown.value_or("");
    } else {
      EXPECT_EQ(shown, c.shown) << '"' << c.text << '"';
    }
  }
}

TEST(HanziWords, EveryBig5HanziReadsAsItsUtf8Form) {
  // Counts codes, not different characters. With 十 and 卅 reached by two codes each, the 13072
  // codes stand for 13070 distinct Hanzi.
  std::size_t hanzi = 0;
  for (unsigned lead = 0x81; lead <= 0xfe; ++lead) {
    // Runs straight through the gap from 0x7f to 0xa0 on purpose. If a code in there converted to
    // a Hanzi, the check of its byte form below would fail.
    for (unsigned trail = 0x40; trail <= 0xfe; ++trail) {
      const std::string big5{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::string> utf8 = hanzi_as_utf8(big5, hanzi_encoding::big5);
      // Skips codes for symbols and unassigned codes alike. A conversion that wrongly returned
      // nothing would also be skipped here, and only the total at the end would reveal it.
      if (!utf8) continue;
      EXPECT_TRUE(is_big5_double_byte(big5)) << lead << ' ' << trail;
      EXPECT_TRUE(is_one_hanzi(*utf8, hanzi_encoding::utf8)) << lead << ' ' << trail;
      // Compares the readings obtained through the two encodings with each other, not with a fixed
      // list, so this holds the two paths together without saying which reading is right.
      EXPECT_EQ(hanzi_reading(*utf8, hanzi_encoding::utf8),
                hanzi_reading(big5, hanzi_encoding::big5))
          << *utf8;
      ++hanzi;
    }
  }
  // The codes that Python's cp950 codec decodes to a Hanzi (two pairs of
  // them to 十 and 卅).
  EXPECT_EQ(hanzi, 13072u);
}

}  // namespace
}  // namespace kalvetta
