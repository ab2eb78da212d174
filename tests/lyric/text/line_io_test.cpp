/*
 * Tests how text is cut into lines and written back. line_scanner reads from a byte_source in
 * blocks and hands lines to two callbacks, one for single lines with their keys and one for runs
 * of plain CR LF lines; read_all joins both streams again and compares them with the input.
 * line_reader and settings_line_reader walk over text already in memory and differ in how they
 * treat a lone CR. line_writer goes the other way and must be flushed before its output or its
 * errors are looked at.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "lyric/text/blanks.h"
#include "lyric/text/line_reader.h"
#include "lyric/text/line_scanner.h"
#include "lyric/text/line_writer.h"
#include "tests/support/reference.h"

namespace kalvetta {
namespace {

using namespace std::string_literals;

// The lines of `bytes`, read `step` bytes at a time; checks that the raw
// lines add up to the input, that the keys found on the way are those of
// each line, and that every view handed out still shows its bytes when the
// block is about to move.
std::vector<std::string> read_all(const std::string& bytes, std::size_t block_size,
                                  std::size_t step = std::size_t{1} << 30) {
  testing::string_source in(bytes, step);
  line_scanner scanner(block_size);
  std::vector<std::string> lines;
  std::string raw;
  std::vector<std::pair<std::string_view, std::string>> given;
  // Each view is stored beside a string copied when it was handed out, so a block overwritten too
  // early shows up as a difference. The list is cleared because the views need not stay valid once
  // the block has moved.
  const auto check_given = [&] {
    for (const auto& [view, copy] : given) EXPECT_EQ(view, copy);
    given.clear();
  };
  EXPECT_TRUE(scanner.scan(
      in,
      [&](const scanned_line& line) {
        given.emplace_back(line.raw, line.raw);
        lines.emplace_back(line.text);
        raw += line.raw;
        EXPECT_EQ(line.keys, find_keys(line.text)) << line.text;
        // A line comes to this callback alone if it holds a key or does not end in CR LF; the
        // others must arrive in the plain runs below.
        EXPECT_TRUE(line.keys != 0 || !line.raw.ends_with("\r\n")) << line.text;
        return true;
      },
      [&](std::string_view plain) {
        given.emplace_back(plain, plain);
        EXPECT_TRUE(plain.ends_with("\r\n"));
        raw += plain;
        // A run may hold several lines. For "a\r\nb\r\n" the LF is at 2, the text is the 1 byte
        // before the CR, and removing 3 bytes leaves "b\r\n". The body sets end before the loop
        // step uses it.
        for (std::size_t end; !plain.empty(); plain.remove_prefix(end + 1)) {
          end = plain.find('\n');
          lines.emplace_back(plain.substr(0, end - 1));
          EXPECT_EQ(find_keys(lines.back()), 0) << lines.back();
        }
        return true;
      },
      check_given));
  // The last block is never followed by a move that would check its views, so they are checked
  // here.
  check_given();
  // Both callbacks append to raw in the order they are called, so a line lost, doubled or
  // delivered out of turn breaks this comparison.
  EXPECT_EQ(raw, bytes);
  return lines;
}

TEST(LineScanner, SplitsAtLfAndDropsTheCrBeforeIt) {
  struct example {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // One CR directly before the LF belongs to the line end, so "a\r\r\n" keeps its first CR. Text
  // after the last LF still counts as a line, but a closing LF opens no empty line after it.
  const example examples[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\r\nc\n", {"a", "b", "c"}},
      {"\n\n", {"", ""}},
      {"\r\n", {""}},
      {"\n\nx", {"", "", "x"}},
      {"a\rb\n", {"a\rb"}},
      {"a\r\r\n", {"a\r"}},
      {"a\r", {"a\r"}},
      {"\r\r\r", {"\r\r\r"}},
      {"Lyric=\0ni\n\0"s, {"Lyric=\0ni"s, "\0"s}},
      {"Lyric=\xe4\xbd\xa0\r\nLyric=\x81\x5b\r\n", {"Lyric=\xe4\xbd\xa0", "Lyric=\x81\x5b"}},
  };
  for (const example& e : examples) {
    for (const std::size_t block : {1u, 2u, 3u, 7u, 65536u}) {
      EXPECT_EQ(read_all(e.bytes, block), e.lines) << '"' << e.bytes << "\" block " << block;
    }
  }
}

TEST(LineScanner, LongLinesPassWhole) {
  const std::string long_line(1 << 20, 'x');
  // Each long line is 1 MiB, 256 times the block size used below, and the last one ends without an
  // LF.
  const std::string bytes = "a\r\n" + long_line + "\r\n" + long_line + "y";
  const std::vector<std::string> expected{"a", long_line, long_line + "y"};
  EXPECT_EQ(read_all(bytes, 4096), expected);
}

// Hands out a few bytes, then fails the way a broken disk does.
class failing_source : public byte_source {
 public:
  std::optional<std::size_t> read(char* to, std::size_t size) override {
    // The first read needs room for 4 bytes and gives them; later reads fail. The error thus comes
    // after one whole line and with "bc" still unfinished.
    if (served_ || size < 4) return std::nullopt;
    served_ = true;
    std::memcpy(to, "a\nbc", 4);
    return 4;
  }

 private:
  bool served_ = false;
};

TEST(LineScanner, ReportsAReadError) {
  failing_source in;
  line_scanner scanner(16);
  EXPECT_FALSE(scanner.scan(
      in, [](const scanned_line&) { return true; }, [](std::string_view) { return true; }, [] {}));
}

TEST(LineScanner, StopsWhenTheHandlerSaysSo) {
  // The lines end in a bare LF, so they go to the first callback and not to the plain one. It
  // returns false on its second call, which must end the scan before "c" and still count as
  // success.
  testing::string_source in("a\nb\nc\n");
  line_scanner scanner(16);
  int calls = 0;
  EXPECT_TRUE(scanner.scan(
      in, [&](const scanned_line&) { return ++calls < 2; }, [](std::string_view) { return true; },
      [] {}));
  EXPECT_EQ(calls, 2);
}

TEST(LineKeys, FindsKeysAnywhereInTheLine) {
  // A key is its exact name directly followed by an equals sign, at any place in the line:
  // "xLength=" counts, "Lyric =a" does not. Several keys in one line are combined with a bitwise
  // or.
  const std::pair<std::string, key_set> examples[] = {
      {"", 0},
      {"Length=480", length_key},
      {"NoteNum=60", notenum_key},
      {"Intensity=100", intensity_key},
      {"Lyric=ni", lyric_key},
      {"  Lyric=ni", lyric_key},
      {"xLength=", length_key},
      {"Length", 0},
      {"length=480", 0},
      {"Lyric =a", 0},
      {"Lyric", 0},
      {"=Lyric", 0},
      {"ntensity=5", 0},
      {"Intensity=5 Length=7", intensity_key | length_key},
      {"NoteNum=60 Length=480 Lyric=a Intensity=1",
       notenum_key | length_key | lyric_key | intensity_key},
      {"Lyric=Length=", lyric_key | length_key},
      {"PreUtterance=", 0},
      {"Flags=Lyric", 0},
      {"[#0000]", 0},
      {"====", 0},
  };
  for (const auto& [line, keys] : examples) {
    EXPECT_EQ(find_keys(line), keys) << line;
    // The same line among others, at every offset within a 64-byte chunk.
    for (std::size_t pad = 0; pad < 70; ++pad) {
      // The neighbouring lines are near misses: "ength=" lacks its first letter and the last
      // "Length" its equals sign. A scanner that let a match run over a line end or past the input
      // would report a wrong key.
      const std::string lead(pad, 'x');
      EXPECT_EQ(read_all(lead + "ength=\n" + line + "\r\nLength", 4096),
                (std::vector<std::string>{lead + "ength=", line, "Length"}))
          << line;
    }
  }
}

TEST(LineScanner, AgreesWithASimpleSplitOnRandomInput) {
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    // Blocks range from 1 to 2048 bytes. The generator has a fixed seed, so a failing round comes
    // back on the next run.
    const std::string bytes = testing::random_ust(random, 200);
    const std::size_t block = std::size_t{1} << (random() % 12);
    // Reads that end anywhere, as from a pipe.
    const std::size_t step = 1 + random() % 100;
    const std::vector<std::string_view> simple = testing::split_lines(bytes);
    ASSERT_EQ(read_all(bytes, block, step), std::vector<std::string>(simple.begin(), simple.end()))
        << '"' << bytes << "\" block " << block << " step " << step;
  }
}

TEST(LineScanner, KeysSplitAcrossReadsAreFound) {
  const std::string bytes = "a=1\nNoteNum=60\nLyric=ni\r\nIntensity=100\nLength=480";
  // The smaller blocks are shorter than "Intensity=", which takes 10 bytes, so a key has to be
  // recognised although it arrives in pieces.
  for (std::size_t block = 1; block < 20; ++block) {
    EXPECT_EQ(read_all(bytes, block), (std::vector<std::string>{"a=1", "NoteNum=60", "Lyric=ni",
                                                                "Intensity=100", "Length=480"}))
        << block;
  }
}

// The lines that `Reader` hands out of `text`, each checked to lie in it.
template <class Reader>
std::vector<std::string> lines_of(std::string_view text) {
  Reader reader(text);
  std::vector<std::string> lines;
  // The loop tests whether there is a value, not whether the line has text, so an empty line does
  // not end it.
  while (const std::optional<std::string_view> line = reader.next()) {
    EXPECT_TRUE(line->data() >= text.data() &&
                line->data() + line->size() <= text.data() + text.size());
    lines.emplace_back(*line);
  }
  return lines;
}

TEST(LineReaders, SplitAUstAtLfAndASettingsFileAtCrLfLfOrCr) {
  struct example {
    std::string bytes;
    std::vector<std::string> ust_lines;
    std::vector<std::string> settings_lines;
  };
  // The two columns part where a CR stands without an LF: "a\r\r\n" is one line "a\r" in a UST,
  // but "a" and an empty line in a settings file.
  const example examples[] = {
      {"", {}, {}},
      {"a", {"a"}, {"a"}},
      {"a\n", {"a"}, {"a"}},
      {"a\r\n", {"a"}, {"a"}},
      {"a\r", {"a\r"}, {"a"}},
      {"a\r\nb", {"a", "b"}, {"a", "b"}},
      {"a\rb\rc", {"a\rb\rc"}, {"a", "b", "c"}},
      {"a\rb\n", {"a\rb"}, {"a", "b"}},
      {"a\r\r\n", {"a\r"}, {"a", ""}},
      {"a\n\rb", {"a", "\rb"}, {"a", "", "b"}},
      {"\n\n", {"", ""}, {"", ""}},
      {"\r\r", {"\r\r"}, {"", ""}},
      {"\r\n\r\n", {"", ""}, {"", ""}},
      {"\n\r", {"", "\r"}, {"", ""}},
      {"[VOWEL]\ra=a=ka=100\r", {"[VOWEL]\ra=a=ka=100\r"}, {"[VOWEL]", "a=a=ka=100"}},
      {"a.wav=\x83\x5c,0\r\n\0\r"s, {"a.wav=\x83\x5c,0", "\0\r"s}, {"a.wav=\x83\x5c,0", "\0"s}},
  };
  for (const example& e : examples) {
    EXPECT_EQ(lines_of<line_reader>(e.bytes), e.ust_lines) << '"' << e.bytes << '"';
    EXPECT_EQ(lines_of<settings_line_reader>(e.bytes), e.settings_lines) << '"' << e.bytes << '"';
  }
}

// The lines of `text` split a byte at a time, as a settings file's are.
std::vector<std::string> simple_settings_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    // The LF of a CR LF pair is skipped here; otherwise it would end a second, empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    // A moved-from string holds an unspecified value, so it is cleared before the next line is
    // collected.
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(LineReaders, SplitASettingsFileAsAByteByByteSplitDoes) {
  std::mt19937 random(13);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    const std::size_t size = random() % 40;
    // Two of the five characters are line ends, which makes CR and LF meet often in every order.
    for (std::size_t j = 0; j < size; ++j) bytes += "ab=\r\n"[random() % 5];
    ASSERT_EQ(lines_of<settings_line_reader>(bytes), simple_settings_lines(bytes))
        << '"' << bytes << '"';
  }
}

TEST(LineReaders, ReadAUstAsTheScannerDoes) {
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    const std::string bytes = testing::random_ust(random, 200);
    // This is the same reference split that the scanner's random test uses, so agreeing with it
    // ties line_reader to line_scanner.
    const std::vector<std::string_view> simple = testing::split_lines(bytes);
    ASSERT_EQ(lines_of<line_reader>(bytes), std::vector<std::string>(simple.begin(), simple.end()))
        << '"' << bytes << '"';
  }
}

TEST(Blanks, TrimsSpacesAndTabsOnly) {
  const std::pair<std::string_view, std::string_view> examples[] = {
      {"", ""},
      {" ", ""},
      {" \t ", ""},
      {"a", "a"},
      {" a ", "a"},
      {"\ta b\t", "a b"},
      {"a\r", "a\r"},
      {"\ra\r", "\ra\r"},
      {"\na\n", "\na\n"},
      {"\v\f", "\v\f"},
      {"\xe3\x80\x80", "\xe3\x80\x80"},
  };
  for (const auto& [text, trimmed] : examples) {
    EXPECT_EQ(trim_blanks(text), trimmed) << '"' << text << '"';
  }
}

// `text` with the slack that line_writer may read past it.
struct padded {
  // The slack is filled with '?' so that a byte copied from beyond the view would show in the
  // output. The view points into bytes, so the struct must outlive its use.
  explicit padded(std::string text)
      : size(text.size()), bytes(text + std::string(line_writer::slack, '?')) {}
  std::string_view view() const { return std::string_view(bytes).substr(0, size); }
  std::size_t size;
  std::string bytes;
};

TEST(LineWriter, EndsEveryLineWithCrLf) {
  const padded section("[#0000]"), empty(""), phrase("Lyric=- "), ni("ni"), lyric("Lyric="), i("i"),
      blank(" "), hao("hao"), length("Length="), intensity("Intensity="),
      z(std::string(100000, 'z')), nul("Lyric=\0"s);
  for (const std::size_t block : {1u, 5u, 65536u}) {
    std::ostringstream out;
    {
      // The inner scope ends the writer's life before the stream's content is compared.
      line_writer writer(out, block);
      writer.line(section.view());
      writer.line(empty.view());
      writer.line(phrase.view(), ni.view());
      writer.line(lyric.view(), i.view(), blank.view(), hao.view());
      // The smallest int is written as a difference because 2147483648 does not fit an int, and
      // negating it would give a wider type.
      writer.number_line(length.view(), -2147483647 - 1);
      writer.number_line(intensity.view(), 72);
      // These 100000 bytes exceed even the largest block, 65536.
      writer.line(z.view());
      // raw adds no line end, so the next line continues directly after its NUL byte.
      writer.raw(nul.view());
      writer.line(nul.view());
      EXPECT_TRUE(writer.flush());
    }
    EXPECT_EQ(out.str(),
              "[#0000]\r\n\r\nLyric=- ni\r\nLyric=i hao\r\nLength=-2147483648\r\n"
              "Intensity=72\r\n" +
                  std::string(100000, 'z') + "\r\nLyric=\0Lyric=\0\r\n"s)
        << "block " << block;
  }
}

// Takes nothing, like a full disk.
class full_buffer : public std::streambuf {
 protected:
  // With no put area and both output functions refusing, the stream can pass on nothing.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(LineWriter, ReportsAWriteError) {
  full_buffer buffer;
  std::ostream out(&buffer);
  line_writer writer(out);
  const padded text("Lyric=- ni");
  writer.line(text.view());
  // The short line may still be waiting in the writer's block, so the failure is asked for at the
  // flush.
  EXPECT_FALSE(writer.flush());
}

}  // namespace
}  // namespace kalvetta
