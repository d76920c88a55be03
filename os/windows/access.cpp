// Whether the user may create files in the working directory, asked of the system's access check
// on the directory's security descriptor: the check of a conversion creates nothing to find out.
#include <windows.h>

#include <vector>

#include "os/os.h"
#include "os/windows/host.h"

namespace velt::os::windows {

namespace {

// The descriptor's owner, group and access list, as the access check needs them.
std::vector<BYTE> securityOfWorkingDirectory() {
  constexpr SECURITY_INFORMATION Parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(L".", Parts, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> descriptor(needed);
  if (!GetFileSecurityW(L".", Parts, descriptor.data(), needed, &needed)) return {};
  return descriptor;
}

}  // namespace

Error mayCreateInWorkingDirectory() {
  std::vector<BYTE> descriptor = securityOfWorkingDirectory();
  // What cannot be asked is left to the create, which tells.
  if (descriptor.empty()) return {};
  HANDLE process = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process)) return {};
  // The access check wants the token of a thread that acts for someone: this process's own.
  HANDLE token = nullptr;
  const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
  CloseHandle(process);
  if (!duplicated) return {};
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  PRIVILEGE_SET privileges{};
  DWORD privilegesLength = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const BOOL asked = AccessCheck(descriptor.data(), token, FILE_ADD_FILE, &mapping, &privileges, &privilegesLength,
                                 &granted, &allowed);
  CloseHandle(token);
  if (!asked || allowed) return {};
  return {AccessDenied, 0};
}

}  // namespace velt::os::windows
