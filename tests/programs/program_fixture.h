// The test folder and the runs of the built program that the program tests
// share.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lyric/convert/vcv_converter.h"
#include "tests/support/reference.h"

namespace kalvetta::program_testing {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Whether the tests are built with the address or the thread sanitizer, which
// reserve address space of their own and (the thread one) add shadow memory
// to every byte the program touches.
#if defined(__has_feature)
#define KALVETTA_TEST_HAS_FEATURE(name) __has_feature(name)
#else
#define KALVETTA_TEST_HAS_FEATURE(name) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || KALVETTA_TEST_HAS_FEATURE(address_sanitizer)
constexpr bool address_sanitized = true;
#else
constexpr bool address_sanitized = false;
#endif
#if defined(__SANITIZE_THREAD__) || KALVETTA_TEST_HAS_FEATURE(thread_sanitizer)
constexpr bool thread_sanitized = true;
#else
constexpr bool thread_sanitized = false;
#endif

inline const std::string greeting =
    "Kalvetta by Orsembe\nThank you for using.\n"
    "Please enter the Volume Compared to the Previous Note.\n";

inline const std::string demo_input =
    "[#0000]\nLength=480\nLyric=ni\nNoteNum=60\nIntensity=100\n"
    "[#0001]\nLength=480\nLyric=hao\nNoteNum=62\nIntensity=90\n"
    "[#0002]\nLength=480\nLyric=R\nNoteNum=62\nIntensity=100\n";

inline const std::string demo_output =
    "[#0000]\r\nLength=480\r\nLyric=- ni\r\nNoteNum=60\r\n"
    "[#0001]\r\nLength=480\r\nLyric=i hao\r\nNoteNum=62\r\n"
    "[#0002]\r\nLength=120\r\nLyric=ao R\r\nNoteNum=62\r\nIntensity=72\r\n"
    "[#0000]\r\nLength=360\r\nLyric=R\r\nNoteNum=62\r\n";

struct run_result {
  int status = -1;
  std::string out;
  std::string err;
  long max_rss_kib = 0;
};

// The statuses of a child that could not start the program.
inline constexpr int cannot_drop_privileges = 125;
inline constexpr int cannot_exec = 127;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// What converting the lines one by one through the library writes.
inline std::string reference_conversion(const std::string& input) {
  vcv_state state;
  state.rate = 0.8;
  return testing::convert_line_by_line(state, input);
}

// The command line that starts `program` with `args`: through the emulator
// where this build runs under one.
inline std::vector<std::string> command_line(const std::string& program,
                                             const std::vector<std::string>& args) {
#ifdef KALVETTA_EMULATOR
  std::vector<std::string> command{KALVETTA_EMULATOR};
#else
  std::vector<std::string> command;
#endif
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("kalvetta-test-" + std::to_string(seed()));
    fs::create_directories(dir_ / ".run");
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Starts the program in the test folder with `input` on standard input;
  // `in_child` runs in the child just before the program starts.
  pid_t start(const std::vector<std::string>& args, const std::string& input,
              const std::function<void()>& in_child = {},
              const std::string& program = KALVETTA_EXE) {
    const fs::path io = dir_ / ".run";
    write_file(io / "in", input);
    const std::vector<std::string> command = command_line(program, args);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      const int in = open((io / "in").c_str(), O_RDONLY);
      const int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (in < 0 || out < 0 || err < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (in_child) in_child();
      execvp(argv[0], argv.data());
      _exit(cannot_exec);
    }
    return pid;
  }

  // Waits for the program started by start(); a program ended by a signal
  // has the status a shell gives it, 128 + the signal's number.
  run_result finish(pid_t pid) {
    const fs::path io = dir_ / ".run";
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run_result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.max_rss_kib = usage.ru_maxrss;
    result.out = read_file(io / "out");
    result.err = read_file(io / "err");
    return result;
  }

  run_result run(const std::vector<std::string>& args, const std::string& input,
                 const std::function<void()>& in_child = {},
                 const std::string& program = KALVETTA_EXE) {
    return finish(start(args, input, in_child, program));
  }

  // Runs the program as an ordinary user even under root, whom file
  // permissions do not stop. The build folder may be closed to that user,
  // so a copy of the program in the test folder is run. Nothing when the
  // program cannot be run so here.
  // `in_child` runs in the child after it has become that user; `built` is
  // the program to copy.
  std::optional<run_result> run_as_ordinary_user(const std::vector<std::string>& args,
                                                 const std::string& input,
                                                 const std::function<void()>& in_child = {},
                                                 const fs::path& built = KALVETTA_EXE) {
    const fs::path program = dir_ / ".run" / built.filename();
    fs::copy_file(built, program, fs::copy_options::overwrite_existing);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    const run_result r = run(
        args, input,
        [&] {
          if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(cannot_drop_privileges);
          }
          if (in_child) in_child();
        },
        program.string());
    if (r.status == cannot_drop_privileges || r.status == cannot_exec) return std::nullopt;
    return r;
  }

  // The names in the test folder, other than the program's own I/O files.
  std::set<std::string> names(const fs::path& folder = {}) const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_ / folder)) {
      const std::string name = entry.path().filename().string();
      if (name != ".run") found.insert(name);
    }
    return found;
  }

  // A song in a folder that anyone may write to, for the tests that run as
  // an ordinary user; returns its argument.
  std::string write_open_song() {
    fs::create_directory(dir_ / "open");
    fs::permissions(dir_ / "open", fs::perms::all);
    write_file(dir_ / "open" / "song.ust", demo_input);
    return "open/song.ust";
  }

  fs::path dir_;
};

}  // namespace kalvetta::program_testing
