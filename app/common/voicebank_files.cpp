#include "app/common/voicebank_files.h"

#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "app/common/not_regular_file.h"
#include "app/common/platform.h"
#include "app/common/whole_file.h"
#include "lyric/text/ascii_case.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

// How many folders below the voicebank's the walk goes into; real banks use
// one or two, one folder for each pitch.
constexpr int deepest_level = 16;

std::string cannot_read(const fs::path& path, std::string_view reason) {
  return "cannot read " + name_of(path) + ": " + std::string(reason);
}

std::string cannot_read(const fs::path& path, const std::error_code& error) {
  return cannot_read(path, error_text(error));
}

// Hands the file `name` in `dir` to `read` when it is a file there; one
// that is something else is passed over with a line in `notices`. On
// failure returns why.
template <class Read>
std::string read_if_there(const fs::path& dir, std::string_view name, std::string& bytes,
                          std::vector<std::string>& notices, Read read) {
  const fs::path path = dir / name;
  const std::error_code error = read_whole_file(path, bytes);
  if (!error) {
    read(bytes);
    return {};
  }
  if (error == std::errc::no_such_file_or_directory) return {};
  if (error == not_regular_file_error() || error == std::errc::is_a_directory) {
    notices.push_back(name_of(path) + " is not a regular file, so it is not read");
    return {};
  }
  return cannot_read(path, error);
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

// The walk over the folders of a voicebank for its alias files.
struct oto_walk {
  voicebank& bank;
  std::string& bytes;
  std::size_t found = 0;
  // The folders and alias files that were not read: too deep, not to be
  // opened, or no regular file.
  std::size_t passed_over = 0;
};

// The entries of the folder `dir`, listed whole before any is looked at, so
// that a walk holds one folder open at a time.
std::vector<fs::directory_entry> entries_of(const fs::path& dir, std::error_code& error) {
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator entry(dir, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    entries.push_back(*entry);
  }
  return entries;
}

// Adds the alias file `path` to the walk's bank; on failure returns why.
std::string add_oto_file(const fs::path& path, oto_walk& walk) {
  const std::error_code error = read_whole_file(path, walk.bytes);
  if (error == not_regular_file_error()) {
    ++walk.passed_over;
    return {};
  }
  if (error) return cannot_read(path, error);
  walk.bank.add_oto(walk.bytes);
  ++walk.found;
  return {};
}

// Adds every oto.ini in `dir`, which lies `level` folders below the
// voicebank's, and in the folders below it down to deepest_level, in the
// order a walk that goes into each folder where it meets it takes; on
// failure returns why.
std::string add_oto_files(const fs::path& dir, int level, oto_walk& walk) {
  std::error_code error;
  const std::vector<fs::directory_entry> entries = entries_of(dir, error);
  if (error) {
    if (level == 0) return cannot_read(dir, error);
    ++walk.passed_over;
    return {};
  }
  for (const fs::directory_entry& entry : entries) {
    std::error_code ignored;
    // A link to a folder is not followed, as it may lead back up.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      if (level == deepest_level) {
        ++walk.passed_over;
        continue;
      }
      if (std::string problem = add_oto_files(entry.path(), level + 1, walk); !problem.empty()) {
        return problem;
      }
      continue;
    }
    // Nor is a link to a folder that is named as an alias file read, nor a
    // link to nothing.
    if (!is_oto_name(entry.path().filename()) || entry.is_directory(ignored) ||
        !entry.exists(ignored)) {
      continue;
    }
    if (std::string problem = add_oto_file(entry.path(), walk); !problem.empty()) return problem;
  }
  return {};
}

// The line that says how many folders and alias files of `dir` were passed
// over, if any were.
std::string passed_over_line(const fs::path& dir, std::size_t count) {
  const bool one = count == 1;
  return "passed over " + std::to_string(count) +
         (one ? " folder or oto.ini in " : " folders or oto.ini files in ") + name_of(dir) +
         (one ? " that could not be read or lies" : " that could not be read or lie") +
         " more than " + std::to_string(deepest_level) + " folders deep";
}

// load_voicebank, but for running out of memory.
loaded_voicebank load(const fs::path& dir) {
  loaded_voicebank loaded;
  loaded.problem = folder_problem(dir);
  if (!loaded.problem.empty()) return loaded;

  voicebank bank;
  std::string bytes;
  oto_walk walk{.bank = bank, .bytes = bytes};
  loaded.problem = add_oto_files(dir, 0, walk);
  if (walk.passed_over > 0) loaded.notices.push_back(passed_over_line(dir, walk.passed_over));
  if (loaded.problem.empty() && walk.found == 0) {
    loaded.problem =
        "no " + std::string(oto_name) + " in " + name_of(dir) + " or any folder below it";
  }
  if (loaded.problem.empty()) {
    loaded.problem = read_if_there(dir, presamp_name, bytes, loaded.notices,
                                   [&bank](std::string_view text) { bank.read_presamp(text); });
  }
  if (loaded.problem.empty()) {
    loaded.problem = read_if_there(dir, prefix_map_name, bytes, loaded.notices,
                                   [&bank](std::string_view text) { bank.read_prefix_map(text); });
  }
  if (loaded.problem.empty()) loaded.bank = std::move(bank);
  return loaded;
}

}  // namespace

loaded_voicebank load_voicebank(const fs::path& dir) {
  try {
    return load(dir);
  } catch (const std::bad_alloc&) {
    // What was read is freed by now, so the line has room.
    loaded_voicebank refused;
    refused.problem = "cannot use the voicebank " + name_of(dir) + ": " +
                      error_text(std::make_error_code(std::errc::not_enough_memory));
    return refused;
  }
}

}  // namespace kalvetta
