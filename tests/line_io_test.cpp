/*
 * Runs line_reader and line_writer over in-memory streams, comparing whole results at several
 * block sizes so that output cannot depend on where a block ends. Two stream buffers that fail on
 * purpose stand in for broken devices, and there the tests look at failed() after the last next(),
 * and at what flush() returns.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lyric/line_reader.h"
#include "lyric/line_writer.h"

namespace kalvetta {
namespace {

using namespace std::string_literals;

// Copies each view into a string, so the lines outlive the reader; expects a clean end, so it does
// not suit failing streams.
std::vector<std::string> read_all(const std::string& bytes, std::size_t block_size) {
  std::istringstream in(bytes);
  line_reader reader(in, block_size);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  EXPECT_FALSE(reader.failed());
  return lines;
}

TEST(LineReader, SplitsAtLfAndDropsTheCrBeforeIt) {
  struct example {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A final LF opens no further line: "a\n" gives one, "\n\n" two. Only the CR right before an LF
  // goes, so "a\r\r\n" leaves "a\r". The s suffix keeps the bytes after a \0.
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
    // Blocks of 2 cut "a\r\nb" between CR and LF.
    for (std::size_t block : {1, 2, 3, 7, 65536}) {
      EXPECT_EQ(read_all(e.bytes, block), e.lines) << '"' << e.bytes << "\" block " << block;
    }
  }
}

TEST(LineReader, LongLinesPassWhole) {
  // 1048576 bytes, 256 times the block of 4096 used below.
  const std::string long_line(1 << 20, 'x');
  const std::string bytes = "a\r\n" + long_line + "\r\n" + long_line + "y";
  const std::vector<std::string> expected{"a", long_line, long_line + "y"};
  EXPECT_EQ(read_all(bytes, 4096), expected);
}

// Hands out a few bytes, then fails the way a broken disk does.
class failing_buffer : public std::streambuf {
 protected:
  // The istream catches the second call's exception and sets badbit, which tells an error from a
  // plain end of input.
  int_type underflow() override {
    if (served_) throw std::runtime_error("read error");
    served_ = true;
    // Four bytes, leaving out the array's terminating NUL.
    setg(data_, data_, data_ + 4);
    return traits_type::to_int_type(data_[0]);
  }

 private:
  char data_[5] = "a\nbc";
  bool served_ = false;
};

TEST(LineReader, ReportsAReadError) {
  failing_buffer buffer;
  std::istream in(&buffer);
  line_reader reader(in, 16);
  std::string_view line;
  std::vector<std::string> lines;
  while (reader.next(line)) lines.emplace_back(line);
  EXPECT_TRUE(reader.failed());
}

TEST(LineWriter, EndsEveryLineWithCrLf) {
  for (std::size_t block : {1, 5, 65536}) {
    std::ostringstream out;
    {
      line_writer writer(out, block);
      writer.line("[#0000]");
      writer.line("");
      writer.line("Lyric=- ", "ni");
      writer.line("Lyric=", "i", " ", "hao");
      // Written as a subtraction because 2147483648 does not fit in an int.
      writer.number_line("Length=", -2147483647 - 1);
      writer.number_line("Intensity=", 72);
      // Longer than the largest block, 65536.
      writer.line(std::string(100000, 'z'));
      writer.line("Lyric=\0"s);
      EXPECT_TRUE(writer.flush());
    }
    EXPECT_EQ(out.str(),
              "[#0000]\r\n\r\nLyric=- ni\r\nLyric=i hao\r\nLength=-2147483648\r\n"
              "Intensity=72\r\n" +
                  std::string(100000, 'z') + "\r\nLyric=\0\r\n"s)
        << "block " << block;
  }
}

// Takes nothing, like a full disk.
class full_buffer : public std::streambuf {
 protected:
  // Single characters arrive here and runs in xsputn, so both must refuse.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(LineWriter, ReportsAWriteError) {
  full_buffer buffer;
  std::ostream out(&buffer);
  line_writer writer(out);
  writer.line("Lyric=- ni");
  EXPECT_FALSE(writer.flush());
}

}  // namespace
}  // namespace kalvetta
