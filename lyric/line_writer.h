// Collects UST output lines and hands them to a stream in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kalvetta {

// Writes lines to `out`, each ended with CR LF, whatever the input used.
class line_writer {
 public:
  explicit line_writer(std::ostream& out, std::size_t block_size = std::size_t{1} << 16);
  line_writer(const line_writer&) = delete;
  line_writer& operator=(const line_writer&) = delete;

  // Writes the concatenation of the parts as one line.
  void line(std::string_view a);
  void line(std::string_view a, std::string_view b);
  void line(std::string_view a, std::string_view b, std::string_view c, std::string_view d);

  // Writes `key` followed by `value` in decimal as one line ("Length=120").
  void number_line(std::string_view key, std::int32_t value);

  // Passes all collected lines to the stream; false if the stream has failed.
  bool flush();

 private:
  void put(std::string_view text);
  void end_line();

  std::ostream& out_;
  std::string pending_;
  std::size_t block_size_;
};

}  // namespace kalvetta
