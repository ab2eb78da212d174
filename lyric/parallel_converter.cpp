#include "lyric/parallel_converter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lyric/line_scanner.h"
#include "lyric/line_writer.h"
#include "lyric/state_recovery.h"

namespace kalvetta {
namespace {

// The padding the scanner needs around the bytes it scans: a LF and the
// bytes before a key in front, a chunk's worth behind.
constexpr std::size_t front_padding = 16;
constexpr std::size_t back_padding = line_scanner::slack;

constexpr std::size_t no_block = static_cast<std::size_t>(-1);

// Output of a block seldom outgrows its input by a quarter; when it does,
// its worker waits for its turn and passes on what it has so far.
std::size_t output_size(std::size_t block_size) {
  return std::max<std::size_t>(block_size + block_size / 4, 64) + line_writer::slack;
}

}  // namespace

parallel_options parallel_options::for_this_machine() {
  const unsigned cores = std::thread::hardware_concurrency();
  parallel_options options;
  options.workers = cores <= 1 ? 0 : std::min<unsigned>(cores, 4);
  return options;
}

// Fills a worker's output block and passes it on in the block's turn.
class parallel_converter::in_turn_sink final : public block_sink {
 public:
  in_turn_sink(parallel_converter& owner, worker& w) : owner_(owner), worker_(w) {}
  std::span<char> block() override {
    return {worker_.output.get(), output_size(owner_.options_.block_size)};
  }
  bool hand_over(std::size_t used) override {
    return owner_.pass_on(worker_, std::string_view(worker_.output.get(), used));
  }

 private:
  parallel_converter& owner_;
  worker& worker_;
};

char* parallel_converter::input_block::data() { return storage.get() + front_padding; }

void parallel_converter::input_block::reserve(std::size_t bytes) {
  if (bytes <= capacity) return;
  std::unique_ptr<char[]> grown(new char[front_padding + bytes + back_padding]);
  std::fill_n(grown.get(), front_padding, '\n');
  if (size > 0) std::memcpy(grown.get() + front_padding, data(), size);
  storage = std::move(grown);
  capacity = bytes;
}

void parallel_converter::input_block::start_after(input_block* before) {
  const std::size_t rest = before == nullptr ? 0 : before->size - before->lines;
  reserve(std::max(capacity, rest));
  if (rest > 0) std::memmove(data(), before->data() + before->lines, rest);
  size = rest;
  lines = 0;
  at_end = read_failed = false;
}

void parallel_converter::input_block::read(std::istream& in) {
  for (;;) {
    if (size == capacity) reserve(2 * capacity);
    in.read(data() + size, static_cast<std::streamsize>(capacity - size));
    size += static_cast<std::size_t>(in.gcount());
    if (!in) {
      at_end = true;
      read_failed = in.bad();
      read_errno = errno;
      lines = size;
      return;
    }
    const std::size_t lf = std::string_view(data(), size).rfind('\n');
    if (lf != std::string_view::npos) {
      lines = lf + 1;
      return;
    }
  }
}

parallel_converter::parallel_converter(const parallel_options& options) : options_(options) {
  options_.block_size = std::max<std::size_t>(options_.block_size, 1);
  options_.workers = std::max<std::size_t>(options_.workers, 1);
  for (std::size_t i = 0; i < options_.workers; ++i) {
    workers_.push_back(std::make_unique<worker>());
    workers_.back()->input.reserve(options_.block_size);
  }
  // Each worker holds at most one block, and blocks are finished in order,
  // so those in hand are consecutive: the end state of one is not
  // overwritten before the block after it has read it.
  ends_.resize(options_.workers + 1);
}

parallel_converter::~parallel_converter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  idle_.notify_all();
  for (const auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
  }
}

convert_result parallel_converter::convert(vcv_state& state, std::istream& in, block_sink& out) {
  in_ = &in;
  out_ = &out;
  next_ = 0;
  before_ = nullptr;
  next_start_ = state;
  next_known_ = true;
  worker& first = *workers_[0];
  first.index = next_++;
  read_next(first);
  if (first.input.at_end) return convert_alone(state, first.input, out);

  {
    std::lock_guard lock(mutex_);
    for (end_state& end : ends_) end.index = no_block;
    turn_ = 0;
    write_failed_ = false;
    all_read_ = false;
    first.has_block = true;
    for (const auto& w : workers_) {
      if (!w->thread.joinable()) w->thread = std::thread([this, &w = *w] { work(w); });
    }
  }
  idle_.notify_all();
  if (!finish_file(state)) return convert_result::write_failed;
  if (before_->read_failed) {
    // The cause of the failed read, for the caller to report.
    errno = before_->read_errno;
    return convert_result::read_failed;
  }
  return convert_result::ok;
}

void parallel_converter::read_next(worker& w) {
  w.start = next_start_;
  w.start_known = next_known_;
  w.input.start_after(before_);
  w.input.read(*in_);
  before_ = &w.input;
  if (w.input.at_end) return;
  // The state before the next block, looked for while this one is at hand.
  const recovery found = recover_state(w.input.whole_lines(), options_.look_back, next_start_);
  next_known_ = found == recovery::found_all || (found == recovery::reached_start && next_known_);
}

convert_result parallel_converter::convert_alone(vcv_state& state, input_block& input,
                                                 block_sink& out) {
  line_writer writer(out);
  convert_lines(state, input.whole_lines(), writer);
  if (!writer.flush()) return convert_result::write_failed;
  if (input.read_failed) {
    errno = input.read_errno;
    return convert_result::read_failed;
  }
  return convert_result::ok;
}

bool parallel_converter::finish_file(vcv_state& state) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return !reading_ && (all_read_ || write_failed_) && turn_ == next_; });
  all_read_ = true;
  state = ends_[(next_ - 1) % ends_.size()].state;
  return !write_failed_;
}

void parallel_converter::work(worker& w) {
  w.output.reset(new char[output_size(options_.block_size)]);
  while (take_block(w)) convert_block(w);
}

bool parallel_converter::take_block(worker& w) {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] {
    return stopping_ || w.has_block || (!all_read_ && !reading_ && !write_failed_);
  });
  if (stopping_) return false;
  if (!w.has_block) {
    reading_ = true;
    w.index = next_++;
    lock.unlock();
    read_next(w);
    lock.lock();
    reading_ = false;
    if (w.input.at_end) {
      all_read_ = true;
      done_.notify_one();
    } else {
      idle_.notify_one();
    }
  }
  w.has_block = false;
  return true;
}

void parallel_converter::convert_block(worker& w) {
  if (!w.start_known) w.start = end_of(w);
  in_turn_sink sink(*this, w);
  line_writer writer(sink);
  convert_lines(w.start, w.input.whole_lines(), writer);
  publish_end(w);
  writer.flush();
  finish(w);
}

void parallel_converter::wake_holder(std::size_t index) {
  for (const auto& w : workers_) {
    if (w->index == index) w->wake.notify_one();
  }
}

vcv_state parallel_converter::end_of(worker& w) {
  std::unique_lock lock(mutex_);
  const end_state& end = ends_[(w.index - 1) % ends_.size()];
  w.wake.wait(lock, [&] { return end.index == w.index - 1; });
  return end.state;
}

void parallel_converter::publish_end(worker& w) {
  std::lock_guard lock(mutex_);
  end_state& end = ends_[w.index % ends_.size()];
  end.state = w.start;
  end.index = w.index;
  wake_holder(w.index + 1);
}

bool parallel_converter::pass_on(worker& w, std::string_view bytes) {
  {
    std::unique_lock lock(mutex_);
    w.wake.wait(lock, [&] { return turn_ == w.index; });
    if (write_failed_) return false;
  }
  // Only the block whose turn it is passes anything on, so the sink has
  // one user at a time.
  if (out_->put(bytes)) return true;
  std::lock_guard lock(mutex_);
  write_failed_ = true;
  return false;
}

void parallel_converter::finish(worker& w) {
  std::unique_lock lock(mutex_);
  w.wake.wait(lock, [&] { return turn_ == w.index; });
  ++turn_;
  wake_holder(turn_);
  done_.notify_one();
}

}  // namespace kalvetta
