// Timing for the benchmark: a program run to its end, and two commands timed in pairs, round
// after round, so that whatever else the machine does hits both sides alike.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

struct Measured {
  double seconds;     // wall-clock time
  double cpuSeconds;  // user and system time of the child
  long peakKiB;       // peak resident memory of the child
};

// Runs a program to its end in a directory, its output thrown away; ends the benchmark when it
// fails.
Measured measure(const fs::path& directory, const std::vector<std::string>& command);

double median(std::vector<double> values);

// What pairs of rounds took: the measured side's times, its reference's, and for each round the
// measured side's time over its reference's, wall clock and processor time.
struct Pairs {
  std::vector<Measured> measured, reference;
  std::vector<double> ratios, cpuRatios;
  double measuredSeconds() const;
  double referenceSeconds() const;
  double ratio() const { return median(ratios); }
  double cpuRatio() const { return median(cpuRatios); }
};

// One timed side of a pair: it prepares what it needs untimed and returns what its run took.
using Side = std::function<Measured()>;

// rounds rounds of both sides. Where the sides are independent they take turns at going first;
// where the measured side needs what its reference left (referenceFirst), the reference always
// goes first.
Pairs pairwise(int rounds, const Side& measured, const Side& reference, bool referenceFirst = false);

}  // namespace bench
