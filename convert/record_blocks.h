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

using RecordsConverter = void (*)(const Byte* old, Byte* out, std::size_t count);

struct BlockPath {
  const char* name;
  RecordsConverter index;
  RecordsConverter entry;
  RecordsConverter note;
  RecordsConverter free;
  RecordsConverter keyword;
};

// The portable loops.
extern const BlockPath ScalarPath;

// The paths this processor can run: the scalar path first, the path the block converters use
// last.
std::span<const BlockPath* const> runnablePaths();

namespace detail {
// The scalar path's loops, which the vector paths also use for the records left over.
void scalarIndexRecords(const Byte* old, Byte* out, std::size_t count);
void scalarEntryRecords(const Byte* old, Byte* out, std::size_t count);
void scalarNoteRecords(const Byte* old, Byte* out, std::size_t count);
void scalarFreeRecords(const Byte* old, Byte* out, std::size_t count);
void scalarKeywordRecords(const Byte* old, Byte* out, std::size_t count);

// The vector paths this build has, best first, whether or not this processor runs them, and
// whether it does.
struct VectorPath {
  const BlockPath* path;
  bool (*runs)();
};
std::span<const VectorPath> vectorPaths();
}  // namespace detail

}  // namespace velt
