#include "run/folders.h"

#include <cstdio>
#include <vector>

#include "console/console.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "files/record_file.h"
#include "os/os.h"
#include "files/causes.h"
#include "run/refusal.h"
#include "run/steps.h"

namespace velt {

namespace {

// The name given for the folder of the current run; none for the current folder.
const char* givenFolderName = nullptr;

// One folder's run as the platform starts it, in this process or in one of the owner's.
struct FolderJob {
  FolderRun run;
  const RunOptions& options;
};

int runJob(const void* job) {
  const FolderJob& folderJob = *static_cast<const FolderJob*>(job);
  return folderJob.run(folderJob.options);
}

struct NamedFolder {
  const char* name;
  os::Folder folder;
};

// Every folder is checked, and held from then on, before any is touched, so that one mistyped
// name changes nothing and a later name is never looked up inside an earlier folder.
std::vector<NamedFolder> checkFolders(const char* const* names, std::size_t count) {
  os::allowHeldFolders(count);
  std::vector<NamedFolder> folders;
  for (std::size_t i = 0; i < count; ++i) {
    NamedFolder named{names[i], {}};
    if (const os::Error error = os::openFolder(named.name, named.folder)) refuseFolder(named.name, error);
    bool again = false;
    for (const NamedFolder& earlier : folders) again = again || os::sameFile(earlier.folder.identity, named.folder.identity);
    // A folder named again holds no descriptor of its own.
    if (again) {
      os::closeFolder(named.folder);
    } else {
      folders.push_back(named);
    }
  }
  return folders;
}

void writeFolderLine(const char* name) {
  char shown[256];
  console::copyShownName(shown, sizeof shown, name);
  char line[sizeof shown + 16];
  std::snprintf(line, sizeof line, "%s%s", texts::FolderLineStart, shown);
  os::nameFolderOfRun(line);
  console::writeText(texts::FolderLineStart);
  console::writeText(shown);
  console::endLine();
}

void enter(const NamedFolder& named) {
  if (const os::Error error = os::enterFolder(named.folder)) failOnFolder(named.name, error);
}

// The administrator's work in another user's folder is done by a process of the owner's, one
// per folder, so that the administrator is the administrator again in the next.
int runAsOwner(const char* name, const FolderJob& job) {
  int status = CompleteStatus;
  bool ran = false;
  if (const os::Error error = os::runAsDirectoryOwner(runJob, &job, status, ran)) failOnFolder(name, error);
  if (ran) return status;
  status = runJob(&job);
  os::unlockDirectory();
  return status;
}

}  // namespace

const char* runFolderName() {
  if (givenFolderName != nullptr) return givenFolderName;
  static char path[FolderPathRoom];
  os::currentFolderPath(path, sizeof path);
  return path;
}

void lockWorkingDirectory() {
  // Judged first, as the user the work is done as: the lock's name is looked at as any other.
  os::judgeWorkingDirectory();
  const os::Error error = os::lockDirectory();
  if (!error) return;
  // Another run's lock: the folder as the user knows it; the lock file's own refusal names it.
  if (error.detail == os::Detail::None) failOnRunFolder(runFolderName(), error, FailurePlace::LockDirectory);
  if (error.detail == os::Detail::OtherUsersFile) failOnOtherUsersLockFile(error);
  endOnFailure(os::LockFileName, error, FailurePlace::LockDirectory);
}

void runInEachFolder(const char* const* names, std::size_t count, FolderRun run, const RunOptions& options,
                     AfterNonZero after) {
  const FolderJob job{run, options};
  if (count == 0) {
    refuseConsoleOnOldFiles();
    os::endRun(runAsOwner(".", job));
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
    givenFolderName = folders[i].name;
    const int status = runAsOwner(folders[i].name, job);
    if (status != CompleteStatus && after == AfterNonZero::Stop) os::endRun(status);
    if (firstNonZero == CompleteStatus) firstNonZero = status;
  }
  os::endRun(firstNonZero);
}

const char* currentFolderName() { return givenFolderName; }

}  // namespace velt
