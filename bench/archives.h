// The benchmark's archives: the nine old files of the step table, in two shapes of the same
// proportions, and the names a run leaves behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// The old and the new names of the conversion's steps, in the order it runs them.
std::vector<std::string> oldNames();
std::vector<std::string> newNames();

enum class Shape {
  // The generated sample archive of the tests, proportioned as a real one.
  Project,
  // Random records in the same proportions: texts of any length whose characters include the
  // separator, quotes, line breaks and characters above 127, numbers of any value.
  Random,
};

const char* shapeName(Shape shape);

// Writes an archive of about mebibytes MiB of old files into parent/name (emptied first).
fs::path writeArchive(const fs::path& parent, const std::string& name, double mebibytes, Shape shape);

// The bytes of the old files.
double oldMebibytes(const fs::path& directory);

// Removes what a run, a copy or an export left in the folder, and syncs: no output of an earlier
// run to truncate and no dirty pages of it still being written back, which would otherwise make
// either side of a pair wait at random.
void clearOutputs(const fs::path& directory);

// The folder the plain copies go to (emptied by clearOutputs).
inline constexpr const char* CopyFolder = "plain-copy";

}  // namespace bench
