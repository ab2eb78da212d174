// The file an output is written to before it takes the output's place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "app/common/interrupt.h"

namespace kalvetta {

// The name of a temporary file for a target whose own name is
// `target_length` long (in the units of the system's file names): a
// ".kalvetta-" name with eight digits of `random` in hex, or, when the
// target's name is shorter than that, a ".kv" name no longer than it (but
// at least 8 long, as the shortest output name), so the temporary path never
// needs more room than the target's.
std::string temporary_name(std::size_t target_length, std::uint32_t random);

// A new file in the folder of a target, which takes the target's place on
// commit() and is removed otherwise. While it exists it is the file that an
// interrupt removes (see interrupt.h), so only one exists at a time.
class temporary_output {
 public:
  // Creates the file at the path it is given, which must not exist yet;
  // returns std::errc::file_exists if something is there.
  using creator = std::function<std::error_code(const std::filesystem::path&)>;

  temporary_output() = default;
  // Removes the file unless it was committed; the caller has closed it.
  ~temporary_output() { discard(); }
  temporary_output(const temporary_output&) = delete;
  temporary_output& operator=(const temporary_output&) = delete;

  // Creates the file beside `target` with `create_new`, under a name no
  // other file has (trying others while the names are taken); returns why
  // that failed.
  std::error_code create(const std::filesystem::path& target, const creator& create_new);
  const std::filesystem::path& path() const { return path_; }

  // Puts the file, closed by the caller, in the target's place in one step,
  // with the read, write and execute permissions of the file it replaces.
  // On failure returns why, and the file is still there to be removed.
  std::string commit();
  // Removes the file now, if it is still there.
  void discard() noexcept;

 private:
  void take_mode_of_target() const;

  std::filesystem::path target_;
  std::filesystem::path path_;
};

}  // namespace kalvetta
