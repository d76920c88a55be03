#include "program.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#ifndef VELTCONV_LAUNCHER
// The command that runs the converter, for a converter built for another system (wine, or an
// emulator of another processor): its words as string literals, "word","word". None here.
#define VELTCONV_LAUNCHER
#endif

namespace program {

namespace {

constexpr uid_t Nobody = 65534;

void fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

// A new directory NAME-XXXXXX in the temporary folder (TMPDIR, else /tmp), open only to its owner.
std::filesystem::path newTempDirectory(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) fail("mkdtemp");
  return pattern;
}

// The program, copied where an unprivileged user may run it, once per test process.
std::filesystem::path reachableConverter() {
  struct CopyDir {
    std::filesystem::path directory;
    CopyDir() {
      directory = newTempDirectory("veltconv-bin");
      std::filesystem::copy_file(converterPath(), directory / "veltconv");
      std::filesystem::permissions(directory, std::filesystem::perms(0755));
    }
    ~CopyDir() {
      std::error_code ignored;
      std::filesystem::remove_all(directory, ignored);
    }
  };
  static const CopyDir copy;
  return copy.directory / "veltconv";
}

void drain(int outPipe, int errPipe, Outcome& outcome) {
  pollfd fds[2] = {{outPipe, POLLIN, 0}, {errPipe, POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open = (outPipe >= 0) + (errPipe >= 0);
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

const std::vector<std::string>& launcherWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> given{VELTCONV_LAUNCHER};
    std::erase(given, std::string());
    return given;
  }();
  return words;
}

// The value of a variable in an environment, "" where it is unset.
std::string valueIn(const std::vector<std::string>& environment, const std::string& name) {
  std::string value;
  for (const std::string& entry : environment)
    if (entry.rfind(name + "=", 0) == 0) value = entry.substr(name.size() + 1);
  return value;
}

// Wine reads the Linux arguments in the character set of the caller's locale: names beyond
// ASCII survive only in UTF-8, whatever locale the caller has (none, C). The language wine
// reports stays the caller's: a locale of LC_ALL moves to LC_MESSAGES.
[[maybe_unused]] void withUtf8Characters(std::vector<std::string>& environment) {
  std::string characters = valueIn(environment, "LC_ALL");
  if (characters.empty()) characters = valueIn(environment, "LC_CTYPE");
  if (characters.empty()) characters = valueIn(environment, "LANG");
  for (char& c : characters) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (characters.find("utf-8") != std::string::npos || characters.find("utf8") != std::string::npos) return;
  const std::string all = valueIn(environment, "LC_ALL");
  std::erase_if(environment, [&all](const std::string& entry) {
    return entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_CTYPE=", 0) == 0 ||
           (!all.empty() && entry.rfind("LC_MESSAGES=", 0) == 0);
  });
  if (!all.empty()) environment.push_back("LC_MESSAGES=" + all);
  environment.push_back("LC_CTYPE=C.UTF-8");
}

}  // namespace

std::filesystem::path converterPath() { return VELTCONV_PATH; }

uid_t unprivilegedUid() { return geteuid() == 0 ? Nobody : geteuid(); }

bool emulated() {
#ifdef VELTCONV_EMULATED
  return true;
#else
  return false;
#endif
}

Child start(const std::filesystem::path& directory, const Options& options) {
  const bool dropRights = (options.unprivileged || options.asUser) && geteuid() == 0;
  const std::string program = dropRights ? reachableConverter().string() : converterPath().string();
  std::vector<std::string> environment;
  // An entry of the options takes the place of an inherited one of the same name.
  for (char** entry = environ; *entry; ++entry) {
    const std::string inherited = *entry;
    const std::string name = inherited.substr(0, inherited.find('=') + 1);
    bool replaced = false;
    for (const std::string& extra : options.environment) replaced = replaced || extra.rfind(name, 0) == 0;
    if (!replaced) environment.push_back(inherited);
  }
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
#ifdef VELT_WINEPREFIX
  withUtf8Characters(environment);
#endif
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  if (options.commandLine) {
#ifdef VELT_RAW_COMMAND_LINE
    // wine shows the Linux root as drive Z:.
    std::string windowsPath = "Z:" + program;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    arguments = {VELT_RAW_COMMAND_LINE, windowsPath, *options.commandLine};
#else
    throw std::logic_error("a command line passed on whole is for the Windows program only");
#endif
  }
  arguments.insert(arguments.begin(), launcherWords().begin(), launcherWords().end());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) fail("pipe");
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(options.standardOutput >= 0 ? options.standardOutput : outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit) {
      const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit), static_cast<rlim_t>(*options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // The unprivileged user of the access tests works in a folder of her own, as the runner
    // does, unless the test made it one that others may write.
    if (dropRights && !options.asUser) {
      struct stat folder {};
      if (stat(".", &folder) == 0 && folder.st_uid == 0 && (folder.st_mode & S_IWOTH) == 0 &&
          chown(".", Nobody, Nobody) != 0)
        _exit(126);
    }
    if (options.asUser) {
      const passwd* user = getpwuid(*options.asUser);
      if (user == nullptr || initgroups(user->pw_name, user->pw_gid) != 0 || setgid(user->pw_gid) != 0 ||
          setuid(user->pw_uid) != 0)
        _exit(126);
    } else if (dropRights && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
      _exit(126);
    }
    if (options.inChild) options.inChild();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  Child child{pid, outPipe[0], errPipe[0]};
  if (options.standardOutput >= 0) {
    close(child.outPipe);
    child.outPipe = -1;
  }
  return child;
}

Outcome finish(Child& child) {
  Outcome outcome;
  drain(child.outPipe, child.errPipe, outcome);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

Outcome run(const std::filesystem::path& directory, const Options& options) {
  Child child = start(directory, options);
  return finish(child);
}

TempDir::TempDir() {
  path_ = newTempDirectory("veltconv-test");
  // The user's own folder, which no one else may write: a folder others may write is a shared
  // one, where the program follows no link and writes no FIFO (tests of those make their own).
  std::filesystem::permissions(path_, std::filesystem::perms(0755));
}

namespace {

// Gives the owner every right on a directory and on each directory below it, never following a
// link: a test may have taken rights away (a folder without access), and without reading, writing
// and searching a directory its owner can remove nothing in it.
void openToOwner(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (fs::directory_iterator entry(directory, ignored), end; entry != end; entry.increment(ignored))
    if (entry->symlink_status(ignored).type() == fs::file_type::directory) openToOwner(entry->path());
}

}  // namespace

TempDir::~TempDir() {
  openToOwner(path_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

sample::Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const sample::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string& value = entries[entry.path().filename().string()];
    if (entry.is_symlink()) {
      value = "link:" + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      value = "dir";
    } else {
      const sample::Bytes bytes = readFile(entry.path());
      value = "file:" + std::string(bytes.begin(), bytes.end());
    }
  }
  return entries;
}

}  // namespace program
