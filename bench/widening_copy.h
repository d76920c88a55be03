// The floor of any converter built on read and write calls: a copy through user space that
// reads each old file in the conversion's blocks and writes as many bytes as the conversion
// writes for it, with no more work per byte than a memcpy. Run by velt-bench as a program of
// its own, so that it starts as the converter does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The first argument that makes velt-bench this copy.
inline constexpr const char* WideningCopyOption = "--widening-copy";

// The copy's command line: into the folder `into`, each old file by its name, with the new
// file's byte count beside it.
struct WideningCopyFile {
  std::string oldName;
  std::uintmax_t newBytes;
};
std::vector<std::string> wideningCopyCommand(const std::string& into, const std::vector<WideningCopyFile>& files);

// velt-bench --widening-copy INTO OLD NEWBYTES [OLD NEWBYTES ...]; returns the exit status.
int runWideningCopy(int argc, char** argv);

}  // namespace bench
