// Data files on Windows: Win32 handles, binary, with 64-bit sizes. Old files are opened for
// reading and shared for reading only, so that nothing changes them while they are read; new
// files are opened for writing only.
#include <windows.h>

#include "os/os.h"
#include "os/windows/host.h"

namespace velt::os {

using windows::lastError;
using windows::wide;

namespace {

HANDLE handleOf(File file) { return reinterpret_cast<HANDLE>(file.value); }

// Windows refuses a directory opened as a file with "access denied"; the name tells it apart.
Error openFailure(const std::wstring& name) {
  const Error error = lastError();
  if (error.number == AccessDenied && windows::isDirectory(name)) return {IsADirectory, 0};
  return error;
}

// One call moves at most this much, as the Win32 calls count in 32 bits; a caller asking for more
// gets the shorter count of any partial transfer.
constexpr DWORD MaxTransfer = 1u << 30;

DWORD transferCount(std::size_t count) { return count < MaxTransfer ? static_cast<DWORD>(count) : MaxTransfer; }

}  // namespace

Error openForReading(const char* name, File& file) {
  const std::wstring wideName = wide(name);
  const HANDLE handle = CreateFileW(wideName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return openFailure(wideName);
  file.value = reinterpret_cast<std::intptr_t>(handle);
  return {};
}

Error identifyName(const char* name, FileIdentity& identity) {
  // Attributes only: such an open meets no sharing violation, so a name that leads to an old file
  // held open for reading is recognised as that file; directories open too.
  const HANDLE handle = CreateFileW(wide(name).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  const Error error = windows::identityOf(handle, identity);
  CloseHandle(handle);
  return error;
}

Error openForWriting(const char* name, File& file) {
  // OPEN_ALWAYS, not CREATE_ALWAYS: the file is compared with the old files before anything of it
  // changes. Its attributes are read for that comparison, its data never.
  const std::wstring wideName = wide(name);
  const HANDLE handle = CreateFileW(wideName.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return openFailure(wideName);
  file.value = reinterpret_cast<std::intptr_t>(handle);
  return {};
}

Error identifyFile(File file, FileIdentity& identity) { return windows::identityOf(handleOf(file), identity); }

Error truncate(File file) {
  // An empty file has nothing to cut; wine refuses even that cut on a full disk.
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handleOf(file), &size)) return lastError();
  if (size.QuadPart == 0) return {};
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(file))) return lastError();
  return {};
}

Error readSome(File file, void* buffer, std::size_t count, std::size_t& got) {
  DWORD read = 0;
  const BOOL done = ReadFile(handleOf(file), buffer, transferCount(count), &read, nullptr);
  got = read;
  // A pipe whose writer has gone is at its end.
  if (!done && GetLastError() != ERROR_BROKEN_PIPE) return lastError();
  return {};
}

Error writeSome(File file, const void* buffer, std::size_t count, std::size_t& stored) {
  DWORD written = 0;
  const BOOL done = WriteFile(handleOf(file), buffer, transferCount(count), &written, nullptr);
  stored = written;
  if (!done) return lastError();
  return {};
}

Error length(File file, std::int64_t& bytes) {
  bytes = 0;
  // A pipe or a device has no length, as on the other hosts.
  if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) return {};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handleOf(file), &size)) return lastError();
  bytes = size.QuadPart;
  return {};
}

// The flush before the close does the whole work: Windows has no call that starts write-back
// without waiting for it.
void startWriteBack(File) {}

Error flush(File file) {
  // Only a file on a disk has anything to bring to the storage device; flushing a pipe would wait
  // until its reader has read everything.
  if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) return {};
  if (!FlushFileBuffers(handleOf(file))) return lastError();
  return {};
}

Error close(File file) {
  if (!CloseHandle(handleOf(file))) return lastError();
  return {};
}

}  // namespace velt::os
