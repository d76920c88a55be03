// The ways the block converters of records.h can do their work. Every path gives the same bytes
// as the single-record converters applied record by record; the tests compare them.
//
// The scalar path is plain C++ for any host. The vector paths are for x86-64: SSE2, which every
// x86-64 processor has, is built in; anything newer is only chosen at run time, when the
// processor reports it, so the program runs on any x86-64 and is never built for one model.
#pragma once

#include <cstddef>
#include <span>

#include "convert/records.h"

namespace velt {

struct BlockPath {
  const char* name;
  BlockConverter index;
  BlockConverter entry;
  BlockConverter note;
  BlockConverter free;
  BlockConverter keyword;
};

// The portable loops.
extern const BlockPath ScalarPath;

// The paths this processor can run, in the order of the one list of paths in record_blocks.cpp:
// the scalar path first, then each vector path after the one it improves on.
std::span<const BlockPath* const> runnablePaths();

// The path the block converters use: the last runnable one.
const BlockPath& usedPath();

// The five conversions, each as its single-record converter (the definition), its place in a
// path and the block converter of records.h, for the tests, the fuzz target and the benchmark.
struct Conversion {
  const char* name;
  std::size_t oldSize;
  std::size_t newSize;
  void (*single)(const Byte* old, Byte* out);
  BlockConverter BlockPath::*path;
  BlockConverter used;
};

inline constexpr Conversion Conversions[] = {
    {"index", OldIndexSize, NewIndexSize, convertRecordAt<OldIndexSize, NewIndexSize, convertIndex>,
     &BlockPath::index, convertIndexRecords},
    {"entry", OldEntrySize, NewEntrySize, convertRecordAt<OldEntrySize, NewEntrySize, convertEntry>,
     &BlockPath::entry, convertEntryRecords},
    {"note", OldNoteSize, NewNoteSize, convertRecordAt<OldNoteSize, NewNoteSize, convertNote>, &BlockPath::note,
     convertNoteRecords},
    {"storage index", OldFreeSize, NewFreeSize, convertRecordAt<OldFreeSize, NewFreeSize, convertFree>,
     &BlockPath::free, convertFreeRecords},
    {"keyword", KeywordSize, KeywordSize, convertRecordAt<KeywordSize, KeywordSize, convertKeyword>,
     &BlockPath::keyword, convertKeywordRecords},
};

namespace detail {
// The scalar path's loops, which the vector paths also use for the records left over.
void scalarIndexRecords(const Byte* old, Byte* out, std::size_t count);
void scalarEntryRecords(const Byte* old, Byte* out, std::size_t count);
void scalarNoteRecords(const Byte* old, Byte* out, std::size_t count);
void scalarFreeRecords(const Byte* old, Byte* out, std::size_t count);
void scalarKeywordRecords(const Byte* old, Byte* out, std::size_t count);

#if defined(__x86_64__) || defined(_M_X64)
// The vector paths of record_blocks_x86.cpp, and whether this processor runs the ones beyond SSE2.
extern const BlockPath Sse2Path;
extern const BlockPath Ssse3Path;
extern const BlockPath Avx2Path;
bool hasSsse3();
bool hasAvx2();
#endif
}  // namespace detail

}  // namespace velt
