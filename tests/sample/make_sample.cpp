// velt-sample DIRECTORY [MEBIBYTES]: writes a generated archive of old files into a directory.
// Without a size it writes the small archive the tests use; with one, an archive of about that
// many mebibytes, proportioned as a real one: most of it entries and notes, the four copied
// files together about a sixth.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "sample_data.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: velt-sample DIRECTORY [MEBIBYTES]\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::filesystem::create_directories(directory);
  const sample::Sizes sizes = argc == 3 ? sample::proportionedSizes(std::atof(argv[2])) : sample::smallSizes();
  sample::writeOldFiles(directory, sizes);
  return 0;
}
