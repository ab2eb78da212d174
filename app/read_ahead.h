// Reading small input files before their turn comes, so that a thread of its
// own can read the next files while the one before is converted.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kalvetta {

// The bytes of a whole file, with the padding the converter's scan needs
// around them (see line_scanner::scan_bytes). Its room is kept from file to
// file.
class padded_input {
 public:
  // The file's bytes.
  std::string_view bytes() const { return {data(), size_}; }

  // Room for `size` bytes, which it then holds; what it held is lost.
  char* resize(std::size_t size);

 private:
  // Where the file's bytes start, after the front padding.
  char* data() const { return storage_.get() + front_padding; }

  static constexpr std::size_t front_padding = 16;
  static constexpr std::size_t back_padding = 64;

  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// Whether the file `arg` may be read before the files named before it have
// been written: false when it may be one of their outputs, under the name
// that the output gets ("_VCV.ust", in any case), under one that the system
// could take for it, or under a short alias (a name with a '~').
bool may_read_ahead(std::string_view arg);

// A file read ahead, or left to be read in its turn.
struct read_ahead {
  padded_input input;
  bool read = false;  // whether `input` holds the whole file
};

// Reads the file `arg` into `input` when it may be read ahead, is a plain
// file (no link) and holds at most `limit` bytes, and could be read whole.
// Otherwise it is left to be read in its turn, which also tells of any
// failure.
struct read_ahead_task {
  std::size_t index = 0;  // the caller's number for the file
  std::string arg;
  std::size_t limit = 0;
  padded_input input;

  read_ahead operator()();

 private:
  // Reads the file into `bytes`; false where it is left to its turn.
  bool read_into(padded_input& bytes) const;
};

}  // namespace kalvetta
