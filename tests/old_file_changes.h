// Old files that someone changes while the program holds them open in their step, for the Linux
// program and the Windows program under wine alike: the ways of changing one, and a run held at
// the line before the change and let through after it.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace old_file_changes {

// Rewritten in place, same size, with the modification time put back as a copy tool does
// (cp -p, rsync -t): only the change time tells.
void rewriteKeepingTimes(const std::filesystem::path& file);
// One byte more at the end.
void appendOneByte(const std::filesystem::path& file);

struct Change {
  const char* what;
  const char* oldName;
  const char* place;
  std::function<void(const std::filesystem::path&)> change;
  // The lines that come out: the last is the one the run is held at, its old file open.
  int reportLines;
};

// The changes to the source of a copy that both programs are held to.
std::span<const Change> copySourceChanges();

// Runs the program on the small archive, held in the write of the change's last line with its
// old file open, changes that file and lets the run end: 105 at the change's place, and the
// lines up to the held one, never a step reported as complete. "console" turns text as the Linux
// program writes it into the bytes of the program under test.
void expectFailure(const Change& c, std::string (*console)(const std::string&));

}  // namespace old_file_changes
