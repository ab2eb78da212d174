// Everything that differs between systems: the program's entry, how its
// arguments and the names of files are spelt, the console, and replacing a
// file with another.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kalvetta {

// The file that the argument `arg` names. Arguments are UTF-8 on Windows
// and plain bytes elsewhere, as are the names the program prints.
std::filesystem::path path_from_arg(std::string_view arg);

// The name of `path` spelt as the program prints names (see path_from_arg).
std::string name_of(const std::filesystem::path& path);

// Puts `from` in the place of `to` in one step, replacing any file there;
// on failure returns why, else an empty string.
std::string replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The program's own executable file; empty when the system does not say.
std::filesystem::path program_file();

#ifdef _WIN32
// A UTF-16 argument of the wide entry point, as UTF-8.
std::string utf8_argument(const wchar_t* arg);
#endif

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
