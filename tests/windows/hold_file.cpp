// Holds a file open as another program would, sharing nothing, until its standard input ends:
//   hold_file NAME
// It writes "held" on standard output once the file is open. Under wine, sharing is enforced only
// between Windows programs: a Linux program cannot hold a file against the converter.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 120;
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 121;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &written, nullptr);
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  CloseHandle(file);
  return 0;
}
