// Runs a command several times and prints the median wall time in seconds
// and the largest peak resident memory in KiB of its runs. Each run starts
// after a sync, so that no run pays for writing back an earlier one's files.
//
//   measure RUNS STDIN STDOUT COMMAND [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One run of the command; returns its wall time, or a negative number when
// it did not exit with status 0.
double run_once(char** command, const char* input, const char* output, long& max_rss_kib) {
  // Every run starts with nothing left to write back from the run before.
  sync();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input, O_RDONLY);
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  max_rss_kib = std::max(max_rss_kib, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: measure RUNS STDIN STDOUT COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> times;
  long max_rss_kib = 0;
  for (int i = 0; i < runs; ++i) {
    const double t = run_once(argv + 4, argv[2], argv[3], max_rss_kib);
    if (t < 0) {
      std::fprintf(stderr, "measure: %s failed\n", argv[4]);
      return 1;
    }
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  std::printf("%.4f %ld\n", times[times.size() / 2], max_rss_kib);
  return 0;
}
