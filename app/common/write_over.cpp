#include "app/common/write_over.h"

#include <system_error>

#include "app/common/interrupt.h"
#include "app/common/platform.h"
#include "app/common/temporary_output.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

// Writes all of `bytes` to `file` and closes it; the first error, if any.
std::error_code write_and_close(output_file& file, std::string_view bytes) {
  std::error_code error = file.write(bytes.data(), bytes.size());
  const std::error_code closed = file.close();
  return error ? error : closed;
}

// Puts `bytes` in the place of `target` through a temporary file that gets
// the permissions of `target` (see temporary_output::commit); false when
// that cannot be done.
bool replace_through_temporary(const fs::path& target, std::string_view bytes) {
  output_file file;
  temporary_output temporary;
  if (temporary.create(target, [&](const fs::path& path) { return file.create_new(path); })) {
    return false;
  }
  if (write_and_close(file, bytes)) return false;
  return temporary.commit().empty();
}

// Writes `bytes` into `path` itself, replacing what it held.
std::error_code write_into(const fs::path& path, std::string_view bytes) {
  output_file file;
  if (const std::error_code error = file.open(path)) return error;
  return write_and_close(file, bytes);
}

}  // namespace

std::string write_over(const fs::path& target, std::string_view bytes, std::string_view original) {
  if (replace_through_temporary(target, bytes)) return {};
  // The folder may take no new file, or the file may be held open: write
  // into the file itself, which an interrupt must not leave half written.
  const interrupts_held held;
  const std::error_code error = write_into(target, bytes);
  if (!error) return {};
  write_into(target, original);
  return error_text(error);
}

}  // namespace kalvetta
