#include "app/kalvetta/file_sink.h"

#include "lyric/text/line_writer.h"

namespace kalvetta {
namespace {

// The line writer fills all but the slack it reads and writes past a line,
// so the block it fills is block_size long.
constexpr std::size_t allocated = file_sink::block_size + line_writer::slack;

}  // namespace

void file_sink::start(output_file& file, bool store_early) {
  file_ = &file;
  store_early_ = store_early;
  written_ = 0;
  error_.clear();
}

std::span<char> file_sink::block() {
  if (!block_) block_.reset(new char[allocated]);
  return {block_.get(), allocated};
}

bool file_sink::hand_over(std::size_t used) {
  if (error_) return false;
  error_ = file_->write(block_.get(), used);
  if (error_) return false;
  if (store_early_) file_->start_storing(written_, used);
  written_ += used;
  return true;
}

}  // namespace kalvetta
