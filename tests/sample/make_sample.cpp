// velt-sample DIRECTORY [MEBIBYTES]: writes a generated archive of old files into a directory.
// Without a size it writes the small archive the tests use; with one, an archive of about that
// many mebibytes, proportioned as a real one: most of it entries and notes, the four copied
// files together about a sixth.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "sample_data.h"

namespace {

sample::Sizes proportionedSizes(double mebibytes) {
  const double bytes = mebibytes * 1024 * 1024;
  sample::Sizes sizes;
  sizes.entries = static_cast<std::uint64_t>(bytes * 0.45 / 141);
  sizes.notes = static_cast<std::uint64_t>(bytes * 0.25 / 80);
  sizes.index = static_cast<std::uint64_t>(bytes * 0.05 / 4);
  sizes.free = static_cast<std::uint64_t>(bytes * 0.03 / 2);
  sizes.keywords = static_cast<std::uint64_t>(bytes * 0.05 / 64);
  sizes.sources = static_cast<std::uint64_t>(bytes * 0.03);
  sizes.geographic = static_cast<std::uint64_t>(bytes * 0.04);
  sizes.subjects = static_cast<std::uint64_t>(bytes * 0.04);
  sizes.registry = static_cast<std::uint64_t>(bytes * 0.06);
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: velt-sample DIRECTORY [MEBIBYTES]\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::filesystem::create_directories(directory);
  const sample::Sizes sizes = argc == 3 ? proportionedSizes(std::atof(argv[2])) : sample::smallSizes();
  sample::writeOldFiles(directory, sizes);
  return 0;
}
