// Runs the built converter as a child process in a directory and collects what it did: its
// standard output and standard error, byte for byte, and how it ended.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "sample/sample_data.h"

namespace program {

struct Options {
  // The program's arguments, after its name.
  std::vector<std::string> arguments;
  // Run as an unprivileged user when the tests run as root, so that access rights hold.
  bool unprivileged = false;
  // Run as this user of the user database, with the groups a login gives (the tests run as root).
  std::optional<uid_t> asUser;
  // A file-size limit in bytes, set in the child before it runs the program.
  std::optional<long> fileSizeLimit;
  // Extra environment entries, NAME=value.
  std::vector<std::string> environment;
  // Standard output goes here instead of to the collecting pipe (the run then collects none).
  int standardOutput = -1;
  // In place of the arguments: the command line after the program's name, passed on whole as
  // cmd does (a Windows program only; the runtime's quoting of each argument cannot make it).
  std::optional<std::string> commandLine;
  // Run in the child right before the program starts, to set up odd conditions.
  std::function<void()> inChild;
};

struct Child {
  pid_t pid = -1;
  int outPipe = -1;  // -1 when standard output went elsewhere
  int errPipe = -1;
};

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when the child was killed by a signal
};

Outcome run(const std::filesystem::path& directory, const Options& options = {});

// The same in two halves, for tests that act on the program while it runs.
Child start(const std::filesystem::path& directory, const Options& options = {});
Outcome finish(Child& child);

// The path of the built program, and the uid an unprivileged run uses.
std::filesystem::path converterPath();
uid_t unprivilegedUid();

// True where the program runs under an emulator of another processor: its process is then the
// emulator's, which makes this machine's system calls, by this machine's numbers.
bool emulated();

// A fresh directory under the temporary folder (TMPDIR, else /tmp), removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

sample::Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const sample::Bytes& bytes);

// Every entry of a directory by name: "file:" and the content of a regular file, "dir" for a
// directory, "link:" and the target of a symbolic link (never followed).
std::map<std::string, std::string> snapshot(const std::filesystem::path& directory);

}  // namespace program
