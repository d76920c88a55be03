// Shared by the Windows side of the seam: Windows error codes as the program's error numbers,
// names as the UTF-16 strings that the Win32 functions take, and file identity.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "os/os.h"

namespace velt::os::windows {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
inline constexpr DWORD DiskQuotaExceededCode = 1295;

// The error number for a Windows error code. A directory where a file is expected is reported
// as access denied: the callers that can meet one tell it apart by the name.
inline Error fromWindowsCode(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    // A name that Windows cannot hold (D:\Archiv<1>) names nothing there is.
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return {NoSuchFile, 0};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {AccessDenied, 0};
    case ERROR_DIRECTORY:
      return {NotADirectory, 0};
    case ERROR_FILE_TOO_LARGE:
      return {FileTooLarge, 0};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {DiskFull, 0};
    case ERROR_WRITE_PROTECT:
      return {WriteProtected, 0};
    case DiskQuotaExceededCode:
      return {QuotaExceeded, 0};
    default:
      return {InputOutputError, code};
  }
}

inline Error lastError() { return fromWindowsCode(GetLastError()); }

// UTF-8, the program's own encoding, as UTF-16; bytes that are no UTF-8 become U+FFFD.
inline std::wstring wide(const char* text, std::size_t length) {
  if (length == 0) return {};
  const int count = static_cast<int>(length);
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text, count, nullptr, 0);
  std::wstring converted(needed > 0 ? static_cast<std::size_t>(needed) : 0, L'\0');
  if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, text, count, converted.data(), needed);
  return converted;
}

inline std::wstring wide(const char* text) { return wide(text, std::char_traits<char>::length(text)); }

inline bool isDirectory(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Volume serial and file index for a file or a directory on a disk. A pipe, the console or a
// device has no such identity and is no file on a disk: it gets the empty identity, which no
// file on a disk has. The file-id query needs no access right, so that it also serves the
// write-only handle that a command prompt redirects standard output to; older systems have only
// the by-handle information, whose serial is the low half of the file-id query's, so only that
// half is kept.
inline Error identityOf(HANDLE handle, FileIdentity& identity) {
  identity = {};
  const DWORD type = GetFileType(handle);
  identity.characterDevice = type == FILE_TYPE_CHAR;
  if (type != FILE_TYPE_DISK) return {};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) return lastError();
  FILE_ID_INFO id{};
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
    identity.volume = static_cast<std::uint32_t>(id.VolumeSerialNumber);
    // NTFS numbers its files in the low half; ReFS uses all 128 bits.
    identity.index = low ^ high;
  } else if (GetFileInformationByHandle(handle, &information)) {
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  } else {
    return lastError();
  }
  identity.onDisk = !standard.Directory;
  return {};
}

// A handle opened with FILE_FLAG_OPEN_REPARSE_POINT that is a symbolic link or a junction itself,
// not the file it leads to.
inline bool isLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// 13 where the user may not create a file in the working directory (its security descriptor
// says so), without creating anything; {} where it may, or where that cannot be asked.
Error mayCreateInWorkingDirectory();

// Set once a standard stream leads to an old file: nothing more is written to it.
bool streamMuted(Stream stream);

}  // namespace velt::os::windows
