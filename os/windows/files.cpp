// Data files on Windows: Win32 handles, binary, with 64-bit sizes. Old files are opened for
// reading and shared for reading only, so that nothing changes them while they are read; new
// files are opened for writing only.
#include <windows.h>

#include "os/new_name_decision.h"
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

Error stampOf(HANDLE handle, FileStamp& stamp) {
  stamp = {};
  if (GetFileType(handle) != FILE_TYPE_DISK) return {};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) return lastError();
  stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
  stamp.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                                             information.ftLastWriteTime.dwLowDateTime);
  // The change time that NTFS keeps beside the others; a file system without one leaves it 0.
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) stamp.changed = basic.ChangeTime.QuadPart;
  stamp.comparable = true;
  return {};
}

// A new file is opened for writing its data and its attributes; a link at its name is opened as
// the link, never as what it leads to.
HANDLE openNewName(const std::wstring& name, DWORD disposition) {
  return CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

Error openForReading(const char* name, File& file, FileStamp* stamp) {
  const std::wstring wideName = wide(name);
  const HANDLE handle = CreateFileW(wideName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return openFailure(wideName);
  if (stamp != nullptr) {
    if (const Error error = stampOf(handle, *stamp)) {
      CloseHandle(handle);
      return error;
    }
  }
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

Error identifyEntry(const char* name, FileIdentity& identity) {
  const HANDLE handle = CreateFileW(wide(name).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  const Error error = windows::identityOf(handle, identity);
  CloseHandle(handle);
  return error;
}

namespace {

// An empty file has nothing to cut; wine refuses even that cut on a full disk.
Error cutToEmpty(File file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handleOf(file), &size)) return lastError();
  if (size.QuadPart == 0) return {};
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(file))) return lastError();
  return {};
}

// The facts of what a handle at a new name shows, opened as the link where one is at the name.
void lookThroughHandle(HANDLE handle, NewNameFacts& facts) {
  facts.exists = true;
  facts.link = windows::isLink(handle);
  if (windows::identityOf(handle, facts.identity)) facts.identity.onDisk = true;
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    // Another name (a snapshot, a de-duplicated copy) keeps its content: this name gets a fresh
    // file. Whether that may be deleted, only the delete can tell.
    facts.otherNames = standard.NumberOfLinks > 1;
    facts.directory = standard.Directory != 0;
  }
  // A file with other names is made afresh: the folder must take a new file.
  if (facts.otherNames) facts.createRefused = windows::mayCreateInWorkingDirectory();
}

// Whether the conversion's own open for writing (the same access and sharing, but without
// creating or truncating anything) is refused: another program holds the file open, or the user
// may not write it. Nothing of the file changes.
bool openForWritingRefused(const std::wstring& name) {
  const HANDLE handle = openNewName(name, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return lastError().number == AccessDenied;
  CloseHandle(handle);
  return false;
}

// The facts of a new name by the name, before anything is opened for writing.
Error lookAtName(const std::wstring& name, NewNameFacts& facts) {
  const HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    lookThroughHandle(handle, facts);
    CloseHandle(handle);
  }
  // A device has no attributes to show (wine: invalid parameter); what its handle showed counts.
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (facts.exists) return {};
    const Error error = lastError();
    if (error.number != NoSuchFile) return error;
    // A missing name is created: the folder's rights say whether it may be.
    facts.createRefused = windows::mayCreateInWorkingDirectory();
    return {};
  }
  if (!facts.exists) {
    facts.exists = true;
    facts.identity.onDisk = true;
  }
  facts.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // What the folder's rights say, asked without creating anything.
  facts.createRefused = windows::mayCreateInWorkingDirectory();
  // The read-only attribute, or else the open, only where it would write a file on a disk.
  if (facts.identity.onDisk && !facts.link && !facts.directory &&
      ((attributes & FILE_ATTRIBUTE_READONLY) != 0 || openForWritingRefused(name)))
    facts.writeRefused = {AccessDenied, 0};
  return {};
}

}  // namespace

Error planNewName(const char* name, File, NewNamePlan& plan) {
  NewNameFacts facts;
  if (const Error error = lookAtName(wide(name), facts)) return error;
  plan = decideNewName(facts);
  return {};
}

Error openNewName(const char* name, File, const NewNamePlan& plan, File& file, NewNamePlan& opened) {
  // OPEN_ALWAYS, not CREATE_ALWAYS: the file is compared with the old files before anything of it
  // changes. Its attributes are read for that comparison, its data never. A new file gets normal
  // attributes: what the old file's read access is, Windows does not say in a mode.
  const std::wstring wideName = wide(name);
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool created = false;
  if (plan.action == NewNameAction::Create) {
    // Exclusively: what appeared at the name since the plan is opened below and judged afresh.
    handle = openNewName(wideName, CREATE_NEW);
    created = handle != INVALID_HANDLE_VALUE;
    if (!created && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return openFailure(wideName);
  }
  if (!created) handle = openNewName(wideName, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return openFailure(wideName);
  NewNameFacts facts;
  lookThroughHandle(handle, facts);
  if (created) {
    opened = NewNamePlan{};
    opened.seen = facts.identity;
  } else {
    opened = decideNewName(facts);
  }
  if (opened.action == NewNameAction::Refuse) {
    CloseHandle(handle);
    return {};
  }
  file.value = reinterpret_cast<std::intptr_t>(handle);
  return {};
}

Error prepareNewFile(const char* name, File, const NewNamePlan& plan, File& file) {
  if (plan.action == NewNameAction::Replace) {
    const std::wstring wideName = wide(name);
    CloseHandle(handleOf(file));
    file = File{};
    if (!DeleteFileW(wideName.c_str())) return lastError();
    const HANDLE fresh = openNewName(wideName, CREATE_NEW);
    if (fresh == INVALID_HANDLE_VALUE) return openFailure(wideName);
    file.value = reinterpret_cast<std::intptr_t>(fresh);
    return {};
  }
  if (plan.action != NewNameAction::CutInPlace) return {};
  // A hidden or system file would stay hidden from the user who looks for the new files.
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handleOf(file), FileBasicInfo, &basic, sizeof basic)) return lastError();
  if ((basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
    FILE_BASIC_INFO normal{};  // times of zero stay as they are
    normal.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(handleOf(file), FileBasicInfo, &normal, sizeof normal)) return lastError();
  }
  return cutToEmpty(file);
}

Error identifyFile(File file, FileIdentity& identity) { return windows::identityOf(handleOf(file), identity); }

Error stampFile(File file, FileStamp& stamp) { return stampOf(handleOf(file), stamp); }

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
void startWriteBack(File, std::int64_t, std::int64_t) {}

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

Error rewind(File file) {
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN)) return lastError();
  return {};
}

}  // namespace velt::os
