// Standard output and standard error on Windows: lines of text for a console window or for a
// file or pipe, and the identity of the file they write to.
#include <windows.h>

#include "os/os.h"
#include "os/windows/console_text.h"
#include "os/windows/host.h"

namespace velt::os {

namespace windows {

std::wstring consoleLine(const char* text, std::size_t length) { return wide(text, length) + L"\r\n"; }

std::string redirectedLine(const char* text, std::size_t length) {
  const std::wstring characters = wide(text, length);
  std::string bytes;
  if (!characters.empty()) {
    const int count = static_cast<int>(characters.size());
    // No best fit: a character that Windows-1252 lacks is shown as "?", never as a look-alike.
    const int needed =
        WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, characters.data(), count, nullptr, 0, "?", nullptr);
    bytes.resize(needed > 0 ? static_cast<std::size_t>(needed) : 0);
    if (needed > 0)
      WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, characters.data(), count, bytes.data(), needed, "?", nullptr);
  }
  return bytes + "\r\n";
}

}  // namespace windows

namespace {

HANDLE handleOf(Stream stream) { return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// One call for the whole line where the host takes it, so that lines never interleave with
// others; what cannot be written (a closed pipe gives an error here, not a signal) is lost.
template <typename Character, typename Write>
void writeAll(const std::basic_string<Character>& line, Write write) {
  const Character* rest = line.data();
  DWORD left = static_cast<DWORD>(line.size());
  DWORD written = 0;
  while (left > 0 && write(rest, left, written) && written > 0) {
    rest += written;
    left -= written;
  }
}

bool muted[2] = {false, false};

}  // namespace

bool windows::streamMuted(Stream stream) { return muted[stream == Stream::Output ? 0 : 1]; }

void muteStream(Stream stream) { muted[stream == Stream::Output ? 0 : 1] = true; }

Error identifyStream(Stream stream, FileIdentity& identity) {
  // A stream that is closed writes to no file.
  const HANDLE handle = handleOf(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    identity = {};
    return {};
  }
  return windows::identityOf(handle, identity);
}

void writeLine(Stream stream, const char* text, std::size_t length) {
  if (windows::streamMuted(stream)) return;
  const HANDLE handle = handleOf(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (isConsole(handle)) {
    writeAll(windows::consoleLine(text, length), [handle](const wchar_t* characters, DWORD count, DWORD& written) {
      return WriteConsoleW(handle, characters, count, &written, nullptr);
    });
  } else {
    writeAll(windows::redirectedLine(text, length), [handle](const char* bytes, DWORD count, DWORD& written) {
      return WriteFile(handle, bytes, count, &written, nullptr);
    });
  }
}

Error writeAnswerLine(const char* text, std::size_t length) {
  const HANDLE handle = handleOf(Stream::Output);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  if (isConsole(handle)) {
    writeLine(Stream::Output, text, length);
    return {};
  }
  const std::string bytes = windows::redirectedLine(text, length);
  const char* rest = bytes.data();
  DWORD left = static_cast<DWORD>(bytes.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, rest, left, &written, nullptr)) {
      const DWORD code = GetLastError();
      // The reader of the pipe has gone.
      if (code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED) return {BrokenPipe, 0};
      return windows::fromWindowsCode(code);
    }
    if (written == 0) return {InputOutputError, 0};
    rest += written;
    left -= written;
  }
  return {};
}

// WriteFile has reported every failure already.
Error closeAnswer() { return {}; }

}  // namespace velt::os
