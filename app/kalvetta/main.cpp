#include <string>
#include <vector>

#include "app/common/console_program.h"
#include "app/common/platform.h"
#include "app/kalvetta/run.h"

#ifdef _WIN32
// Windows hands over the arguments as UTF-16; the wide entry point gets them
// whole, whatever the system's code page.
int wmain(int argc, wchar_t** argv) {
  return kalvetta::run_console_program("kalvetta", kalvetta::usage_text,
                                       kalvetta::usage_rule::before_double_dash,
                                       kalvetta::program_args(argc, argv), kalvetta::run);
}
#else
int main(int argc, char** argv) {
  return kalvetta::run_console_program("kalvetta", kalvetta::usage_text,
                                       kalvetta::usage_rule::before_double_dash,
                                       kalvetta::program_args(argc, argv), kalvetta::run);
}
#endif
