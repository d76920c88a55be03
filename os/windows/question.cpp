/*
 * Joins UTF-8 lines into one UTF-16 text and passes it to the current box function, which the
 * failure report and the question share, so one replacement covers both.
 */
#include "os/windows/question.h"

#include "os/windows/host.h"

namespace velt::os::windows {

namespace {

int systemBox(const wchar_t* text, const wchar_t* title, UINT flags) { return MessageBoxW(nullptr, text, title, flags); }

BoxFunction boxFunction = systemBox;

// A line as the box shows it: the blanks that indent it on the console mean nothing there.
std::wstring unindented(const char* line) {
  while (*line == ' ') ++line;
  return wide(line);
}

}  // namespace

void showBoxesWith(BoxFunction box) { boxFunction = box != nullptr ? box : systemBox; }

std::wstring boxText(const char* firstLine, const char* secondLine, const char* below) {
  std::wstring text = unindented(firstLine) + L"\n" + unindented(secondLine);
  // Null and empty both leave out the blank line too: "  A", " B" and "" give A and B on two
  // lines, nothing after.
  if (below != nullptr && *below != '\0') text += L"\n\n" + unindented(below);
  return text;
}

void showFailureBox(const std::wstring& text) {
  // Given a null title, MessageBoxW shows its default caption, Error.
  boxFunction(text.c_str(), nullptr, MB_SYSTEMMODAL | MB_ICONSTOP | MB_OK);
}

bool askInBox(const std::wstring& text, const char* title) {
  const std::wstring caption = wide(title);
  // Anything but IDYES is a no, including the 0 of a box that could not be shown.
  return boxFunction(text.c_str(), caption.c_str(), MB_SYSTEMMODAL | MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

}  // namespace velt::os::windows
