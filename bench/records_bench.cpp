// The record conversions in memory, one block of the record loop at a time (BlockBytes of old
// records, in cache), each on every path this processor runs, side by side with memcpy of the
// block's new bytes. Buffers are page-aligned, as the record loop's are.
//
// By default every benchmark is repeated 9 times in random order (other work on the machine then
// hits all alike) and only the aggregates are shown; the closing table compares the medians:
// the path the converter uses against memcpy, with the target "no slower than memcpy".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "convert/record_blocks.h"
#include "files/record_loop.h"

namespace {

using namespace velt;

struct PageBuffer {
  explicit PageBuffer(std::size_t bytes) : data(static_cast<Byte*>(std::aligned_alloc(4096, (bytes + 4095) / 4096 * 4096))) {}
  ~PageBuffer() { std::free(data); }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  Byte* data;
};

void fillRandom(Byte* bytes, std::size_t count) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    bytes[i] = static_cast<Byte>(state >> 56);
  }
}

struct Conversion {
  const char* name;
  std::size_t oldSize;
  std::size_t newSize;
  RecordsConverter BlockPath::*converter;
};

constexpr Conversion Conversions[] = {
    {"index", OldIndexSize, NewIndexSize, &BlockPath::index},
    {"entry", OldEntrySize, NewEntrySize, &BlockPath::entry},
    {"note", OldNoteSize, NewNoteSize, &BlockPath::note},
    {"storage index", OldFreeSize, NewFreeSize, &BlockPath::free},
    {"keyword", KeywordSize, KeywordSize, &BlockPath::keyword},
};

std::size_t recordsPerBlock(const Conversion& conversion) { return BlockBytes / conversion.oldSize; }

void convertBlock(benchmark::State& state, const Conversion& conversion, RecordsConverter convert) {
  const std::size_t records = recordsPerBlock(conversion);
  PageBuffer old(records * conversion.oldSize);
  PageBuffer out(records * conversion.newSize);
  fillRandom(old.data, records * conversion.oldSize);
  for (auto _ : state) {
    convert(old.data, out.data, records);
    benchmark::DoNotOptimize(out.data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records * conversion.oldSize));
}

// The same number of new bytes, moved by memcpy from a buffer of their size.
void copyNewBytes(benchmark::State& state, const Conversion& conversion) {
  const std::size_t bytes = recordsPerBlock(conversion) * conversion.newSize;
  PageBuffer from(bytes);
  PageBuffer out(bytes);
  fillRandom(from.data, bytes);
  for (auto _ : state) {
    std::memcpy(out.data, from.data, bytes);
    benchmark::DoNotOptimize(out.data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * recordsPerBlock(conversion) * conversion.oldSize));
}

std::string memcpyName(const Conversion& conversion) { return std::string(conversion.name) + "/memcpy"; }
std::string pathName(const Conversion& conversion, const BlockPath& path) {
  return std::string(conversion.name) + "/" + path.name;
}

// Keeps the median of every benchmark, in nanoseconds, and shows everything as usual.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  bool repetitionsGiven = false;
  for (int i = 1; i < argc; ++i) repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
  if (!repetitionsGiven) {
    arguments.push_back(repetitions.data());
    arguments.push_back(interleaving.data());
    arguments.push_back(aggregatesOnly.data());
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

  const auto paths = runnablePaths();
  for (const Conversion& conversion : Conversions) {
    benchmark::RegisterBenchmark(memcpyName(conversion).c_str(), copyNewBytes, conversion);
    for (const BlockPath* path : paths)
      benchmark::RegisterBenchmark(pathName(conversion, *path).c_str(), convertBlock, conversion, path->*conversion.converter);
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const BlockPath& used = *paths.back();
  std::printf("\nBlock conversions in memory: one block of %zu KiB of old records, medians, the converter's path "
              "(%s) against memcpy of the new bytes (target: no slower than memcpy)\n",
              BlockBytes / 1024, used.name);
  for (const Conversion& conversion : Conversions) {
    const auto converted = reporter.medians.find(pathName(conversion, used));
    const auto copied = reporter.medians.find(memcpyName(conversion));
    if (converted == reporter.medians.end() || copied == reporter.medians.end()) continue;  // filtered out
    const double ratio = converted->second / copied->second;
    std::printf("  %-13s %8.0f ns, memcpy of %zu bytes %8.0f ns, ratio %.2f (target at most 1.00): %s%s\n",
                conversion.name, converted->second, recordsPerBlock(conversion) * conversion.newSize, copied->second,
                ratio, ratio <= 1.0 ? "met" : "not met",
                conversion.oldSize == conversion.newSize ? " (the conversion is one memcpy: only noise differs)" : "");
  }
  return 0;
}
