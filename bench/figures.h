// Every figure of the benchmark with its target, "met" or "not met": printed where it is
// measured and once more, all of them, at the end.
#pragma once

#include <string>

#include "timing.h"

namespace bench {

// The load average over the last minute, shown beside each measurement: the targets hold on a
// machine whose load is below 1.
double loadAverage();

void atMost(const std::string& figure, double value, double limit);
void underKiB(const std::string& figure, long kib, long limitKiB);

// A pair's medians and their ratio against its target, with the load it was measured under.
void showPairs(const std::string& figure, const std::string& measuredName, const std::string& referenceName,
               const Pairs& pairs, double limit);

void printSummary();

}  // namespace bench
