// The process on Windows: console control events, the window title and the key at the end when
// the program has a console window of its own, the failure box, the command line in UTF-16, the
// user's language, and the ends of the run.
//
//   Ctrl+C, Ctrl+Break         the user's break: it takes effect when the next console line is
//                              ended, status 255
//   window closed, log-off,    the run ends at once with status 255
//   shut-down
// A program started with Ctrl+C disabled (a new process group, a parent that ignores it) keeps
// it disabled.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "os/os.h"
#include "os/windows/command_line.h"
#include "os/windows/control.h"
#include "os/windows/host.h"

namespace velt::os {

namespace {


std::atomic<bool> breakArrived{false};
// The status that ends the run's last wait when a control event comes; -1 until that wait.
std::atomic<int> lastWaitStatus{-1};

// Started by a double-click, the program owns its console window alone: it shows the program's
// path as title while it runs and stays open at the end until Enter is pressed.
bool ownsWindow = false;
std::wstring programPath;
// The program's words for the window's title and the wait.
EndTexts endTexts;
// With several folders, the line that names the folder being worked in: the failure box names
// it, and the own window stays after the box, so that the folders done before are still seen.
std::wstring folderLine;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool ownsItsConsoleWindow() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1 && isConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::wstring fullProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// UTF-16 as UTF-8, the program's own encoding.
std::string narrow(const wchar_t* text) {
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 1) return {};
  std::string converted(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), needed, nullptr, nullptr);
  converted.pop_back();
  return converted;
}

// Standard error is a console, which a person reads; a file or a pipe is a script's.
bool personReadsErrors() {
  return !windows::streamMuted(Stream::Error) && isConsole(GetStdHandle(STD_ERROR_HANDLE));
}

// The report's lines in the box, the advice after an empty line.
std::wstring boxText(const char* firstLine, const char* secondLine, const char* advice) {
  std::wstring text = windows::wide(firstLine) + L"\n" + windows::wide(secondLine);
  if (advice != nullptr) text += L"\n\n" + windows::wide(advice);
  return text;
}

// Enter alone ends the wait, as the prompt says: other keys and scrolling leave the window open.
void waitForEnter() {
  // The console's own input, whatever standard input is.
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  // Keys typed while the run went on do not end the wait.
  FlushConsoleInputBuffer(input);
  INPUT_RECORD record{};
  DWORD got = 0;
  while (ReadConsoleInputW(input, &record, 1, &got) && got == 1) {
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (key.bKeyDown && (key.wVirtualKeyCode == VK_RETURN || key.uChar.UnicodeChar == L'\r')) break;
  }
  CloseHandle(input);
}

// The program's own window shows that the run is over and stays until Enter; a control event
// meanwhile ends the process with the status.
void waitInOwnWindow(int status) {
  SetConsoleTitleW(
      (windows::wide(endTexts.inactiveTitleStart) + programPath + windows::wide(endTexts.inactiveTitleEnd)).c_str());
  lastWaitStatus = status;
  writeLine(Stream::Error, endTexts.waitPrompt, std::strlen(endTexts.waitPrompt));
  waitForEnter();
}

}  // namespace

BOOL WINAPI windows::onControlEvent(DWORD event) {
  const int waitStatus = lastWaitStatus.load();
  if (waitStatus >= 0) ExitProcess(static_cast<UINT>(waitStatus));
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    breakArrived = true;
    return TRUE;
  }
  // Windows ends the process soon after this handler returns: the files hold what was written.
  ExitProcess(BreakStatus);
}

void handleBreakOffSignals() { SetConsoleCtrlHandler(windows::onControlEvent, TRUE); }

// The program's path comes from the system: the one it was started by may be relative.
void prepareProcess(const EndTexts& texts) {
  endTexts = texts;
  // A drive without a medium fails the open instead of asking the user in a box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Closed standard handles need no stand-in here: a data file never gets the value of one. The
  // C runtime's text mode (CR before LF, Ctrl+Z as the end) is off for all three.
  for (int handle = 0; handle <= 2; ++handle)
    if (_get_osfhandle(handle) != -1) _setmode(handle, _O_BINARY);
  handleBreakOffSignals();
  ownsWindow = ownsItsConsoleWindow();
  if (ownsWindow) {
    programPath = fullProgramPath();
    SetConsoleTitleW(programPath.c_str());
  }
}

char** argumentsAsUtf8(int& count) {
  // Kept for the whole run: the arguments are read until the program ends.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  texts.clear();
  for (const std::wstring& argument : windows::splitCommandLine(GetCommandLineW())) texts.push_back(narrow(argument.c_str()));
  // The program's name is always there, even where a caller passed an empty command line.
  if (texts.empty()) texts.emplace_back();
  count = static_cast<int>(texts.size());
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers.data();
}

bool userReadsGerman() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN; }

bool breakPending() { return breakArrived.load(); }

void nameFolderOfRun(const char* line) { folderLine = windows::wide(line); }

void endRun(int status) {
  // The folder is free while the window waits for Enter: a break ends a run without its
  // folder's end.
  unlockDirectory();
  if (ownsWindow) waitInOwnWindow(status);
  std::exit(status);
}

void writeForPerson(const char* line) {
  if (personReadsErrors()) writeLine(Stream::Error, line, std::strlen(line));
}

void endWithReport(const char* firstLine, const char* secondLine, int status, const char* advice) {
  const Stream stream = windows::streamMuted(Stream::Error) ? Stream::Output : Stream::Error;
  writeLine(stream, firstLine, std::strlen(firstLine));
  writeLine(stream, secondLine, std::strlen(secondLine));
  unlockDirectory();
  // Interactive: a person at the console sees the report in a box as well, with the advice. A box
  // that cannot be shown (no desktop) counts as dismissed.
  if (advice != nullptr) writeForPerson(advice);
  if (isConsole(GetStdHandle(STD_INPUT_HANDLE)) && isConsole(GetStdHandle(STD_ERROR_HANDLE))) {
    lastWaitStatus = status;
    if (!breakPending()) {
      const std::wstring folder = folderLine.empty() ? std::wstring() : folderLine + L"\n";
      MessageBoxW(nullptr, (folder + boxText(firstLine, secondLine, advice)).c_str(), nullptr,
                  MB_SYSTEMMODAL | MB_ICONSTOP | MB_OK);
    }
    if (ownsWindow && !folderLine.empty() && !breakPending()) waitInOwnWindow(status);
  }
  std::exit(status);
}

void endWithRefusal(const char* firstLine, const char* secondLine, int status, const char* advice) {
  writeLine(Stream::Error, firstLine, std::strlen(firstLine));
  writeLine(Stream::Error, secondLine, std::strlen(secondLine));
  if (advice != nullptr) writeForPerson(advice);
  // Only a window of the program's own would vanish before the report could be read.
  if (ownsWindow) {
    lastWaitStatus = status;
    if (!breakPending()) {
      MessageBoxW(nullptr, boxText(firstLine, secondLine, advice).c_str(), nullptr, MB_SYSTEMMODAL | MB_ICONSTOP | MB_OK);
    }
  }
  std::exit(status);
}

}  // namespace velt::os
