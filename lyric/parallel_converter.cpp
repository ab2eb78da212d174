#include "lyric/parallel_converter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "lyric/line_scanner.h"
#include "lyric/line_writer.h"
#include "lyric/spin_wait.h"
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

parallel_options parallel_options::for_cores(unsigned cores) {
  parallel_options options;
  // Three workers beat four, and spinning beat sleeping, on a virtual
  // machine with 15 cores; spinning slowed a file down where every core had
  // a thread of the file.
  options.workers = cores <= 1 ? 0 : std::min<unsigned>(cores, 3);
  options.spin = spin_pays(cores, options.workers + 1);
  return options;
}

parallel_options parallel_options::for_this_machine() {
  return for_cores(std::thread::hardware_concurrency());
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
    if (size == capacity) reserve(std::max<std::size_t>(2 * capacity, 4096));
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
  for (const auto& w : workers_) {
    if (!w->output) w->output.reset(new char[output_size(options_.block_size)]);
  }
  if (!start_threads()) return convert_in_turn(state, first, out);

  {
    std::lock_guard lock(mutex_);
    for (end_state& end : ends_) end.index = no_block;
    turn_ = 0;
    write_failed_ = false;
    failure_ = nullptr;
    failed_block_ = no_block;
    all_read_ = false;
    first.has_block = true;
  }
  idle_.notify_all();
  const bool written = finish_file(state);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (!written) return convert_result::write_failed;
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

convert_result parallel_converter::convert_in_turn(vcv_state& state, worker& first,
                                                   block_sink& out) {
  line_writer writer(out);
  for (;;) {
    convert_lines(state, first.input.whole_lines(), writer);
    if (first.input.at_end || !writer.good()) break;
    first.index = next_++;
    read_next(first);
  }
  if (!writer.flush()) return convert_result::write_failed;
  if (first.input.read_failed) {
    errno = first.input.read_errno;
    return convert_result::read_failed;
  }
  return convert_result::ok;
}

bool parallel_converter::start_threads() {
  bool first_runs = true;
  const auto start = [&] {
    std::lock_guard lock(mutex_);
    for (auto w = workers_.begin(); w != workers_.end();) {
      if (!(*w)->thread.joinable()) {
        try {
          (*w)->thread = std::thread([this, &one = **w] { work(one); });
        } catch (const std::system_error&) {
          // The first worker holds the first block, so it must run.
          if (w == workers_.begin()) {
            first_runs = false;
            return;
          }
          w = workers_.erase(w);
          continue;
        }
      }
      ++w;
    }
  };
  if (options_.around_thread_start) {
    options_.around_thread_start(start);
  } else {
    start();
  }
  return first_runs;
}

bool parallel_converter::finish_file(vcv_state& state) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return !reading_ && (all_read_ || write_failed_) && turn_ == next_; });
  all_read_ = true;
  const std::size_t last = failure_ ? failed_block_ - 1 : next_ - 1;
  if (!failure_) {
    state = ends_[last % ends_.size()].state;
  } else if (failed_block_ > 0 && ends_[last % ends_.size()].index == last) {
    try {
      state = ends_[last % ends_.size()].state;
    } catch (const std::bad_alloc&) {
      // `state` stays as the file found it.
    }
  }
  return !write_failed_;
}

void parallel_converter::work(worker& w) {
  for (;;) {
    try {
      if (!take_block(w)) return;
      convert_block(w);
    } catch (...) {
      give_up(w, std::current_exception());
    }
  }
}

void parallel_converter::give_up(worker& w, std::exception_ptr failure) {
  std::unique_lock lock(mutex_);
  if (!failure_) failure_ = failure;
  failed_block_ = std::min(failed_block_, w.index);
  write_failed_ = true;
  if (!w.published) {
    w.published = true;
    end_state& end = ends_[w.index % ends_.size()];
    end.index = w.index;
    wake_holder(w.index + 1);
  }
  if (!w.finished) {
    w.finished = true;
    wait_spinning(lock, w.wake, options_.spin, [&] { return turn_ == w.index; });
    ++turn_;
    wake_holder(turn_);
  }
  done_.notify_one();
  idle_.notify_all();
}

void parallel_converter::give_back_blocks() noexcept {
  for (const auto& w : workers_) {
    if (w->input.capacity <= options_.block_size) continue;
    w->input.storage.reset();
    w->input.capacity = w->input.size = w->input.lines = 0;
    try {
      w->input.reserve(options_.block_size);
    } catch (const std::bad_alloc&) {
      // The next read asks for its block again.
    }
  }
}

bool parallel_converter::take_block(worker& w) {
  std::unique_lock lock(mutex_);
  wait_spinning(lock, idle_, options_.spin, [&] {
    return stopping_ || w.has_block || (!all_read_ && !reading_ && !write_failed_);
  });
  if (stopping_) return false;
  w.published = w.finished = false;
  if (!w.has_block) {
    reading_ = true;
    w.index = next_++;
    lock.unlock();
    try {
      read_next(w);
    } catch (...) {
      // Nothing more of the file is read once a read has failed so.
      lock.lock();
      reading_ = false;
      all_read_ = true;
      throw;
    }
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
  wait_spinning(lock, w.wake, options_.spin, [&] { return end.index == w.index - 1; });
  return end.state;
}

void parallel_converter::publish_end(worker& w) {
  std::lock_guard lock(mutex_);
  end_state& end = ends_[w.index % ends_.size()];
  end.state = w.start;
  end.index = w.index;
  w.published = true;
  wake_holder(w.index + 1);
}

bool parallel_converter::pass_on(worker& w, std::string_view bytes) {
  {
    std::unique_lock lock(mutex_);
    wait_spinning(lock, w.wake, options_.spin, [&] { return turn_ == w.index; });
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
  wait_spinning(lock, w.wake, options_.spin, [&] { return turn_ == w.index; });
  w.finished = true;
  ++turn_;
  wake_holder(turn_);
  done_.notify_one();
}

}  // namespace kalvetta
