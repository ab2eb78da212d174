// Waiting for a turn that another thread is about to give.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kalvetta {

// How long a waiting thread keeps checking before it sleeps. Waking a thread
// that sleeps cost about 30 microseconds on a virtual machine, as long as a
// block's turn, and a large file hands over thousands of turns.
inline constexpr std::chrono::microseconds spin_time{50};

// Waits on `changed` until `ready()`, which is called with `lock` held;
// when `spin`, first checks it again for up to spin_time without sleeping.
template <class Ready>
void wait_for_turn(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, bool spin,
                   Ready ready) {
  if (spin) {
    const auto until = std::chrono::steady_clock::now() + spin_time;
    while (!ready() && std::chrono::steady_clock::now() < until) {
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
    }
  }
  changed.wait(lock, ready);
}

}  // namespace kalvetta
