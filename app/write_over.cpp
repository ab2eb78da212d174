#include "app/write_over.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "app/platform.h"
#include "app/temporary_name.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

// Writes `bytes` into `path`, replacing what it held; why it failed, or "".
std::string write_file(const fs::path& path, std::string_view bytes) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out.is_open()) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
  }
  if (out.good()) return {};
  return errno != 0 ? std::generic_category().message(errno) : "writing failed";
}

// Puts `bytes` in the place of `target` through a temporary file that gets
// the permissions of `target`; false when that cannot be done.
bool replace_through_temporary(const fs::path& target, std::string_view bytes) {
  const fs::path temporary = temporary_beside(target);
  std::error_code ec;
  bool replaced = write_file(temporary, bytes).empty();
  if (replaced) {
    fs::permissions(temporary, fs::status(target, ec).permissions(), ec);
    replaced = replace_file(temporary, target).empty();
  }
  if (!replaced) fs::remove(temporary, ec);
  return replaced;
}

}  // namespace

std::string write_over(const fs::path& target, std::string_view bytes, std::string_view original) {
  if (replace_through_temporary(target, bytes)) return {};
  // The folder may take no new file, or the file may be held open: write
  // into the file itself.
  std::string reason = write_file(target, bytes);
  if (!reason.empty()) write_file(target, original);
  return reason;
}

}  // namespace kalvetta
