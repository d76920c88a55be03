// The record conversions in memory, one block of records at a time, as the record loop runs them.
#include <benchmark/benchmark.h>

#include <vector>

#include "convert/records.h"

namespace {

using namespace velt;

template <std::size_t OldSize, std::size_t NewSize, void (*Convert)(const Byte*, Byte*, std::size_t)>
void convertBlock(benchmark::State& state) {
  // As many records as one block of the record loop holds.
  const std::size_t records = 256 * 1024 / OldSize;
  std::vector<Byte> old(records * OldSize);
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<Byte>(i * 37 + 11);
  std::vector<Byte> out(records * NewSize);
  for (auto _ : state) {
    Convert(old.data(), out.data(), records);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * old.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}

BENCHMARK(convertBlock<OldIndexSize, NewIndexSize, convertIndexRecords>)->Name("index");
BENCHMARK(convertBlock<OldEntrySize, NewEntrySize, convertEntryRecords>)->Name("entry");
BENCHMARK(convertBlock<OldNoteSize, NewNoteSize, convertNoteRecords>)->Name("note");
BENCHMARK(convertBlock<OldFreeSize, NewFreeSize, convertFreeRecords>)->Name("storage index");
BENCHMARK(convertBlock<KeywordSize, KeywordSize, convertKeywordRecords>)->Name("keyword");

}  // namespace
