/*
 * Does the file, console and interrupt work through Windows calls, with text in UTF-8 on the
 * program's side and UTF-16 on the system's. Files are read through the C runtime and written
 * through Win32 handles, so errors come as errno values or as Win32 codes, and error_text tells
 * them apart by category. The console handler runs on another thread and shares interrupt_path
 * with remove_on_interrupt; both touch it only while holding interrupt_lock, which interrupts_held
 * takes for its lifetime.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>

#include "app/common/interrupt.h"
#include "app/common/not_regular_file.h"
#include "app/common/platform.h"

#ifdef __MINGW32__
// Asks the mingw-w64 runtime to expand wildcards in the arguments, as the
// shells of other systems do; MSVC builds link wsetargv.obj instead.
extern "C" {
int _dowildcard = -1;
}
#endif

namespace kalvetta {
namespace {

// `size` counts UTF-16 units without a closing zero. The first call measures and the second
// converts; an empty or failed conversion gives an empty string.
std::string utf8_from_wide(const wchar_t* text, int size) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string describe(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in `text`, hence the cast and the
  // LocalFree below. IGNORE_INSERTS leaves marks such as %1 as they are, since there are no
  // arguments to fill them.
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      size > 0 ? utf8_from_wide(text, static_cast<int>(size)) : "error " + std::to_string(error);
  LocalFree(text);
  // System messages end with a full stop and a line end, which would break the one-line reports:
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// Call it before any other Windows call can replace the thread's last error.
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

std::error_code open_file(const std::filesystem::path& path, DWORD disposition,
                          std::intptr_t& handle) {
  // FILE_SHARE_DELETE lets the file be deleted while it is open, as the
  // interrupt handler does; it is gone once the last handle is closed.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The handle decides, not the last error: CREATE_ALWAYS and OPEN_ALWAYS set ERROR_ALREADY_EXISTS
  // also when they succeed on an existing file.
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Both codes become the portable file_exists, which is what create_new promises its callers on
    // each system.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(error), std::system_category()};
  }
  // A pipe or a device such as a console is never written to.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return not_regular_file_error();
  }
  handle = reinterpret_cast<std::intptr_t>(file);
  return {};
}

// Opens `path` through the C runtime with `flags` into `fd`, but only when
// it is a file on a disk, not a pipe or a device.
std::error_code open_crt_file(const std::filesystem::path& path, int flags, int& fd) {
  // _O_BINARY stops the C runtime from changing line ends and from taking a Ctrl-Z byte as the end
  // of the file.
  fd = _wopen(path.c_str(), flags | _O_BINARY);
  if (fd < 0) return {errno, std::generic_category()};
  // The handle still belongs to `fd`, so it is closed through _close alone.
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK) return {};
  _close(fd);
  fd = -1;
  return not_regular_file_error();
}

// The handler runs on a thread of its own while the program goes on; the
// lock keeps the name whole, and the handler never gives it back, so no file
// is created after the handler removed the last one.
struct critical_section {
  critical_section() { InitializeCriticalSection(&section); }
  CRITICAL_SECTION section;
} interrupt_lock;
// An empty string here means that no file is named.
wchar_t interrupt_path[32768];

BOOL WINAPI on_console_event(DWORD event) {
  // Other events, such as logging off, are passed on without removing the file.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Waits until no interrupts_held lives on the program's thread, so a file being created or
  // renamed is seen either before or after that step.
  EnterCriticalSection(&interrupt_lock.section);
  if (interrupt_path[0] != L'\0') DeleteFileW(interrupt_path);
  // The next handler, the system's own, ends the process.
  return FALSE;
}

}  // namespace

void install_interrupt_cleanup() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool remove_on_interrupt(const std::filesystem::path& path) {
  const std::wstring& name = path.native();
  // `<` leaves room for the closing zero. An empty path fits, copies just that zero and so names
  // no file, with true returned.
  const bool fits = name.size() < std::size(interrupt_path);
  const interrupts_held held;
  interrupt_path[0] = L'\0';
  if (fits) std::wmemcpy(interrupt_path, name.c_str(), name.size() + 1);
  return fits;
}

// The owning thread may enter a critical section again, so remove_on_interrupt can be called while
// the caller holds interrupts too; each entry needs its own leave.
interrupts_held::interrupts_held() { EnterCriticalSection(&interrupt_lock.section); }

interrupts_held::~interrupts_held() { LeaveCriticalSection(&interrupt_lock.section); }

std::filesystem::path path_from_arg(std::string_view arg) {
  // The char8_t string makes the path decode the bytes as UTF-8; plain char would be read in the
  // code page.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(arg.data()), arg.size()));
}

std::filesystem::path path_from_setting(std::string_view bytes, setting_spelling spelling) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // UTF-8 comes first because its check is strict, while nearly any bytes pass as code page text.
  // The bytes 82 A0 cannot begin a UTF-8 character, so a guessed setting holding them goes on to
  // the code page.
  for (const UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    if (page == CP_UTF8 && spelling == setting_spelling::code_page) continue;
    if (page == CP_ACP && spelling == setting_spelling::utf8) continue;
    // Makes invalid UTF-8 fail instead of being filled with replacement characters; without it the
    // guess would never reach the code page.
    const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int wide = MultiByteToWideChar(page, flags, bytes.data(), size, nullptr, 0);
    if (wide <= 0) continue;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(page, flags, bytes.data(), size, text.data(), wide);
    return std::filesystem::path(text);
  }
  return {};
}

std::optional<lyric_charset> code_page_charset() {
  switch (GetACP()) {
    case 936:
      return lyric_charset::gbk;
    case 950:
      return lyric_charset::big5;
    case 65001:
      return lyric_charset::utf8;
    default:
      return lyric_charset::shift_jis;
  }
}

std::string name_of(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return utf8_from_wide(wide.c_str(), static_cast<int>(wide.size()));
}

std::string replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Copying is not allowed for, so a move to another volume fails and does not turn into a slow
  // copy that could stop halfway.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  return describe(GetLastError());
}

std::string error_text(const std::error_code& error) {
  // Win32 codes get their text from describe; errno values and not_regular_file_error() have
  // messages of their own.
  if (error.category() == std::system_category())
    return describe(static_cast<DWORD>(error.value()));
  return error.message();
}

std::error_code can_write_file(const std::filesystem::path& path) {
  int fd = -1;
  // Opens without creating or emptying, so the check leaves the file's contents alone.
  if (const std::error_code error = open_crt_file(path, _O_RDWR, fd)) return error;
  _close(fd);
  return {};
}

std::error_code input_file::open(const std::filesystem::path& path) {
  close();
  error_.clear();
  // The C runtime's own calls, whose errors are the errno values that the
  // other systems report too.
  return open_crt_file(path, _O_RDONLY, handle_);
}

std::optional<std::size_t> input_file::read(char* to, std::size_t size) {
  // _read takes at most INT_MAX bytes, so a request for 3 GiB is cut to 2147483647; the caller
  // must go by the count returned.
  const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  const int got = _read(handle_, to, chunk);
  if (got >= 0) return static_cast<std::size_t>(got);
  error_ = std::error_code(errno, std::generic_category());
  return std::nullopt;
}

void input_file::close() {
  if (handle_ >= 0) _close(handle_);
  handle_ = -1;
}

std::error_code output_file::open(const std::filesystem::path& path) {
  close();
  return open_file(path, CREATE_ALWAYS, handle_);
}

std::error_code output_file::create_new(const std::filesystem::path& path) {
  close();
  return open_file(path, CREATE_NEW, handle_);
}

std::error_code output_file::open_to_append(const std::filesystem::path& path) {
  close();
  if (const std::error_code error = open_file(path, OPEN_ALWAYS, handle_)) return error;
  // Win32 opens at the start of the file, so the position is moved to the end once, before the
  // first write.
  if (SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), LARGE_INTEGER{}, nullptr, FILE_END)) {
    return {};
  }
  // Saved before close(), whose own calls may change the last error.
  const std::error_code error = last_error();
  close();
  return error;
}

std::error_code output_file::write(const char* data, std::size_t size) {
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  while (size > 0) {
    // WriteFile counts in 32 bits, so the data goes in pieces of at most 1 GiB: 2.5 GiB takes at
    // least three calls.
    const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) return last_error();
    // A call that succeeds but writes nothing would otherwise keep the loop going for ever.
    if (written == 0) return std::make_error_code(std::errc::io_error);
    data += written;
    size -= written;
  }
  return {};
}

// Storing early is only a hint, so doing nothing leaves the file the same.
void output_file::start_storing(std::uint64_t, std::size_t) {}

std::error_code output_file::close() {
  if (handle_ == closed) return {};
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  // Marked closed even if CloseHandle fails, so the handle is never closed twice.
  handle_ = closed;
  if (!CloseHandle(file)) return last_error();
  return {};
}

console_facts this_console() {
  console_facts facts;
  // A console shared with the shell that started the program lists the
  // shell's process too.
  DWORD processes[2];
  // Two places are enough: a longer list returns its full count, and 0 means that there is no
  // console.
  facts.own_window = GetConsoleProcessList(processes, 2) == 1;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // NUL is a character device as well, and only GetConsoleMode tells a real console from it.
  facts.input_is_console = input != nullptr && input != INVALID_HANDLE_VALUE &&
                           GetFileType(input) == FILE_TYPE_CHAR && GetConsoleMode(input, &mode);
  return facts;
}

bool error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  // If the conversion fails, `text` stays empty and so does the result.
  if (localtime_s(&local, &now) == 0) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

console_session::console_session() : previous_output_code_page_(GetConsoleOutputCP()) {
  // The code page is 0 without a console, and then there is nothing to set or to restore.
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
    // A result as long as the buffer means that the path was cut. A path of 300 characters fills
    // the first 260, so the buffer grows to 520 and the next call returns 300.
    if (size < path.size()) {
      path.resize(size);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string utf8_argument(const wchar_t* arg) {
  // wcslen leaves out the closing zero, so none ends up inside the string.
  return utf8_from_wide(arg, static_cast<int>(wcslen(arg)));
}

std::vector<std::string> program_args(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8_argument(argv[i]));
  return args;
}

}  // namespace kalvetta
