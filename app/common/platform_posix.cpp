/*
 * Does the file, console and interrupt work through POSIX calls. Reading, writing and the check
 * before writing all open their file through open_regular, so they share one test for a regular
 * file. input_file and output_file then own the descriptor and close it when they are opened again
 * or destroyed. The signal handler shares interrupt_path and its flag with remove_on_interrupt,
 * which changes them only while interrupts_held blocks the signals.
 */
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "app/common/interrupt.h"
#include "app/common/not_regular_file.h"
#include "app/common/platform.h"

namespace kalvetta {
namespace {

// Call it straight after the failed call, before anything else can change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

// Opens `path` with `flags` into `fd`, but only when it is a regular file.
// A FIFO or a device is never waited on: it is opened without blocking,
// which a FIFO without a reader refuses to a writer with ENXIO.
std::error_code open_regular(const std::filesystem::path& path, int flags, int& fd) {
  fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno == ENXIO ? not_regular_file_error() : last_error();
  struct stat facts {};
  std::error_code error;
  // The open descriptor is examined, not the path, so the file tested is the file used even if the
  // name is given to another meanwhile.
  if (::fstat(fd, &facts) != 0) {
    error = last_error();
  } else if (S_ISDIR(facts.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
  } else if (!S_ISREG(facts.st_mode)) {
    error = not_regular_file_error();
  } else {
    // Only O_NONBLOCK is taken away; other status flags, such as O_APPEND, must survive.
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) error = last_error();
  }
  // `error` was filled before this close, which may change errno. Callers rely on -1 after a
  // failure, as input_file stores `fd` directly as its handle.
  if (error) {
    ::close(fd);
    fd = -1;
  }
  return error;
}

// `flags` says what happens to an existing file: O_TRUNC empties it, O_EXCL refuses it, O_APPEND
// adds to it. `handle` is set on success only, so a failed open leaves an output_file closed.
std::error_code open_file(const std::filesystem::path& path, int flags, std::intptr_t& handle) {
  int fd = -1;
  if (const std::error_code error = open_regular(path, flags | O_WRONLY | O_CREAT, fd))
    return error;
  handle = fd;
  return {};
}

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The file the handler removes. It is named with the signals held, so the
// handler never sees a name half written.
char interrupt_path[PATH_MAX];
std::atomic<bool> interrupt_path_set{false};
// A signal handler may use an atomic only if it takes no lock; a lock held by the interrupted code
// would never be released.
static_assert(std::atomic<bool>::is_always_lock_free);

// Runs in the middle of any other code, so it keeps to calls that POSIX allows in a handler, such
// as unlink and raise.
extern "C" void on_interrupt(int signal_number) {
  const int saved_errno = errno;
  if (interrupt_path_set.load()) ::unlink(interrupt_path);
  errno = saved_errno;
  // The handler was reset to the default action on entry; the signal stays
  // pending until the handler returns and then ends the program.
  ::raise(signal_number);
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : interrupt_signals) sigaddset(&set, s);
  return set;
}

}  // namespace

void install_interrupt_cleanup() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  // Blocks all three signals while the handler runs, so a second one cannot cut in before the file
  // is removed.
  action.sa_mask = interrupt_set();
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (const int s : interrupt_signals) {
    struct sigaction previous {};
    // A program started under nohup, for instance, has SIGHUP ignored and must outlive its
    // terminal.
    if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

bool remove_on_interrupt(const std::filesystem::path& path) {
  const interrupts_held held;
  // Cleared first, so the early return below leaves no file named, and the flag is set again only
  // once the whole name is in place.
  interrupt_path_set.store(false);
  const std::string& name = path.native();
  // An empty name is a success and one that is too long a failure; `>=` keeps room for the closing
  // zero.
  if (name.empty() || name.size() >= sizeof interrupt_path) return name.empty();
  std::memcpy(interrupt_path, name.c_str(), name.size() + 1);
  interrupt_path_set.store(true);
  return true;
}

interrupts_held::interrupts_held() {
  const sigset_t set = interrupt_set();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &set, &previous);
  for (std::size_t i = 0; i < std::size(interrupt_signals); ++i) {
    // Bit i stands for interrupt_signals[i]. If only SIGTERM was blocked before, held_before_ is 2
    // and the destructor unblocks SIGINT and SIGHUP alone. In a nested hold it is 7, so the inner
    // destructor unblocks nothing and the outer hold goes on.
    if (sigismember(&previous, interrupt_signals[i]) == 1) held_before_ |= 1 << i;
  }
}

interrupts_held::~interrupts_held() {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < std::size(interrupt_signals); ++i) {
    if ((held_before_ & (1 << i)) == 0) sigaddset(&set, interrupt_signals[i]);
  }
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

std::filesystem::path path_from_arg(std::string_view arg) {
  return std::filesystem::path(std::string(arg));
}

std::filesystem::path path_from_setting(std::string_view bytes, setting_spelling) {
  return path_from_arg(bytes);
}

std::optional<lyric_charset> code_page_charset() { return std::nullopt; }

std::vector<std::string> program_args(int argc, char** argv) {
  // argc may be 0, and then there is no program name to step over.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string name_of(const std::filesystem::path& path) { return path.string(); }

std::string replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  // The rename fails across file systems, so `from` has to be on the same one as `to`.
  std::filesystem::rename(from, to, ec);
  return ec ? ec.message() : std::string();
}

std::filesystem::path program_file() {
#ifdef __APPLE__
  std::uint32_t size = 0;
  // With a size of 0 the call stores no path but sets `size` to the length needed.
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
  // Cuts the path at its closing zero, which the size counts too.
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  return ec ? std::filesystem::path(path) : resolved;
#else
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
#endif
}

std::string error_text(const std::error_code& error) { return error.message(); }

std::error_code can_write_file(const std::filesystem::path& path) {
  int fd = -1;
  // Without O_CREAT and O_TRUNC a missing file is an error and an existing one keeps its contents.
  if (const std::error_code error = open_regular(path, O_RDWR, fd)) return error;
  ::close(fd);
  return {};
}

std::error_code input_file::open(const std::filesystem::path& path) {
  close();
  error_.clear();
  return open_regular(path, O_RDONLY, handle_);
}

std::optional<std::size_t> input_file::read(char* to, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(handle_, to, size);
    // 0 is the end of the file, not a failure.
    if (got >= 0) return static_cast<std::size_t>(got);
    // A signal that arrived before any data is no error; the read is tried again.
    if (errno != EINTR) break;
  }
  error_ = last_error();
  return std::nullopt;
}

void input_file::close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

std::error_code output_file::open(const std::filesystem::path& path) {
  close();
  return open_file(path, O_TRUNC, handle_);
}

std::error_code output_file::create_new(const std::filesystem::path& path) {
  close();
  return open_file(path, O_EXCL, handle_);
}

std::error_code output_file::open_to_append(const std::filesystem::path& path) {
  close();
  return open_file(path, O_APPEND, handle_);
}

std::error_code output_file::write(const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  // One call may take only part: if 60 of 100 bytes are written, the next asks for the other 40.
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // Without this, a call that makes no progress would repeat for ever.
    if (written == 0) return std::make_error_code(std::errc::io_error);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

void output_file::start_storing(std::uint64_t offset, std::size_t size) {
#ifdef __linux__
  // Only a hint: a failure to store shows in later writes or close().
  ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(offset);
  static_cast<void>(size);
#endif
}

std::error_code output_file::close() {
  if (handle_ == closed) return {};
  const int fd = static_cast<int>(handle_);
  // Forgotten before closing, so that a second close(), such as the destructor's, cannot close a
  // descriptor that has since been given to another file.
  handle_ = closed;
  // The descriptor is gone after any close, also one that reports EINTR.
  if (::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

// Both facts stay false, so should_pause never asks for a wait here.
console_facts this_console() { return {}; }

bool error_is_terminal() { return ::isatty(::fileno(stderr)) == 1; }

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Starts empty, so the result is an empty string if the local time cannot be found.
  char text[32] = "";
  if (::localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

console_session::console_session() = default;
console_session::~console_session() = default;

}  // namespace kalvetta
