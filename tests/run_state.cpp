#include "run_state.h"

#include "expected.h"

namespace run_state {

namespace {

// The line of the complete report that ends each step: five lines per record conversion after
// the three banner lines, two per byte copy.
constexpr int StepEndLines[] = {8, 13, 18, 23, 28, 30, 32, 34, 36};

bool isPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

}  // namespace

int finishedSteps(const std::string& out) {
  const int lines = expected::lineCount(out);
  int finished = 0;
  for (int end : StepEndLines) finished += end <= lines;
  return finished;
}

std::string checkFiles(const std::filesystem::path& directory, const sample::Sizes& sizes, const std::string& out,
                       const std::map<std::string, std::string>& oldFiles) {
  std::string problems;
  auto after = program::snapshot(directory);
  const int finished = finishedSteps(out);
  int step = 0;
  for (const auto& file : expected::NewFiles) {
    ++step;
    const auto bytes = expected::newFileBytes(file.name, sizes);
    const std::string complete = "file:" + std::string(bytes.begin(), bytes.end());
    const auto found = after.find(file.name);
    if (step <= finished) {
      if (found == after.end() || found->second != complete) problems += std::string(file.name) + " is not complete; ";
    } else if (step == finished + 1) {
      if (found != after.end() && !isPrefix(found->second, complete))
        problems += std::string(file.name) + " is no prefix of its complete form; ";
    } else if (found != after.end()) {
      problems += std::string(file.name) + " was created by a later step; ";
    }
    after.erase(file.name);
  }
  if (after != oldFiles) problems += "the old files changed; ";
  return problems;
}

}  // namespace run_state
