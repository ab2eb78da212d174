#include "app/common/voicebank_files.h"

#include <system_error>
#include <utility>

#include "app/common/platform.h"
#include "app/common/whole_file.h"
#include "lyric/text/ascii_case.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

std::string cannot_read(const fs::path& path, std::string_view reason) {
  return "cannot read " + name_of(path) + ": " + std::string(reason);
}

std::string cannot_read(const fs::path& path, const std::error_code& error) {
  return cannot_read(path, error_text(error));
}

// Puts the whole file `path` into `bytes`; on failure returns why.
std::string read_whole(const fs::path& path, std::string& bytes) {
  if (const std::error_code error = read_whole_file(path, bytes)) return cannot_read(path, error);
  return {};
}

// Hands the file `name` in `dir` to `read` when it is a file there; on
// failure returns why.
template <class Read>
std::string read_if_there(const fs::path& dir, std::string_view name, std::string& bytes,
                          Read read) {
  const fs::path path = dir / name;
  std::error_code ignored;
  if (!fs::is_regular_file(path, ignored)) return {};
  std::string problem = read_whole(path, bytes);
  if (problem.empty()) read(bytes);
  return problem;
}

// Why `dir` is no folder whose entries can be listed; empty when it is one.
std::string folder_problem(const fs::path& dir) {
  std::error_code error;
  const fs::file_status status = fs::status(dir, error);
  if (status.type() == fs::file_type::not_found) {
    return cannot_read(dir, std::make_error_code(std::errc::no_such_file_or_directory));
  }
  if (error) return cannot_read(dir, error);
  if (!fs::is_directory(status)) return name_of(dir) + " is not a folder";
  // The walk below passes over folders it may not open, this one included.
  const fs::directory_iterator probe(dir, error);
  if (error) return cannot_read(dir, error);
  return {};
}

// Whether `name` is that of an alias file: as written, or on Windows, where
// the editors open "oto.ini" in any case, in any case too.
bool is_oto_name(const fs::path& name) {
  const std::string spelt = name_of(name);
#ifdef _WIN32
  return equals_ignoring_case(spelt, oto_name);
#else
  return spelt == oto_name;
#endif
}

// Adds every oto.ini in `dir` and below to `bank`, counting them in
// `found`; on failure returns why.
std::string add_oto_files(const fs::path& dir, voicebank& bank, std::string& bytes,
                          std::size_t& found) {
  std::error_code error;
  fs::recursive_directory_iterator entry(dir, fs::directory_options::skip_permission_denied, error);
  for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    std::error_code ignored;
    if (!is_oto_name(entry->path().filename()) || !entry->is_regular_file(ignored)) continue;
    std::string problem = read_whole(entry->path(), bytes);
    if (!problem.empty()) return problem;
    bank.add_oto(bytes);
    ++found;
  }
  if (error) return cannot_read(dir, error);
  return {};
}

}  // namespace

loaded_voicebank load_voicebank(const fs::path& dir) {
  loaded_voicebank loaded;
  loaded.problem = folder_problem(dir);
  if (!loaded.problem.empty()) return loaded;

  voicebank bank;
  std::string bytes;
  std::size_t found = 0;
  loaded.problem = add_oto_files(dir, bank, bytes, found);
  if (loaded.problem.empty() && found == 0) {
    loaded.problem =
        "no " + std::string(oto_name) + " in " + name_of(dir) + " or any folder below it";
  }
  if (loaded.problem.empty()) {
    loaded.problem = read_if_there(dir, presamp_name, bytes,
                                   [&bank](std::string_view text) { bank.read_presamp(text); });
  }
  if (loaded.problem.empty()) {
    loaded.problem = read_if_there(dir, prefix_map_name, bytes,
                                   [&bank](std::string_view text) { bank.read_prefix_map(text); });
  }
  if (loaded.problem.empty()) loaded.bank = std::move(bank);
  return loaded;
}

}  // namespace kalvetta
