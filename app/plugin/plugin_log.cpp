/*
 * Adds dated message lines to a log file while keeping it below a size limit, and supplies the
 * stream buffer that collects such messages as they are printed. A write reads the old log, builds
 * the new text in memory and compares the two. If the old log is still the beginning of the new
 * text, only the rest is appended; otherwise the file is written over.
 */
#include "app/plugin/plugin_log.h"

#include "app/common/not_regular_file.h"
#include "app/common/platform.h"
#include "app/common/whole_file.h"
#include "app/common/write_over.h"
#include "lyric/text/blanks.h"
#include "lyric/text/line_reader.h"

namespace kalvetta {
namespace {

// The text from the line after the one that the middle of `text` falls in.
std::string_view newer_half(std::string_view text) {
  // For "ab\ncd\nef\n" the middle is index 4, the next line end is at 5, and "ef\n" remains. With
  // no line end after the middle, nothing is kept.
  const std::size_t end = text.find('\n', text.size() / 2);
  return end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
}

std::error_code append(const std::filesystem::path& path, std::string_view bytes) {
  output_file file;
  std::error_code error = file.open_to_append(path);
  if (!error) error = file.write(bytes.data(), bytes.size());
  const std::error_code closed = file.close();
  // The first error wins; a failed close counts only when opening and writing succeeded.
  return error ? error : closed;
}

}  // namespace

std::string add_to_log(std::string_view log, std::string_view messages, std::string_view stamp,
                       std::size_t limit) {
  std::string text(log);
  if (!text.empty() && text.back() != '\n') text.append(plugin_log_line_end);
  line_reader lines(messages);
  while (const std::optional<std::string_view> line = lines.next()) {
    if (trim_blanks(*line).empty()) continue;
    text.append(stamp).append(" ").append(*line).append(plugin_log_line_end);
  }
  while (text.size() >= limit) text.assign(newer_half(text));
  return text;
}

std::string write_to_log(const std::filesystem::path& path, std::string_view messages) {
  std::string log;
  if (const std::error_code error = read_whole_file(path, log)) {
    if (error == not_regular_file_error()) {
      return name_of(path) + " is not a regular file, so nothing is added to it";
    }
    // Any other read failure, such as a missing file, counts as an empty log, so the whole text is
    // new and gets appended.
    log.clear();
  }
  const std::string text = add_to_log(log, messages, local_time_text());
  // Fails once old lines have been dropped to stay under the limit, as the text then no longer
  // begins with the old log.
  if (text.size() >= log.size() && std::string_view(text).starts_with(log)) {
    append(path, std::string_view(text).substr(log.size()));
  } else {
    write_over(path, text, log);
  }
  return {};
}

// No put area is ever set, so single characters arrive here and runs of them in xsputn. An eof
// argument carries no character and is answered with success.
tee_buffer::int_type tee_buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  copy_.push_back(traits_type::to_char_type(c));
  return to_->sputc(traits_type::to_char_type(c));
}

std::streamsize tee_buffer::xsputn(const char* text, std::streamsize size) {
  // Copied before being passed on, so the copy also holds text that the target fails to take.
  copy_.append(text, static_cast<std::size_t>(size));
  return to_->sputn(text, size);
}

int tee_buffer::sync() { return to_->pubsync(); }

}  // namespace kalvetta
