// The record conversions in memory, one block of the record loop at a time (BlockBytes of old
// records, in cache), each on every path this processor runs, side by side with memcpy of the
// block's new bytes. Buffers are page-aligned, as the record loop's are.
//
// Two more rows show what an entry block costs before anything is converted, on processors
// with AVX2: the AVX2 entry loop's own loads and stores with nothing computed between them, and
// the fewest stores a 161-byte record allows (32 records as 161 whole, aligned 32-byte vectors).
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

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "convert/record_blocks.h"
#include "run/step_frame.h"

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

constexpr const Conversion& EntryConversion = Conversions[1];

std::size_t recordsPerBlock(const Conversion& conversion) { return BlockBytes / conversion.oldSize; }

void convertBlock(benchmark::State& state, const Conversion& conversion, BlockConverter convert) {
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

#if defined(__x86_64__)
// The loads and stores of the AVX2 entry loop in record_blocks_x86.cpp, nothing converted.
__attribute__((target("avx2"))) void entryMovesOfTheLoop(const Byte* old, Byte* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, old += OldEntrySize, out += NewEntrySize) {
    // The texts in four vectors, numbers 0 to 7 in one, numbers 8 and 9 in eight bytes.
    for (std::size_t at = 0; at < 4 * 32; at += 32)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old + at)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + EntryNumbersOffset),
                        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(old + EntryNumbersOffset))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + EntryNumbersOffset + 4 * 8), _mm_loadu_si32(old + EntryNumbersOffset + 2 * 8));
  }
}

// Record r of a group of 32 starts r bytes into an aligned vector (161 = 5 * 32 + 1), so the
// group is 161 aligned vectors: five a record, six for the last. Each is loaded from where its
// record's bytes lie, as a converter that built them in place would load them.
__attribute__((target("avx2"))) void entryMovesInAlignedVectors(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t Group = 32;
  for (std::size_t done = 0; done + Group <= count; done += Group) {
    Byte* vectors = out + done * NewEntrySize;
    for (std::size_t r = 0; r < Group; ++r) {
      const Byte* record = old + (done + r) * OldEntrySize;
      const std::size_t last = r + 1 == Group ? 6 : 5;
      for (std::size_t k = 0; k < last; ++k) {
        // The texts from their own place in the record, the numbers from their 20 bytes.
        const __m256i vector =
            k < 4 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + 32 * k - r))
                  : _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(record + EntryNumbersOffset)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(vectors + (5 * r + k) * 32), vector);
      }
    }
  }
}
#endif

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

constexpr const char* MovesOfTheLoop = "entry/moves of the avx2 loop";
constexpr const char* MovesInAlignedVectors = "entry/moves in aligned vectors";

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
      benchmark::RegisterBenchmark(pathName(conversion, *path).c_str(), convertBlock, conversion, path->*conversion.path);
  }
#if defined(__x86_64__)
  if (std::string(paths.back()->name) == "avx2") {
    benchmark::RegisterBenchmark(MovesOfTheLoop, convertBlock, EntryConversion, entryMovesOfTheLoop);
    benchmark::RegisterBenchmark(MovesInAlignedVectors, convertBlock, EntryConversion, entryMovesInAlignedVectors);
  }
#endif
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const BlockPath& used = usedPath();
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
#if defined(__x86_64__)
  const auto copied = reporter.medians.find(memcpyName(EntryConversion));
  for (const char* moves : {MovesOfTheLoop, MovesInAlignedVectors}) {
    const auto moved = reporter.medians.find(moves);
    if (moved == reporter.medians.end() || copied == reporter.medians.end()) continue;
    std::printf("  %-36s %8.0f ns, ratio %.2f to memcpy (nothing converted)\n", moves, moved->second,
                moved->second / copied->second);
  }
#endif
  return 0;
}
