/*
 * Copies files block by block while stretching or shrinking each to a given byte count, and builds
 * the command line that starts this copy as a process of its own. wideningCopyCommand() and
 * runWideningCopy() must agree on the order of the arguments. The files go one after another
 * through two shared static buffers, and the first failure ends the run.
 */
#include "widening_copy.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "run/step_frame.h"

namespace bench {

namespace {

alignas(4096) unsigned char oldBlock[velt::BlockBytes];
alignas(4096) unsigned char newBlock[2 * velt::BlockBytes];

bool writeAll(int file, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(file, bytes, count);
    // A short write is continued by the loop; a result of 0 counts as failure, so the loop cannot
    // spin.
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Each block goes out as many times larger as the whole new file is than the old one.
bool widen(const char* oldName, std::uintmax_t newBytes, const std::string& into) {
  const int old = ::open(oldName, O_RDONLY | O_CLOEXEC);
  const std::string newName = into + "/" + oldName;
  const int out = ::open(newName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (old < 0 || out < 0) return false;
  const auto oldBytes = static_cast<double>(std::filesystem::file_size(oldName));
  const double factor = oldBytes > 0 ? static_cast<double>(newBytes) / oldBytes : 1.0;
  std::uintmax_t written = 0;
  bool good = true;
  for (ssize_t got; good && (got = ::read(old, oldBlock, sizeof oldBlock)) > 0;) {
    const auto count = static_cast<std::size_t>(got);
    // Rounds down: 1001 bytes at factor 1.25 give 1251, not 1251.25.
    const std::size_t wanted = std::min(static_cast<std::size_t>(static_cast<double>(count) * factor), sizeof newBlock);
    std::memcpy(newBlock, oldBlock, std::min(count, wanted));
    if (wanted > count) std::memcpy(newBlock + count, oldBlock, wanted - count);
    good = writeAll(out, newBlock, wanted);
    written += wanted;
  }
  // Makes up what the rounding lost, with whatever newBlock still holds, since only the byte count
  // matters here.
  if (good && written < newBytes) good = writeAll(out, newBlock, static_cast<std::size_t>(std::min<std::uintmax_t>(newBytes - written, sizeof newBlock)));
  // The call stands left of && so that it runs even after an earlier failure.
  good = ::fsync(out) == 0 && good;
  good = ::close(out) == 0 && good;
  ::close(old);
  return good;
}

}  // namespace

std::vector<std::string> wideningCopyCommand(const std::string& into, const std::vector<WideningCopyFile>& files) {
  std::vector<std::string> command = {"/proc/self/exe", WideningCopyOption, into};
  for (const WideningCopyFile& file : files) {
    command.push_back(file.oldName);
    command.push_back(std::to_string(file.newBytes));
  }
  return command;
}

int runWideningCopy(int argc, char** argv) {
  // Program, option and INTO make three arguments and each file adds two, so a valid argc is odd.
  if (argc < 3 || argc % 2 != 1) return std::fprintf(stderr, "usage: velt-bench %s INTO OLD NEWBYTES ...\n", WideningCopyOption), 2;
  for (int i = 3; i + 1 < argc; i += 2)
    if (!widen(argv[i], std::strtoumax(argv[i + 1], nullptr, 10), argv[2])) return std::perror(argv[i]), 1;
  return 0;
}

}  // namespace bench
