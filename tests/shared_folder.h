// What the tests of the real program in folders that others may reach share: the archive they
// convert, the folder's entries as they stand, and the ACLs laid on it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program.h"

namespace shared_folder {

inline constexpr const char* LockFile = "VELTCONV.LCK";

inline constexpr const char* OtherUsersFile = "geh\xC3\xB6rt einem anderen Benutzer";
// The lock's name that holds a file of the unprivileged user (nobody where the tests run as root).
inline constexpr const char* OtherUsersFileOfNobody = "geh\xC3\xB6rt einem anderen Benutzer (nobody)";
inline constexpr const char* NotRegularFile = "ist keine gew\xC3\xB6hnliche Datei";

// The small archive's old files in a folder "archive" of the parent.
std::filesystem::path archiveIn(const program::TempDir& parent, const sample::Sizes& sizes);

// The folder's entries and the content of its regular files; a FIFO is never opened.
std::map<std::string, std::string> entriesOf(const std::filesystem::path& folder);

// An ACL in the kernel's form of its extended attribute: version 2, then tag, rights and id.
bool setAcl(const std::filesystem::path& path, const char* attribute,
            const std::vector<std::array<std::uint32_t, 3>>& entries);

inline constexpr std::uint32_t NoId = 0xFFFFFFFF;
inline constexpr std::uint32_t UserObj = 0x01, NamedUser = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20;

}  // namespace shared_folder
