// A console line in the two forms Windows needs: UTF-16 for a console window, which shows every
// character whatever its code page, and the bytes a file or a pipe gets, Windows-1252 as the old
// program wrote them ("ö" is 0xF6). Both end in CR LF.
#pragma once

#include <cstddef>
#include <string>

namespace velt::os::windows {

std::wstring consoleLine(const char* text, std::size_t length);
// A character that Windows-1252 lacks becomes "?".
std::string redirectedLine(const char* text, std::size_t length);

}  // namespace velt::os::windows
