/*
 * Turns measured values into verdict lines. atMost and underKiB each format one line and pass it
 * to record, which prints it at once and keeps it in a file-wide list; showPairs ends in atMost,
 * so its ratio lands there too. printSummary replays the list in the order of measuring, so it
 * belongs after the last measurement.
 */
#include "figures.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

namespace {

std::vector<std::string> summary;

void record(const char* text) {
  std::printf("    %s\n", text);
  summary.emplace_back(text);
}

}  // namespace

double loadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The verdict uses the unrounded value: 1.104 against a limit of 1.10 prints as 1.10 and is still
// "not met".
void atMost(const std::string& figure, double value, double limit) {
  char text[320];
  std::snprintf(text, sizeof text, "%s %.2f (target at most %.2f): %s", figure.c_str(), value, limit,
                value <= limit ? "met" : "not met");
  record(text);
}

// Strict, unlike atMost: a peak of exactly limitKiB is "not met".
void underKiB(const std::string& figure, long kib, long limitKiB) {
  char text[320];
  std::snprintf(text, sizeof text, "%s %ld KiB (target under %ld KiB): %s", figure.c_str(), kib, limitKiB,
                kib < limitKiB ? "met" : "not met");
  record(text);
}

void showPairs(const std::string& figure, const std::string& measuredName, const std::string& referenceName,
               const Pairs& pairs, double limit) {
  std::printf("  %s: median of %zu pairwise rounds, load average %.2f\n", figure.c_str(), pairs.ratios.size(),
              loadAverage());
  std::printf("    %s %.2f ms, %s %.2f ms; processor time ratio %.2f\n", measuredName.c_str(),
              1000 * pairs.measuredSeconds(), referenceName.c_str(), 1000 * pairs.referenceSeconds(), pairs.cpuRatio());
  atMost(figure + ", ratio", pairs.ratio(), limit);
}

void printSummary() {
  std::printf("\nTargets:\n");
  for (const std::string& line : summary) std::printf("  %s\n", line.c_str());
}

}  // namespace bench
