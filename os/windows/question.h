// The boxes of the Windows program: the failure report's and the question's, shown through one
// function that the tests replace, since a box waits for a person.
#pragma once

#include <windows.h>

#include <string>

namespace velt::os::windows {

// Shows a box as MessageBoxW does and returns the button pressed (-1 or 0: none could be shown).
using BoxFunction = int (*)(const wchar_t* text, const wchar_t* title, UINT flags);
// The function the boxes are shown by from now on; null: MessageBoxW again.
void showBoxesWith(BoxFunction box);

// The report's lines without the console's indent, then, after an empty line, what follows them
// (the advice or the question) where there is one.
std::wstring boxText(const char* firstLine, const char* secondLine, const char* below);

// The failure box, with the stop icon and its OK button.
void showFailureBox(const std::wstring& text);
// The question box with Ja and Nein, Nein the default: true where Ja was pressed.
bool askInBox(const std::wstring& text, const char* title);

}  // namespace velt::os::windows
