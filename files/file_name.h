// The longest file name the program keeps: a report, a RecordFile and the protected files all
// hold names in arrays of this length.
#pragma once

#include <cstddef>
#include <cstring>

namespace velt {

inline constexpr std::size_t MaxNameLength = 79;

// Copies at most MaxNameLength characters of a name and ends them.
inline void copyName(char (&to)[MaxNameLength + 1], const char* from) {
  std::size_t length = 0;
  while (length < MaxNameLength && from[length] != '\0') ++length;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

}  // namespace velt
