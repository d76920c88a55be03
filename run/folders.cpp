#include "run/folders.h"

#include <vector>

#include "console/console.h"
#include "os/os.h"
#include "run/refusal.h"

namespace velt {

namespace {

constexpr const char* FolderLineStart = "Ordner: ";
constexpr int CompleteStatus = 0;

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
  console::writeText(FolderLineStart);
  console::writeText(shown);
  console::endLine();
}

}  // namespace

void runInEachFolder(const char* const* names, std::size_t count, FolderRun run, AfterNonZero after) {
  if (count == 0) os::endRun(run());
  const std::vector<NamedFolder> folders = checkFolders(names, count);
  const bool several = folders.size() > 1;
  int firstNonZero = CompleteStatus;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (several) {
      if (i > 0) console::writeLine("");
      writeFolderLine(folders[i].name);
    }
    if (const os::Error error = os::enterFolder(folders[i].folder)) failOnFolder(folders[i].name, error);
    const int status = run();
    if (status != CompleteStatus && after == AfterNonZero::Stop) os::endRun(status);
    if (firstNonZero == CompleteStatus) firstNonZero = status;
  }
  os::endRun(firstNonZero);
}

}  // namespace velt
