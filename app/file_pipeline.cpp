#include "app/file_pipeline.h"

#include <algorithm>
#include <exception>
#include <span>
#include <utility>

#include "app/convert_file.h"
#include "app/output_name.h"
#include "app/platform.h"
#include "app/write_behind.h"
#include "lyric/line_writer.h"

namespace kalvetta {
namespace {

// How many files are read ahead, and how many outputs may wait to be
// written, at a time.
constexpr std::size_t files_ahead = 3;
constexpr std::size_t outputs_waiting = 3;
// An output is one block of convert_file's, so that a failed write would
// have stopped nothing there that it did not stop here.
constexpr std::size_t output_block_size = write_behind_file::default_block_size;

// Holds the output of one file in a single block. A block handed over
// before the file has ended means the output needs more, which stops the
// conversion.
class one_block_sink final : public block_sink {
 public:
  // `block` holds output_block_size bytes and outlives the sink.
  explicit one_block_sink(char* block) : block_(block) {}

  std::span<char> block() override { return {block_, output_block_size}; }
  // Takes the file's last bytes after end(); before, it stops the writer.
  bool hand_over(std::size_t used) override {
    if (!at_end_) {
      overflowed_ = true;
      return false;
    }
    used_ = used;
    return true;
  }
  // Says that the file has ended, before the writer's last flush.
  void end() { at_end_ = true; }
  // Whether the output needed more than the block.
  bool overflowed() const { return overflowed_; }
  // The bytes of output in the block, once the writer has flushed.
  std::size_t used() const { return used_; }

 private:
  char* block_;
  std::size_t used_ = 0;
  bool at_end_ = false;
  bool overflowed_ = false;
};

}  // namespace

store_task::stored store_task::operator()() {
  stored result{std::move(output), {}};
  try {
    store(result);
  } catch (const std::exception& error) {
    result.failure = failure_line("write", output_name, exception_text(error));
  }
  file.reset();
  temporary.reset();
  return result;
}

void store_task::store(stored& result) {
  const std::error_code written = file->write(result.output.get(), size);
  const std::error_code closed = file->close();
  if (written || closed) {
    result.failure = failure_line("write", output_name,
                                  reason_from(written ? written : closed, "writing failed"));
  } else if (std::string reason = temporary->commit(); !reason.empty()) {
    result.failure = failure_line("write", output_name, reason);
  }
}

file_pipeline::file_pipeline(const std::vector<std::string>& args, std::size_t limit,
                             std::ostream& err, run_outcome& outcome, bool spin)
    : args_(args), limit_(limit), err_(err), outcome_(outcome), reader_(spin), writer_(spin) {
  // Room for every buffer in use, so that giving one back never throws.
  spare_inputs_.reserve(files_ahead + 1);
  spare_outputs_.reserve(outputs_waiting + 1);
}

void file_pipeline::read_ahead_more() {
  for (; reader_.pending() < files_ahead && next_read_ < args_.size(); ++next_read_) {
    const std::string& arg = args_[next_read_];
    if (!is_ust_name(arg)) continue;
    padded_input input;
    if (!spare_inputs_.empty()) {
      input = std::move(spare_inputs_.back());
      spare_inputs_.pop_back();
    }
    reader_.give(read_ahead_task{next_read_, arg, limit_, std::move(input)});
  }
}

bool file_pipeline::convert(std::size_t index, const std::string& output, vcv_state& state) {
  try {
    return try_convert(index, output, state);
  } catch (const std::exception&) {
    // Left to convert_file, which converts it again and reports what fails.
    return false;
  }
}

bool file_pipeline::try_convert(std::size_t index, const std::string& output, vcv_state& state) {
  next_read_ = std::max(next_read_, index);
  read_ahead_more();
  // Reads given for files that were then left to convert_file are dropped.
  while (reader_.pending() > 0 && reader_.oldest().index < index) {
    spare_inputs_.push_back(reader_.take().input);
  }
  if (reader_.pending() == 0 || reader_.oldest().index != index) return false;
  read_ahead ahead = reader_.take();
  read_ahead_more();
  take_stored(false);
  const bool taken = ahead.read && store(ahead.input, output, state);
  spare_inputs_.push_back(std::move(ahead.input));
  return taken;
}

bool file_pipeline::store(const padded_input& input, const std::string& output, vcv_state& state) {
  auto temporary = std::make_unique<temporary_output>();
  auto file = std::make_unique<output_file>();
  const std::error_code created =
      temporary->create(path_from_arg(output),
                        [&](const std::filesystem::path& path) { return file->create_new(path); });
  // A file whose output cannot be created is left to convert_file, which
  // tries again and reports why it fails.
  if (created) return false;
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  if (!convert_in_memory(input, state, bytes, size)) {
    spare_outputs_.push_back(std::move(bytes));
    return false;
  }
  try {
    writer_.give(store_task{std::move(temporary), std::move(file), std::move(bytes), size, output});
  } catch (...) {
    state = std::move(saved_);
    throw;
  }
  return true;
}

bool file_pipeline::convert_in_memory(const padded_input& input, vcv_state& state,
                                      std::unique_ptr<char[]>& output, std::size_t& size) {
  if (spare_outputs_.empty()) {
    output.reset(new char[output_block_size]);
  } else {
    output = std::move(spare_outputs_.back());
    spare_outputs_.pop_back();
  }
  saved_ = state;
  one_block_sink sink(output.get());
  try {
    start_file(state);
    line_writer writer(sink);
    convert_lines(state, input.bytes(), writer);
    sink.end();
    writer.flush();
  } catch (...) {
    // convert_file converts it again and reports what fails.
    state = std::move(saved_);
    return false;
  }
  if (sink.overflowed()) {
    state = std::move(saved_);
    return false;
  }
  size = sink.used();
  return true;
}

void file_pipeline::take_stored(bool all) {
  while (writer_.pending() > 0 &&
         (all || writer_.ready() || writer_.pending() >= outputs_waiting)) {
    store_task::stored result = writer_.take();
    spare_outputs_.push_back(std::move(result.output));
    if (result.failure.empty()) {
      ++outcome_.converted;
      continue;
    }
    err_ << result.failure;
    err_.flush();
    outcome_.status = 1;
    outcome_.reported = true;
  }
}

void file_pipeline::finish() { take_stored(true); }

}  // namespace kalvetta
