/*
 * Judges the directory a program run leaves behind against a snapshot taken before it. The
 * expected state of each new file comes either from the caller or from how far the report on
 * standard output got. Problems are gathered into one string, so a single check names everything
 * wrong, and an empty string means the directory is as expected.
 */
#include "run_state.h"

namespace run_state {

namespace {

// The line of the complete report that ends each step: five lines per record conversion after
// the three banner lines, two per byte copy.
constexpr int StepEndLines[] = {8, 13, 18, 23, 28, 30, 32, 34, 36};

bool isPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// Gives bytes the form in which a snapshot holds a regular file, so the two compare directly; an
// empty file is just "file:", which still counts as a prefix of its complete form.
std::string asFile(const sample::Bytes& bytes) { return "file:" + std::string(bytes.begin(), bytes.end()); }

}  // namespace

// Counts the steps whose last line is out: 15 lines reach the ends 8 and 13 but not 18, so two
// steps are finished.
int finishedSteps(const std::string& out) {
  const int lines = expected::lineCount(out);
  int finished = 0;
  for (int end : StepEndLines) finished += end <= lines;
  return finished;
}

// With two steps finished, files 0 and 1 must be complete and file 2, in work when the output
// stopped, may be missing or cut short. Later files keep the default kind. With all nine finished,
// no file gets PrefixOrNone.
NewFilesLeft leftAfter(const std::string& out) {
  NewFilesLeft left;
  const std::size_t finished = static_cast<std::size_t>(finishedSteps(out));
  for (std::size_t step = 0; step < left.size(); ++step) {
    if (step < finished) left[step].kind = Left::Complete;
    if (step == finished) left[step].kind = Left::PrefixOrNone;
  }
  return left;
}

std::string checkFiles(const std::filesystem::path& directory, const sample::Sizes& sizes, const NewFilesLeft& left,
                       const std::map<std::string, std::string>& before) {
  std::string problems;
  auto after = program::snapshot(directory);
  for (std::size_t i = 0; i < left.size(); ++i) {
    const std::string name = expected::NewFiles[i].name;
    const auto found = after.find(name);
    const bool there = found != after.end();
    switch (left[i].kind) {
      case Left::Complete:
        if (!there || found->second != asFile(expected::newFileBytes(name, sizes)))
          problems += name + " is not complete; ";
        break;
      case Left::Exactly:
        if (!there || found->second != asFile(left[i].bytes)) problems += name + " does not hold what it must; ";
        break;
      case Left::PrefixOrNone:
        if (there && !isPrefix(found->second, asFile(expected::newFileBytes(name, sizes))))
          problems += name + " is no prefix of its complete form; ";
        break;
      case Left::Untouched: {
        const auto earlier = before.find(name);
        if (earlier == before.end() && there) problems += name + " was created; ";
        if (earlier != before.end() && (!there || found->second != earlier->second)) problems += name + " was touched; ";
        break;
      }
    }
    // Erased only after its content is compared, so that the last loop does not report an expected
    // new file as having appeared.
    if (there) after.erase(found);
  }
  // What is left are the old files and whatever else was there: unchanged, and nothing new.
  for (const auto& [name, content] : before) {
    bool newFile = false;
    for (const auto& file : expected::NewFiles) newFile |= name == file.name;
    // New files present before the run were already judged by their kind above.
    if (newFile) continue;
    const auto found = after.find(name);
    if (found == after.end()) {
      problems += name + " is gone; ";
    } else {
      if (found->second != content) problems += name + " was changed; ";
      after.erase(found);
    }
  }
  for (const auto& entry : after) problems += entry.first + " appeared; ";
  return problems;
}

std::string checkFiles(const std::filesystem::path& directory, const sample::Sizes& sizes, const std::string& out,
                       const std::map<std::string, std::string>& before) {
  return checkFiles(directory, sizes, leftAfter(out), before);
}

}  // namespace run_state
