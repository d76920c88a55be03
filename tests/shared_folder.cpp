/*
 * Builds an archive folder inside a temporary parent, sets raw access lists on paths, and captures
 * a folder's entries as a map that can be compared before and after a run.
 */
#include "shared_folder.h"

#include <sys/xattr.h>

namespace shared_folder {

namespace fs = std::filesystem;

fs::path archiveIn(const program::TempDir& parent, const sample::Sizes& sizes) {
  const fs::path archive = parent / "archive";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sizes);
  return archive;
}

std::map<std::string, std::string> entriesOf(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string& value = entries[entry.path().filename().string()];
    // Links are tested first because is_regular_file follows them and would record the target's
    // bytes instead. A FIFO ends up as "other" without being opened, which could block.
    if (entry.is_symlink()) {
      value = "link:" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      const sample::Bytes bytes = program::readFile(entry.path());
      value = "file:" + std::string(bytes.begin(), bytes.end());
    } else {
      value = "other";
    }
  }
  return entries;
}

bool setAcl(const fs::path& path, const char* attribute, const std::vector<std::array<std::uint32_t, 3>>& entries) {
  std::vector<unsigned char> bytes = {2, 0, 0, 0};
  for (const auto& [tag, rights, id] : entries) {
    // Each entry becomes eight bytes, low byte first: tag 1, rights 7, id 5 gives 01 00 07 00 05
    // 00 00 00. A tag above 65535 would spill into the rights.
    for (std::uint32_t value : {tag | rights << 16, id})
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
  }
  return setxattr(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0;
}

}  // namespace shared_folder
