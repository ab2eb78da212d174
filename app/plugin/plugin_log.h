// Where kalvetta-plugin keeps the messages of a failed run when the editor
// that started it shows the user none.
#pragma once

#include <cstddef>
#include <filesystem>
#include <streambuf>
#include <string>
#include <string_view>

namespace kalvetta {

// The name of the log, kept beside the settings file.
inline constexpr std::string_view plugin_log_name = "kalvetta-plugin.log";

// The size the log is kept below.
inline constexpr std::size_t plugin_log_limit = 64 * 1024;

// The line end of the log: that of the system's own text files.
#ifdef _WIN32
inline constexpr std::string_view plugin_log_line_end = "\r\n";
#else
inline constexpr std::string_view plugin_log_line_end = "\n";
#endif

// `log` (its last line ended) followed by one line "STAMP MESSAGE" for each
// line of `messages` that is not blank; while that is `limit` bytes or more,
// its oldest half is dropped, up to the end of the line the middle falls in.
std::string add_to_log(std::string_view log, std::string_view messages, std::string_view stamp,
                       std::size_t limit = plugin_log_limit);

// Adds the lines of `messages`, dated now, to the log file `path`. A log
// that cannot be written stays as it was, as there is nowhere left to tell,
// but one that is there and is no regular file (a FIFO, say) is neither
// read nor written, and a line that says so is returned; else an empty one.
std::string write_to_log(const std::filesystem::path& path, std::string_view messages);

// A stream buffer that hands every byte on to another and keeps a copy.
class tee_buffer final : public std::streambuf {
 public:
  tee_buffer(std::streambuf* to, std::string& copy) : to_(to), copy_(copy) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  std::streambuf* to_;
  std::string& copy_;
};

}  // namespace kalvetta
