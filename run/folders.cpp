#include "run/folders.h"

#include <vector>

#include "console/console.h"
#include "console/texts.h"
#include "os/os.h"
#include "run/refusal.h"

namespace velt {

namespace {

const char* runFolderName = nullptr;

struct NamedFolder {
  const char* name;
  os::Folder folder;
};

// Every folder is checked, and held from then on, before any is touched, so that one mistyped
// name changes nothing and a later name is never looked up inside an earlier folder.
std::vector<NamedFolder> checkFolders(const char* const* names, std::size_t count) {
  std::vector<NamedFolder> folders;
  for (std::size_t i = 0; i < count; ++i) {
    NamedFolder named{names[i], {}};
    if (const os::Error error = os::openFolder(named.name, named.folder)) refuseFolder(named.name, error);
    bool again = false;
    for (const NamedFolder& earlier : folders) again = again || os::sameFile(earlier.folder.identity, named.folder.identity);
    if (!again) folders.push_back(named);
  }
  return folders;
}

void writeFolderLine(const char* name) {
  char shown[256];
  copyShownName(shown, sizeof shown, name);
  console::writeText(texts::FolderLineStart);
  console::writeText(shown);
  console::endLine();
}

void enter(const NamedFolder& named) {
  if (const os::Error error = os::enterFolder(named.folder)) failOnFolder(named.name, error);
}

// The administrator works in another user's folder as its owner would, and is the
// administrator again before the next folder.
int runAsOwner(const char* name, FolderRun run) {
  if (const os::Error error = os::takeOnDirectoryOwner()) failOnFolder(name, error);
  const int status = run();
  os::returnToOwnIdentity();
  return status;
}

}  // namespace

void runInEachFolder(const char* const* names, std::size_t count, FolderRun run, AfterNonZero after) {
  if (count == 0) {
    refuseConsoleOnOldFiles();
    os::endRun(runAsOwner(".", run));
  }
  const std::vector<NamedFolder> folders = checkFolders(names, count);
  // Where the console output is an old file of any folder, no folder is touched.
  for (const NamedFolder& named : folders) {
    enter(named);
    refuseConsoleOnOldFiles();
  }
  const bool several = folders.size() > 1;
  int firstNonZero = CompleteStatus;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (several) {
      if (i > 0) console::writeLine("");
      writeFolderLine(folders[i].name);
    }
    enter(folders[i]);
    runFolderName = folders[i].name;
    const int status = runAsOwner(folders[i].name, run);
    if (status != CompleteStatus && after == AfterNonZero::Stop) os::endRun(status);
    if (firstNonZero == CompleteStatus) firstNonZero = status;
  }
  os::endRun(firstNonZero);
}

const char* currentFolderName() { return runFolderName; }

}  // namespace velt
