/*
 * Pins down which song names are accepted and what their outputs are called, when a console window
 * waits before closing, how a temporary file is named and how a ratio is read. Tables pair each
 * input with its expected result. The prompts run on string streams in place of the console, so a
 * test can check both the words written and the input left unread. parse_ratio judges one entry,
 * while read_ratio goes on through the lines until one is acceptable or the input ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "app/common/console.h"
#include "app/common/console_pause.h"
#include "app/common/temporary_output.h"
#include "app/kalvetta/output_name.h"

namespace kalvetta {
namespace {

// The match is byte for byte and only at the very end, so a trailing blank or a capital letter
// fails. A bare ".ust" passes, and names shorter than the ending must fail without being read past
// their start.
TEST(OutputName, AcceptsOnlyALowerCaseUstEnding) {
  for (const char* name : {".ust", "a.ust", "demo.ust", "demo_VCV.ust", "C:\\songs\\demo.ust",
                           "dir/x.y.ust", "\xe5\xb0\x8f\xe6\x98\x9f\xe6\x98\x9f.ust"}) {
    EXPECT_TRUE(is_ust_name(name)) << name;
  }
  for (const char* name : {"", "ust", "st", "demo.UST", "demo.Ust", "demo.ust ", "demo.txt",
                           "demo.ust.bak", "demoust", "a.us"}) {
    EXPECT_FALSE(is_ust_name(name)) << name;
  }
}

// "_VCV" goes in before the last four bytes, so the folder and inner dots survive: "a.b.ust" gives
// "a.b_VCV.ust". A name that already ends in "_VCV.ust" gets a second mark.
TEST(OutputName, ReplacesTheEndingBesideTheInput) {
  const std::pair<const char*, const char*> examples[] = {
      {"demo.ust", "demo_VCV.ust"},
      {"C:\\songs\\demo.ust", "C:\\songs\\demo_VCV.ust"},
      {"/home/u/songs/a.b.ust", "/home/u/songs/a.b_VCV.ust"},
      {".ust", "_VCV.ust"},
      {"demo_VCV.ust", "demo_VCV_VCV.ust"},
  };
  for (const auto& [input, output] : examples) {
    EXPECT_EQ(make_output_name(input), output) << input;
  }
}

// The rule in the table is own_console and input_is_console and (reported or converted_none).
// Waiting without a console to read from would be pointless, and a silent success may let the
// window close.
TEST(ConsolePause, OnlyAWindowOfItsOwnWithSomethingToReadWaits) {
  struct row {
    bool own_console, input_is_console, reported, converted_none, pauses;
  };
  const row table[] = {
      // Files dropped onto the exe or a double-click: a window of its own.
      {true, true, false, false, false},  // all converted without a word
      {true, true, true, false, true},    // an error or a notice
      {true, true, false, true, true},    // nothing converted
      {true, true, true, true, true},
      // The ratio piped into a window of its own: nothing can answer.
      {true, false, true, true, false},
      // Started from cmd.exe, PowerShell or a script: the window stays anyway.
      {false, true, true, true, false},
      {false, true, false, false, false},
      {false, false, true, true, false},
  };
  for (const row& r : table) {
    EXPECT_EQ(should_pause({.own_console = r.own_console,
                            .input_is_console = r.input_is_console,
                            .reported = r.reported,
                            .converted_none = r.converted_none}),
              r.pauses)
        << r.own_console << r.input_is_console << r.reported << r.converted_none;
  }
}

TEST(ConsolePause, AsksOnceAndReadsOneLine) {
  std::istringstream in("\nrest\n");
  std::ostringstream out;
  wait_for_enter(in, out);
  EXPECT_EQ(out.str(), "Press Enter to close this window.\n");
  // The first line of the input is empty and answers the prompt; what follows must stay in the
  // stream.
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "rest");
}

// The number is written as eight hexadecimal digits, 00abcdef, which makes the long form 10 + 8 +
// 4 = 22 bytes. Below that the short prefix takes over, and digits are then cut from the right: 12
// bytes leave 12 - 3 - 4 = 5 digits, "00abc". One digit is always kept, so a target of 3 bytes
// still gets a name of 8.
TEST(TemporaryName, NeverLongerThanTheTargetsNameWhereThatIsPossible) {
  const std::pair<std::size_t, const char*> names[] = {
      {255, ".kalvetta-00abcdef.tmp"},
      {22, ".kalvetta-00abcdef.tmp"},
      {21, ".kv00abcdef.tmp"},
      {12, ".kv00abc.tmp"},
      {8, ".kv0.tmp"},
      {3, ".kv0.tmp"},
  };
  for (const auto& [length, name] : names) {
    EXPECT_EQ(temporary_name(length, 0xabcdef), name) << length;
  }
}

// The longest leading number counts: "1e" has no exponent digits and gives 1, "0x10" stops at the
// x and gives 0.
TEST(Ratio, ParsesADecimalNumberAndIgnoresTheRest) {
  const std::pair<const char*, double> accepted[] = {
      {"0.8", 0.8},
      {"  0.8", 0.8},
      {"\t0.8\r", 0.8},
      {"80", 80.0},
      {"+1.5", 1.5},
      {"-0.5", -0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e-1", 0.1},
      {"2E+1", 20.0},
      {"0.8 please", 0.8},
      {"0.8abc", 0.8},
      {"0,8", 0.0},
      {"1e", 1.0},
      {"0", 0.0},
      {"0x10", 0.0},
      // Too small for a double: the nearest one, a subnormal or zero.
      {"1e-310", 1e-310},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0.00001e-99999999999999999999", 0.0},
  };
  for (const auto& [entry, value] : accepted) {
    const auto ratio = parse_ratio(entry);
    ASSERT_TRUE(ratio.has_value()) << entry;
    EXPECT_EQ(*ratio, value) << entry;
    // -0.0 compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(*ratio), std::signbit(value)) << entry;
  }
  // These have no digits where the number should start, spell infinity or NaN, or overflow a
  // double, as 0.1e310 = 1e309 does. Overflow is refused although underflow is accepted.
  for (const char* entry :
       {"", " ", "abc", ".", "-", "+", "--1", "+-1", "- 1", "inf", "nan", "infinity", "-inf",
        "1e999", ",8", "e5", "-1e400", "0.1e310", "1000e99999999999999999999"}) {
    EXPECT_FALSE(parse_ratio(entry).has_value()) << entry;
  }
}

// Blank lines are passed over without a word; "abc" and "nan" each bring the prompt, hence two of
// them.
TEST(Ratio, AsksAgainUntilANumberComes) {
  std::istringstream in("\n   \nabc\nnan\n0.7 ok\n0.9\n");
  std::ostringstream out;
  EXPECT_EQ(read_ratio(in, out), 0.7);
  EXPECT_EQ(out.str(),
            "Please enter a number, such as 0.8.\nPlease enter a number, such as 0.8.\n");
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "0.9");
}

// The comma counts only when it ends the leading number with a digit directly on either side, so
// "1," and "0.,8" do not match but "1,000" does. Without this check read_ratio would take "0,8" as
// 0, the value parse_ratio gives it.
TEST(Ratio, ANumberWithADecimalCommaIsAskedForAgain) {
  const std::pair<const char*, bool> entries[] = {
      {"0,8", true},         {" 0,8\r", true}, {"-0,5", true},  {"1,", false},
      {"1,5 dB", true},      {"0.8,5", true},  {"1e2,5", true}, {"0.,8", false},
      {"0, 8", false},       {"0.8", false},   {",8", false},   {"abc,8", false},
      {"0.8 or 0,9", false}, {"1,000", true},  {"", false},     {"inf,5", false},
  };
  for (const auto& [entry, comma] : entries) EXPECT_EQ(has_decimal_comma(entry), comma) << entry;

  std::istringstream in("0,8\n1,5 dB\nabc\n0.75\n");
  std::ostringstream out;
  EXPECT_EQ(read_ratio(in, out), 0.75);
  EXPECT_EQ(out.str(),
            "Please write the number with a point, such as 0.8.\n"
            "Please write the number with a point, such as 0.8.\n"
            "Please enter a number, such as 0.8.\n");
  // When the input ends after such an entry there is no ratio at all, not 0.
  std::istringstream only_comma("0,8\n");
  std::ostringstream asked;
  EXPECT_FALSE(read_ratio(only_comma, asked).has_value());
}

// A mark on a later line makes that line no number, so the line after it is used. The literals are
// split after \xBF because a hexadecimal escape would otherwise swallow the digit that follows.
TEST(Ratio, SkipsAByteOrderMarkOnlyAtTheStart) {
  const std::pair<const char*, double> inputs[] = {
      {"\xEF\xBB\xBF"
       "0.8\r\n",
       0.8},
      {"\xEF\xBB\xBF\n0.7\n", 0.7},
      {"\n\xEF\xBB\xBF"
       "0.5\n0.6\n",
       0.6},
      {"abc\n\xEF\xBB\xBF"
       "0.5\n0.4\n",
       0.4},
  };
  for (const auto& [input, value] : inputs) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(read_ratio(in, out), value) << input;
  }
}

// The end of the input has to stop the asking, even after a last line without a line end;
// otherwise read_ratio would loop forever.
TEST(Ratio, NothingWhenTheInputEnds) {
  for (const char* input : {"", "\n\n", "abc", "abc\n"}) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_FALSE(read_ratio(in, out).has_value()) << input;
  }
}

}  // namespace
}  // namespace kalvetta
