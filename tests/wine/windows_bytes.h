// What the Windows program writes where the Linux one writes a text: the same lines in
// Windows-1252, each ending in CR LF. The program's texts hold no character beyond Latin-1,
// where Windows-1252 and Unicode agree.
#pragma once

#include <string>

namespace windows_bytes {

std::string fromLinux(const std::string& utf8);

}  // namespace windows_bytes
