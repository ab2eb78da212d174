/*
 * Checks how the plugin's settings text is parsed into a ratio, a voicebank folder and a choice
 * for lyrics. Lines are KEY=VALUE with the case of the key and the blanks around both parts
 * ignored. The last ratio line decides: it either sets ratio or is handed back in bad_ratio_line,
 * so that a message can quote it.
 */
#include "app/plugin/plugin_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kalvetta {
namespace {

TEST(PluginSettings, FindsTheRatio) {
  const std::pair<std::string, double> accepted[] = {
      {"ratio=0.8", 0.8},
      {"ratio=0.8\r\n", 0.8},
      {"\xEF\xBB\xBFratio=1.5\n", 1.5},
      {"  Ratio = 2 \t\r\n", 2},
      {"RATIO=-1e-2", -0.01},
      {"ratio=.5", 0.5},
      {"ratio=+3.", 3},
      {"ratio=2E+1", 20},
      {"[kalvetta]\n; ratio=9\n# ratio=9\nother=1\nratio=0.5\n", 0.5},
      {"ratio=abc\nratio=0.7\n", 0.7},
      {"ratio=0.8\r", 0.8},
      {"; kalvetta-plugin\rratio=abc\rRatio = 0.6 \r", 0.6},
      {"ratio=0.9\r\r\n", 0.9},
  };
  for (const auto& [text, ratio] : accepted) {
    const plugin_settings settings = parse_plugin_settings(text);
    ASSERT_TRUE(settings.ratio.has_value()) << text;
    EXPECT_EQ(*settings.ratio, ratio) << text;
    // A good line also clears an earlier bad one, as "ratio=abc" followed by "ratio=0.7" shows.
    EXPECT_EQ(settings.bad_ratio_line, "") << text;
  }
  // The text is kept as typed apart from the blanks, so "0.80" does not turn into "0.8".
  EXPECT_EQ(parse_plugin_settings("ratio = 0.80 \r\n").ratio_text, "0.80");
}

// The second text is the line reported as bad, empty when no line sets a ratio. The whole value
// must be a number here, whereas parse_ratio accepts "0.8 dB" and "1e" by ignoring the rest. In
// "ratio\r=0.8\r" the CR ends the line, which parts the key from its value.
TEST(PluginSettings, RejectsWhatIsNoRatio) {
  const std::pair<std::string, std::string> rejected[] = {
      {"", ""},
      {"; ratio=0.8\n", ""},
      {"ratios=0.8\n", ""},
      {"rate=0.8\n", ""},
      {"ratio 0.8\n", ""},
      {"ratio=0,8\n", "ratio=0,8"},
      {"ratio=0.8 dB\r\n", "ratio=0.8 dB"},
      {"ratio=\n", "ratio="},
      {"ratio=inf\n", "ratio=inf"},
      {"ratio=1e999\n", "ratio=1e999"},
      {"ratio=0.7\nratio=x\n", "ratio=x"},
      {"ratio=0.8.5\n", "ratio=0.8.5"},
      {"ratio=1-2\n", "ratio=1-2"},
      {"ratio=0.5e\n", "ratio=0.5e"},
      {"ratio=0.8e+\n", "ratio=0.8e+"},
      {"ratio=.\n", "ratio=."},
      {"ratio=--1\n", "ratio=--1"},
      {"ratio\r=0.8\r", ""},
      {"ratio=0.7\rratio=0.8 dB\r", "ratio=0.8 dB"},
  };
  for (const auto& [text, bad] : rejected) {
    const plugin_settings settings = parse_plugin_settings(text);
    EXPECT_FALSE(settings.ratio.has_value()) << text;
    EXPECT_EQ(settings.bad_ratio_line, bad) << text;
  }
}

// The flag describes the deciding line only, so a later "ratio=x" or "ratio=0.5" turns it off
// again. ",8" has no digit before the comma and does not count.
TEST(PluginSettings, TellsADecimalCommaFromOtherBadRatios) {
  const std::pair<std::string, bool> texts[] = {
      {"ratio=0,8\n", true}, {" Ratio = 1,5 \r\n", true},     {"ratio=0.8 dB\n", false},
      {"ratio=,8\n", false}, {"ratio=0,8\nratio=x\n", false}, {"ratio=0,8\nratio=0.5\n", false},
  };
  for (const auto& [text, comma] : texts) {
    EXPECT_EQ(parse_plugin_settings(text).bad_ratio_has_comma, comma) << text;
  }
}

// The last line has no line end and must be read all the same. Backslashes in the path are kept,
// and "Strict" matches in spite of its capital.
TEST(PluginSettings, ReadsEveryLineEnd) {
  for (const std::string_view end : {"\n", "\r\n", "\r"}) {
    const std::string text = "\xEF\xBB\xBF[kalvetta]" + std::string(end) +
                             "voicebank = C:\\UTAU\\voice\\a" + std::string(end) + "lyrics=Strict" +
                             std::string(end) + "ratio=0.5";
    const plugin_settings settings = parse_plugin_settings(text);
    EXPECT_EQ(settings.voicebank, std::optional<std::string>("C:\\UTAU\\voice\\a")) << text;
    EXPECT_TRUE(settings.strict_lyrics) << text;
    EXPECT_EQ(settings.ratio, std::optional<double>(0.5)) << text;
  }
}

}  // namespace
}  // namespace kalvetta
