// What the tests of odd files share: a folder tree too deep to name by its
// path, and a guard that ends a program that hangs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace kalvetta::program_testing {

// Runs in the child before the program starts: ends a program that still
// runs after two minutes (with SIGALRM, status 142), so that a test of a
// FIFO fails rather than hangs. No run here takes more than a second.
inline void end_if_hanging() { alarm(120); }

// Makes `levels` folders "d", each in the one before, in `top`; every step
// names a single folder, as the whole path is far longer than the system
// lets a path be.
inline void make_deep_tree(const std::filesystem::path& top, int levels) {
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < levels && folder >= 0; ++level) {
    const int next = mkdirat(folder, "d", 0777) == 0
                         ? openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
    close(folder);
    folder = next;
  }
  if (folder >= 0) close(folder);
}

// Removes the tree that make_deep_tree made in `top`, lifting each folder
// to the top in turn so that no path grows long.
inline void remove_deep_tree(const std::filesystem::path& top) {
  namespace fs = std::filesystem;
  const fs::path first = top / "d";
  const fs::path lifted = top / "lifted";
  std::error_code error;
  while (!error && fs::exists(first / "d", error)) {
    fs::rename(first / "d", lifted, error);
    if (!error) fs::remove_all(first, error);
    if (!error) fs::rename(lifted, first, error);
  }
  fs::remove_all(first, error);
}

// Removes a deep tree when the test ends, however it ends.
class deep_tree {
 public:
  deep_tree(std::filesystem::path top, int levels) : top_(std::move(top)) {
    make_deep_tree(top_, levels);
  }
  ~deep_tree() { remove_deep_tree(top_); }
  deep_tree(const deep_tree&) = delete;
  deep_tree& operator=(const deep_tree&) = delete;

 private:
  std::filesystem::path top_;
};

// The mode bits of `path`, set-user-ID, set-group-ID and sticky included.
inline unsigned mode_of(const std::filesystem::path& path) {
  struct stat facts {};
  if (stat(path.c_str(), &facts) != 0) return 0;
  return static_cast<unsigned>(facts.st_mode) & 07777u;
}

}  // namespace kalvetta::program_testing
