// The one seam to the operating system's file functions. Every call retries when a signal
// interrupts it (EINTR) and reports failure as -1 with the host's errno left in place, so that
// callers can take errno unchanged as the error number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velt::os {

int openForReading(const char* name);
int createTruncated(const char* name);
long readSome(int handle, void* buffer, std::size_t count);
long writeSome(int handle, const void* buffer, std::size_t count);
std::int64_t length(int handle);
int close(int handle);

// Writes all bytes, continuing after partial writes; gives up silently on any other failure.
// For the console and the failure report, which never fail.
void writeAllOrNothing(int handle, const void* buffer, std::size_t count);

}  // namespace velt::os
