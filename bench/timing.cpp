/*
 * Runs commands as child processes and compares them in rounds. measure yields the wall time,
 * processor time and peak memory of one process; pairwise calls two sides in turn and keeps both
 * results and their ratios for each round; median condenses such lists into one figure. A command
 * that exits with an error ends the whole benchmark.
 */
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

}  // namespace

Measured measure(const fs::path& directory, const std::vector<std::string>& command) {
  std::fflush(stdout);  // or the child would print the parent's buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child; getrusage with RUSAGE_CHILDREN would mix in the
  // earlier ones.
  wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed in %s\n", command[0].c_str(), command.size() > 1 ? command[1].c_str() : "",
                 directory.c_str());
    std::exit(1);
  }
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// Takes a copy because it sorts. An even count averages the middle two, so 1, 2, 4, 9 gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

double medianSeconds(const std::vector<Measured>& runs) {
  std::vector<double> values;
  for (const Measured& run : runs) values.push_back(run.seconds);
  return median(values);
}

}  // namespace

double Pairs::measuredSeconds() const { return medianSeconds(measured); }
double Pairs::referenceSeconds() const { return medianSeconds(reference); }

Pairs pairwise(int rounds, const Side& measured, const Side& reference, bool referenceFirst) {
  Pairs pairs;
  for (int round = 0; round < rounds; ++round) {
    Measured a{}, b{};
    // The sides swap places each round so that neither always goes first; referenceFirst fixes the
    // order for a measured side that works on what the reference leaves behind.
    if (referenceFirst || round % 2 == 1) {
      b = reference();
      a = measured();
    } else {
      a = measured();
      b = reference();
    }
    pairs.measured.push_back(a);
    pairs.reference.push_back(b);
    // Divided within the round, so load that slows both sides alike cancels out: 30 ms over 20 ms
    // and 60 over 40 are both 1.5.
    pairs.ratios.push_back(a.seconds / b.seconds);
    pairs.cpuRatios.push_back(b.cpuSeconds > 0 ? a.cpuSeconds / b.cpuSeconds : 0);
  }
  return pairs;
}

}  // namespace bench
