// Waiting for another thread that is about to be done.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#endif

namespace kalvetta {

// How long a waiting thread keeps checking before it sleeps. Waking a thread
// that sleeps cost about 30 microseconds on a virtual machine, as long as a
// block's turn, and a large file hands over thousands of turns.
inline constexpr std::chrono::microseconds spin_time{50};

// Whether `threads` that wait for each other gain by spinning on `cores`
// usable cores: only when the cores outnumber them.
constexpr bool spin_pays(unsigned cores, std::size_t threads) { return cores > threads; }

// Tells the processor that this thread spins, keeping its core: a thread
// that yielded it instead lost it to other programs' work for a whole time
// slice, which made a large file ten times slower on a busy machine.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
  _mm_pause();
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
  __asm__ __volatile__("yield");
#endif
}

// Waits on `changed` until `ready()`, which is called with `lock` held;
// when `spin`, first checks it again for up to spin_time without sleeping.
template <class Ready>
void wait_spinning(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, bool spin,
                   Ready ready) {
  if (spin) {
    const auto until = std::chrono::steady_clock::now() + spin_time;
    while (!ready() && std::chrono::steady_clock::now() < until) {
      lock.unlock();
      // Long enough to leave the lock to the thread that makes `ready()` true.
      for (int i = 0; i < 64; ++i) spin_pause();
      lock.lock();
    }
  }
  changed.wait(lock, ready);
}

}  // namespace kalvetta
