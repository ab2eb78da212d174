// Everything that differs between systems: the program's entry, how its
// arguments and the names of files are spelt, the console, reading and
// writing a file and replacing a file with another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lyric/reading/lyric_encoding.h"
#include "lyric/text/byte_source.h"

namespace kalvetta {

// The file that the argument `arg` names. Arguments are UTF-8 on Windows
// and plain bytes elsewhere, as are the names the program prints.
std::filesystem::path path_from_arg(std::string_view arg);

// How the bytes of a setting another program wrote are spelt.
enum class setting_spelling {
  guessed,    // UTF-8 when they are valid UTF-8, else the code page
  utf8,       // UTF-8, as a file that says so is written
  code_page,  // the system's code page, as UTAU writes its files
};

// The folder or file that a setting written by another program names: on
// Windows spelt as `spelling` says; elsewhere as plain bytes.
std::filesystem::path path_from_setting(std::string_view bytes,
                                        setting_spelling spelling = setting_spelling::guessed);

// The charset that the system's code page writes lyrics in, where files
// without a byte-order mark are written in it (Windows: GBK for 936, Big5
// for 950, UTF-8 for 65001, and Shift-JIS, whose Hanzi are not read, for
// 932 and any other); nothing elsewhere.
std::optional<lyric_charset> code_page_charset();

// The name of `path` spelt as the program prints names (see path_from_arg).
std::string name_of(const std::filesystem::path& path);

// Puts `from` in the place of `to` in one step, replacing any file there;
// on failure returns why, else an empty string.
std::string replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The program's own executable file; empty when the system does not say.
std::filesystem::path program_file();

// The text of an error that an input_file, output_file or replace_file
// reported.
std::string error_text(const std::error_code& error);

// A file read straight through the system's calls, in the blocks the caller
// asks for; a failure is kept as the system told it.
class input_file final : public byte_source {
 public:
  input_file() = default;
  ~input_file() override { close(); }
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  // Opens `path` for reading; on failure returns why, which for a name that
  // is no regular file is not_regular_file_error() (is_a_directory for a
  // folder), found without waiting on a FIFO or a device.
  std::error_code open(const std::filesystem::path& path);
  std::optional<std::size_t> read(char* to, std::size_t size) override;
  // Why the last read failed; empty if none did.
  const std::error_code& error() const { return error_; }
  void close();

 private:
  int handle_ = -1;  // a file descriptor, or a Windows CRT one
  std::error_code error_;
};

// Whether the existing regular file `path` may be opened for writing; else
// why not (see input_file::open).
std::error_code can_write_file(const std::filesystem::path& path);

// A file written straight through the system's calls, with no buffer of the
// standard library in between, so that a failed write shows at once. Only a
// regular file is opened; anything else fails as in input_file::open.
class output_file {
 public:
  output_file() = default;
  ~output_file() { close(); }
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // Creates `path` and opens it; a file already there is emptied.
  std::error_code open(const std::filesystem::path& path);
  // Creates `path`, which must not exist yet (std::errc::file_exists if it
  // does), and opens it. The file may be deleted by name while it is open.
  std::error_code create_new(const std::filesystem::path& path);
  // Opens `path` to write at its end, creating it if need be.
  std::error_code open_to_append(const std::filesystem::path& path);
  // Writes all `size` bytes, or fails.
  std::error_code write(const char* data, std::size_t size);
  // Asks the system to start storing the `size` bytes at `offset` on the
  // disk now rather than later, where it can (Linux); nothing else changes.
  void start_storing(std::uint64_t offset, std::size_t size);
  // Closes the file if it is open.
  std::error_code close();

 private:
  static constexpr std::intptr_t closed = -1;
  // A file descriptor, or a Windows HANDLE.
  std::intptr_t handle_ = closed;
};

#ifdef _WIN32
// A UTF-16 argument of the wide entry point, as UTF-8.
std::string utf8_argument(const wchar_t* arg);
// The arguments of the wide entry point after the program's own, as UTF-8.
std::vector<std::string> program_args(int argc, wchar_t** argv);
#else
// The arguments of main after the program's own.
std::vector<std::string> program_args(int argc, char** argv);
#endif

// What the program can learn about its console: whether the console window
// was opened for this process alone (so it closes when the process ends),
// and whether standard input is that console. Both false without a console
// window, as on POSIX systems.
struct console_facts {
  bool own_window = false;
  bool input_is_console = false;
};
console_facts this_console();

// Whether standard error is a terminal or a console, where a user may read it.
bool error_is_terminal();

// The local time now, as "2026-12-24 13:05:00".
std::string local_time_text();

// Lets the console show the UTF-8 the program prints while it lives, and
// leaves the console as it found it.
class console_session {
 public:
  console_session();
  ~console_session();
  console_session(const console_session&) = delete;
  console_session& operator=(const console_session&) = delete;

#ifdef _WIN32
 private:
  unsigned previous_output_code_page_ = 0;
#endif
};

}  // namespace kalvetta
