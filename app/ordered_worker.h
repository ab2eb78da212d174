// A thread that runs tasks one after another while the caller goes on, and
// hands their results back in the order the tasks were given.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "app/interrupt.h"
#include "lyric/spin_wait.h"

namespace kalvetta {

// Runs each Task (a movable object called once, returning its result) on a
// thread of its own, in the order given; where no thread can be started,
// on the caller's thread as it is given. An exception from a task is
// thrown by the take() that gets its result. The thread never takes the
// interrupt signals (see interrupt.h).
template <class Task>
class ordered_worker {
 public:
  using result = std::invoke_result_t<Task&>;

  // With `spin`, the thread and the caller wait for each other as
  // wait_spinning does.
  explicit ordered_worker(bool spin = false) : spin_(spin) {}
  // Waits for the task being run; those not yet started are dropped.
  ~ordered_worker() { stop(); }
  ordered_worker(const ordered_worker&) = delete;
  ordered_worker& operator=(const ordered_worker&) = delete;

  // Queues `task` behind those given before.
  void give(Task task) {
    start_thread();
    std::unique_lock lock(mutex_);
    entry& added = entries_.emplace_back(std::move(task));
    if (!thread_.joinable()) {
      lock.unlock();
      run(added);
      return;
    }
    changed_.notify_all();
  }

  // The result of the oldest task not yet taken, once it has run; one must
  // have been given.
  result take() {
    std::unique_lock lock(mutex_);
    wait_spinning(lock, changed_, spin_, [this] { return entries_.front().done; });
    entry first = std::move(entries_.front());
    entries_.pop_front();
    --run_;
    lock.unlock();
    if (first.failure) std::rethrow_exception(first.failure);
    return std::move(*first.value);
  }

  // The oldest task not yet taken, which may be running; one must have been
  // given. Only what the task leaves as it is may be read from it.
  const Task& oldest() {
    const std::lock_guard lock(mutex_);
    return entries_.front().task;
  }

  // Whether the oldest task not yet taken has run.
  bool ready() {
    const std::lock_guard lock(mutex_);
    return !entries_.empty() && entries_.front().done;
  }

  // The tasks given whose results are not taken yet.
  std::size_t pending() {
    const std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  // A task with its outcome, which stays in place (a deque keeps its
  // elements where they are as others are added or taken at its ends) so
  // that running it needs no allocation on the thread.
  struct entry {
    explicit entry(Task given) : task(std::move(given)) {}
    Task task;
    std::optional<result> value;
    std::exception_ptr failure;
    bool done = false;
  };

  // Runs the task of `e` and marks it done, with its value or failure.
  void run(entry& e) {
    try {
      e.value.emplace(e.task());
    } catch (...) {
      e.failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    e.done = true;
    ++run_;
    changed_.notify_all();
  }

  // Starts the thread unless it runs or could not be started.
  void start_thread() {
    if (thread_.joinable() || no_thread_) return;
    try {
      const interrupts_held held;
      thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
      no_thread_ = true;
    }
  }

  // The thread: runs each task given, in order, until stop().
  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wait_spinning(lock, changed_, spin_, [this] { return run_ < entries_.size() || stopping_; });
      if (stopping_) return;
      entry& next = entries_[run_];
      lock.unlock();
      run(next);
      lock.lock();
    }
  }

  // Ends the thread once its current task is done.
  void stop() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<entry> entries_;  // given, not taken, oldest first
  std::size_t run_ = 0;        // of entries_, those that have run
  const bool spin_;
  bool stopping_ = false;
  bool no_thread_ = false;
  std::thread thread_;
};

}  // namespace kalvetta
