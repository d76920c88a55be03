// The Windows command line split into arguments. The C runtime's rule reads a backslash before a
// quote as making the quote part of the argument, so that cmd's "D:\Archiv Kopie\" swallows the
// rest of the line; no Windows name and no option holds a quote, so here a quote always opens or
// closes a quoted part, and the backslash before it stays the name's own.
#pragma once

#include <string>
#include <vector>

namespace velt::os::windows {

// Blanks and tabs outside quotes separate the arguments; quotes are dropped. Backslashes before
// a quote are halved as by the C runtime (an even count), or halved and the name's own one kept
// (an odd count, which the runtime would read as a quote of the argument).
inline std::vector<std::wstring> splitCommandLine(const wchar_t* line) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  bool inArgument = false;
  bool quoted = false;
  for (const wchar_t* at = line; *at != L'\0';) {
    if (!quoted && (*at == L' ' || *at == L'\t')) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
      ++at;
      continue;
    }
    inArgument = true;
    if (*at == L'\\') {
      std::size_t count = 0;
      for (; *at == L'\\'; ++at) ++count;
      if (*at == L'"') count = count / 2 + count % 2;
      current.append(count, L'\\');
    } else if (*at == L'"') {
      quoted = !quoted;
      ++at;
    } else {
      current += *at++;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

}  // namespace velt::os::windows
