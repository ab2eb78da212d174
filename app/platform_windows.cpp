/*
 * Converts between the UTF-8 the program uses and the UTF-16 that Windows expects, for arguments,
 * file names and error messages. The console's output code page is switched to UTF-8 for the life
 * of a session object and then put back.
 */
#include <windows.h>

#include <cwchar>
#include <string>

#include "app/platform.h"

#ifdef __MINGW32__
// Asks the mingw-w64 runtime to expand wildcards in the arguments, as the
// shells of other systems do; MSVC builds link wsetargv.obj instead.
extern "C" {
int _dowildcard = -1;
}
#endif

namespace kalvetta {
namespace {

// The first call only measures and the second fills the string. As the size is given, no
// terminator is counted: one L'é' gives 2 bytes. Empty or failing input gives an empty string.
std::string utf8_from_wide(const wchar_t* text, int size) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string describe(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer, so it must be released with LocalFree. IGNORE_INSERTS leaves placeholders alone, as
  // no values are passed for them.
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      size > 0 ? utf8_from_wide(text, static_cast<int>(size)) : "error " + std::to_string(error);
  LocalFree(text);
  // System messages end in a full stop and a line break, which would break up the sentence they
  // are put into.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

std::filesystem::path path_from_arg(std::string_view arg) {
  // The char8_t string makes the path decode the bytes as UTF-8; a plain char string would be read
  // in the system's code page.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(arg.data()), arg.size()));
}

std::string name_of(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return utf8_from_wide(wide.c_str(), static_cast<int>(wide.size()));
}

std::string replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  return describe(GetLastError());
}

console_session::console_session() : previous_output_code_page_(GetConsoleOutputCP()) {
  // A code page of 0 means there is no console to ask, so nothing is set here or restored later.
  if (previous_output_code_page_ != 0) SetConsoleOutputCP(CP_UTF8);
}

console_session::~console_session() {
  if (previous_output_code_page_ != 0) SetConsoleOutputCP(previous_output_code_page_);
}

std::filesystem::path program_file() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) return {};
    // A path that does not fit is cut and the full buffer size returned, so only a smaller size
    // proves it complete. Otherwise the buffer doubles, from 260 to 520 and so on.
    if (size < path.size()) {
      path.resize(size);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string utf8_argument(const wchar_t* arg) {
  return utf8_from_wide(arg, static_cast<int>(wcslen(arg)));
}

}  // namespace kalvetta
