// Whether a folder is shared: whether someone other than the user the work is done as may write
// it. Then the program follows no link there and touches nothing but the regular files the folder
// itself holds, as the kernel does with links and FIFOs in shared sticky folders: no member can
// make the user's own rights work for him. The administrator counts as no one here.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"
#include "os/posix/sharing.h"

namespace velt::os {

namespace {

bool shared = false;

// The program's own folder inside the working directory that was judged there (the export's),
// and whether it is shared; judged again in each working directory.
char subfolder[64] = "";
bool subfolderShared = false;
int subfolderHandle = -1;

// A folder as the judgement looks at it: by a handle opened for reading where there is one (a
// folder the program made its own), else by its name (the working directory, which the user may
// be allowed to enter but not to list).
struct Judged {
  int handle;
  const char* name;
};

// File systems whose rights the program cannot read: a server decides (NFS, SMB) or a program
// does (FUSE).
bool rightsAreElsewhere(const struct statfs& system) {
  constexpr std::uint32_t Nfs = 0x6969, Smb = 0x517B, Cifs = 0xFF534D42, Smb2 = 0xFE534D42, Fuse = 0x65735546;
  const auto type = static_cast<std::uint32_t>(system.f_type);
  return type == Nfs || type == Smb || type == Cifs || type == Smb2 || type == Fuse;
}

// Whether a user other than this one is known in the group: a member, or a user whose primary
// group it is, as far as the user database enumerates them.
bool otherUserInGroup(gid_t groupId, uid_t user) {
  const passwd* self = ::getpwuid(user);
  const std::string_view selfName = self != nullptr && self->pw_name != nullptr ? self->pw_name : "";
  if (const struct group* entry = ::getgrgid(groupId)) {
    for (char* const* member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
      if (selfName != *member) return true;
  }
  bool other = false;
  ::setpwent();
  while (const passwd* entry = ::getpwent())
    if (entry->pw_gid == groupId && entry->pw_uid != user) other = true;
  ::endpwent();
  return other;
}

// The user's own group, which no one else is known in: it counts as the user. Asked only where
// a right of the group decides, since asking loads the user database's modules, which would
// double the memory of a run in an ordinary folder.
struct FolderGroup {
  gid_t group;
  uid_t user;
  int privateGroup = -1;

  bool isPrivate() {
    if (privateGroup < 0) {
      const passwd* self = ::getpwuid(user);
      privateGroup = self != nullptr && self->pw_gid == group && !otherUserInGroup(group, user);
    }
    return privateGroup != 0;
  }
};

// An ACL as the kernel keeps it in its extended attribute: a version, then entries of a tag, the
// rights and an id.
constexpr std::uint16_t NamedUser = 0x02, NamedGroup = 0x08, Mask = 0x10;
constexpr std::uint16_t WriteRight = 0x02;

// Whether the ACL gives anyone but the user and a private group of his write (access ACL) or any
// right (default ACL, which new files inherit whatever the umask says), as far as its mask lets
// the right through.
bool aclGrantsOthers(Judged folder, const char* attribute, bool anyRight, FolderGroup& group) {
  unsigned char bytes[4 + 8 * 64];
  const ssize_t length = folder.handle >= 0 ? ::fgetxattr(folder.handle, attribute, bytes, sizeof bytes)
                                            : ::getxattr(folder.name, attribute, bytes, sizeof bytes);
  // No ACL, or one too long to read here: a long ACL is a shared one.
  if (length < 0) return errno == ERANGE;
  struct Entry {
    std::uint16_t tag, rights;
    std::uint32_t id;
  };
  auto entryAt = [&](ssize_t at) {
    return Entry{static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8),
                 static_cast<std::uint16_t>(bytes[at + 2] | bytes[at + 3] << 8),
                 static_cast<std::uint32_t>(bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                                            static_cast<std::uint32_t>(bytes[at + 7]) << 24)};
  };
  std::uint16_t mask = 07;
  for (ssize_t at = 4; at + 8 <= length; at += 8)
    if (entryAt(at).tag == Mask) mask = entryAt(at).rights;
  for (ssize_t at = 4; at + 8 <= length; at += 8) {
    const Entry entry = entryAt(at);
    const std::uint16_t effective = entry.rights & mask;
    const bool granted = anyRight ? effective != 0 : (effective & WriteRight) != 0;
    if (entry.tag == NamedUser && entry.id != group.user && granted) return true;
    if (entry.tag == NamedGroup && granted && !(entry.id == group.group && group.isPrivate())) return true;
  }
  return false;
}

// Whether someone other than the user the work is done as may write the folder, whose status
// has been looked at already; a folder whose rights cannot be read counts as shared.
bool judgedShared(Judged judged, const struct stat& folder) {
  const uid_t user = ::geteuid();
  struct statfs system {};
  const bool systemKnown = judged.handle >= 0 ? ::fstatfs(judged.handle, &system) == 0 : ::statfs(judged.name, &system) == 0;
  if (systemKnown && rightsAreElsewhere(system)) return true;
  FolderGroup group{folder.st_gid, user};
  return (folder.st_uid != user && folder.st_uid != 0) || (folder.st_mode & S_IWOTH) != 0 ||
         ((folder.st_mode & S_IWGRP) != 0 && !group.isPrivate()) ||
         aclGrantsOthers(judged, "system.posix_acl_access", false, group) ||
         aclGrantsOthers(judged, "system.posix_acl_default", true, group);
}

}  // namespace

void judgeWorkingDirectory() {
  struct stat folder {};
  shared = ::stat(".", &folder) != 0 || judgedShared({-1, "."}, folder);
  subfolder[0] = '\0';
  subfolderShared = false;
  if (subfolderHandle >= 0) ::close(subfolderHandle);
  subfolderHandle = -1;
}

bool workingDirectoryShared() { return shared; }

namespace posix {

void judgeSubfolder(const char* name, int handle, const struct stat& status) {
  const int length = std::snprintf(subfolder, sizeof subfolder, "%s", name);
  // A name too long to keep is never matched: the files in it count as in a shared folder.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof subfolder) subfolder[0] = '\0';
  subfolderShared = judgedShared({handle, name}, status);
  if (subfolderHandle >= 0) ::close(subfolderHandle);
  // Without a handle of its own the folder's files are reached by their names, as elsewhere.
  subfolderHandle = subfolder[0] != '\0' ? ::fcntl(handle, F_DUPFD_CLOEXEC, 0) : -1;
}

Reach reach(const char* name) {
  const std::size_t length = std::strlen(subfolder);
  if (subfolderHandle < 0 || length == 0 || std::strncmp(name, subfolder, length) != 0 || name[length] != '/' ||
      std::strchr(name + length + 1, '/') != nullptr)
    return {AT_FDCWD, name};
  return {subfolderHandle, name + length + 1};
}

bool inSharedFolder(const char* name) {
  if (shared) return true;
  const char* separator = std::strrchr(name, '/');
  if (separator == nullptr) return false;
  // Only the judged folder is known: a name in any other counts as in a shared one.
  const std::string_view folder(name, static_cast<std::size_t>(separator - name));
  return subfolder[0] == '\0' || folder != subfolder || subfolderShared;
}

}  // namespace posix

}  // namespace velt::os
