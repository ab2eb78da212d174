#include "app/read_ahead.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/platform.h"

namespace fs = std::filesystem;

namespace kalvetta {

char* padded_input::resize(std::size_t size) {
  if (size > capacity_) {
    storage_.reset(new char[front_padding + size + back_padding]);
    capacity_ = size;
    // The scan wants a line end just before the bytes.
    std::fill_n(storage_.get(), front_padding, '\n');
  }
  size_ = size;
  std::fill_n(data() + size, back_padding, '\0');
  return data();
}

namespace {

// Whether the end of `arg` may name an output ("_VCV.ust") on a system
// that ignores case.
bool ends_like_an_output(std::string_view arg) {
  constexpr std::string_view output_end = "_vcv.ust";
  if (arg.size() < output_end.size()) return false;
  const std::string_view end = arg.substr(arg.size() - output_end.size());
  bool same = true;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const auto byte = static_cast<unsigned char>(end[i]);
    // Such a system may fold other letters than ASCII ones into these.
    if (byte >= 0x80) return true;
    const char lower = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : end[i];
    same = same && lower == output_end[i];
  }
  return same;
}

// Whether the last part of `arg` may be the short alias that FAT and NTFS
// file systems give a long name ("SONG_L~1.UST"), which always holds a '~'.
bool may_be_short_alias(std::string_view arg) {
  const std::size_t slash = arg.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? arg : arg.substr(slash + 1);
  return name.find('~') != std::string_view::npos;
}

}  // namespace

bool may_read_ahead(std::string_view arg) {
  return !ends_like_an_output(arg) && !may_be_short_alias(arg);
}

read_ahead read_ahead_task::operator()() {
  read_ahead result{std::move(input), false};
  try {
    result.read = read_into(result.input);
  } catch (const std::exception&) {
    // Read in its turn, which tells what fails.
    result.read = false;
  }
  return result;
}

bool read_ahead_task::read_into(padded_input& bytes) const {
  if (!may_read_ahead(arg)) return false;
  const fs::path path = path_from_arg(arg);
  std::error_code error;
  // A link may lead to an earlier file's output.
  if (fs::symlink_status(path, error).type() != fs::file_type::regular || error) return false;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size > limit) return false;
  std::ifstream in;
  // Read straight into the buffer, with no buffer of the stream's own.
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(path, std::ios::binary);
  if (!in.is_open()) return false;
  // One byte more than allowed shows a file that has grown since.
  char* const data = bytes.resize(limit + 1);
  in.read(data, static_cast<std::streamsize>(limit + 1));
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.bad() || !in.eof() || got > limit) return false;
  bytes.resize(got);
  return true;
}

}  // namespace kalvetta
