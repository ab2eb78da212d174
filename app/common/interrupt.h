// Removing the temporary files being written when the user stops the program
// (Ctrl-C, kill, closing the terminal or the console window).
#pragma once

#include <filesystem>

namespace kalvetta {

// Installs the handlers, once per program: for SIGINT, SIGTERM and SIGHUP on
// POSIX systems (a signal the program was started to ignore stays ignored),
// for Ctrl-C, Ctrl-Break and the closing of the console window on Windows.
// Each removes the file named by remove_on_interrupt and then ends the
// program as the event would have without a handler, so a shell sees
// 128 + the signal's number.
void install_interrupt_cleanup();

// Names the one file that an interrupt removes; an empty path names none.
// Returns false, naming none, when the path is too long to be kept.
bool remove_on_interrupt(const std::filesystem::path& path);

// While one lives, an interrupt waits (on POSIX systems it stays pending),
// so creating a file and naming it, or renaming it and naming none, are one
// step inside it.
class interrupts_held {
 public:
  interrupts_held();
  ~interrupts_held();
  interrupts_held(const interrupts_held&) = delete;
  interrupts_held& operator=(const interrupts_held&) = delete;

#ifndef _WIN32
 private:
  // The signals among those handled that were held back already.
  int held_before_ = 0;
#endif
};

}  // namespace kalvetta
