// The user database, asked whole or not at all: the C library answers "no such user" and hands
// over a shorter list of groups where one of its sources could not be asked (a group file it may
// not read, a lookup module that is missing), so the sources are looked at first.
#include "os/posix/user_database.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace velt::os::posix {

namespace {

const Error UnknownOwner{AccessDenied, 0, Detail::UnknownOwner};
const Error Unreachable{InputOutputError, 0, Detail::UserDatabaseUnreachable};

// The sources nsswitch.conf names for a database, without the actions in brackets; "files"
// where the file or its line is missing, as the C library assumes.
std::vector<std::string> sourcesOf(const std::string& database, bool& named) {
  named = false;
  std::ifstream configuration("/etc/nsswitch.conf");
  for (std::string line; std::getline(configuration, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key != database + ":") continue;
    named = true;
    std::vector<std::string> sources;
    bool inAction = false;
    for (std::string word; words >> word;) {
      if (word.front() == '[') inAction = true;
      if (!inAction) sources.push_back(word);
      if (word.back() == ']') inAction = false;
    }
    return sources;
  }
  return {"files"};
}

// Whether a source can be asked: the file of the sources built into the C library can be read,
// the module of any other can be loaded.
bool reachable(const std::string& source, const char* file) {
  if (source == "files" || source == "compat") {
    const int handle = ::open(file, O_RDONLY | O_CLOEXEC);
    if (handle < 0) return false;
    ::close(handle);
    return true;
  }
  if (source == "dns") return true;
  const std::string module = "libnss_" + source + ".so.2";
  return ::dlopen(module.c_str(), RTLD_LAZY) != nullptr;
}

bool allReachable(const char* database, const char* file) {
  bool named = false;
  for (const std::string& source : sourcesOf(database, named))
    if (!reachable(source, file)) return false;
  return true;
}

// Where nsswitch.conf has a line for the lists of groups, it is theirs; else the groups' line.
bool groupSourcesReachable() {
  bool named = false;
  (void)sourcesOf("initgroups", named);
  if (named && !allReachable("initgroups", "/etc/group")) return false;
  return allReachable("group", "/etc/group");
}

// Every group a login gives the user, the primary one too; false where the lookup failed.
bool groupsOf(Owner& owner) {
  int count = 32;
  for (;;) {
    owner.groups.assign(static_cast<std::size_t>(count), 0);
    const int room = count;
    if (::getgrouplist(owner.name.c_str(), owner.gid, owner.groups.data(), &count) >= 0) {
      owner.groups.resize(static_cast<std::size_t>(count));
      return true;
    }
    // Too small: count says how much room the list needs.
    if (count <= room) return false;
  }
}

}  // namespace

Error lookUpOwner(uid_t uid, Owner& owner) {
  errno = 0;
  const passwd* found = ::getpwuid(uid);
  if (found == nullptr) {
    // No such user (the calls say so with these numbers), or a user database that cannot be
    // asked: a failed lookup, or a source that could not be asked and might know the user.
    const bool unknown = errno == 0 || errno == ENOENT || errno == ESRCH || errno == EBADF || errno == EPERM;
    return unknown && allReachable("passwd", "/etc/passwd") ? UnknownOwner : Unreachable;
  }
  owner.name = found->pw_name;
  owner.uid = found->pw_uid;
  owner.gid = found->pw_gid;
  if (!groupsOf(owner) || !groupSourcesReachable()) return Unreachable;
  return {};
}

}  // namespace velt::os::posix
