/*
 * Formats the command lines that tell a person how to convert a folder, with its name quoted for a
 * POSIX shell. Both hint functions pass a given folder through quoteForShell() and then try the
 * full command; if the name is refused or the result does not fit, they write a text without the
 * name instead. A null folder skips the quoting, and Windows builds leave the name out altogether.
 */
#include "console/overwrite_hint.h"

#include <cstdio>
#include <cstring>

#include "console/shown_name.h"
#include "console/texts.h"

namespace velt::console {

namespace {

// Characters that a POSIX shell takes as they are, anywhere in a word.
bool plainInShell(char c) {
  // strchr() would also match the terminating NUL, but the caller stops before it. Bytes from 0x80
  // up pass as parts of UTF-8 characters.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("_./+,:@%-", c) != nullptr || (static_cast<unsigned char>(c) >= 0x80);
}

}  // namespace

bool quoteForShell(char* text, std::size_t room, const char* name) {
  if (room == 0) return false;
  text[0] = '\0';
  char shown[4096];
  copyShownName(shown, sizeof shown, name);
  // Any difference means a character was replaced or the name was cut at 4095 bytes; either way
  // the copy would name something else.
  if (std::strcmp(shown, name) != 0 || name[0] == '\0') return false;
  bool plain = true;
  for (const char* at = name; *at != '\0'; ++at) plain = plain && plainInShell(*at);
  // A name that begins with "-" would be read as an option.
  std::size_t used = 0;
  const auto put = [&](const char* piece) {
    const std::size_t length = std::strlen(piece);
    // The extra byte keeps room for the NUL, so text stays terminated even when a piece is
    // refused.
    if (used + length + 1 > room) return false;
    std::memcpy(text + used, piece, length + 1);
    used += length;
    return true;
  };
  if (name[0] == '-' && !put("-- ")) return false;
  if (plain) return put(name);
  if (!put("'")) return false;
  for (const char* at = name; *at != '\0'; ++at) {
    const char piece[2] = {*at, '\0'};
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    if (!put(*at == '\'' ? "'\\''" : piece)) return false;
  }
  return put("'");
}

void formatConvertAnewHint(char* text, std::size_t room, const char* folder, bool afterCheck) {
  const char* opening = afterCheck ? texts::CheckWayOnHint : texts::ConvertAnewHint;
#ifdef _WIN32
  // Typed in the folder itself, the command needs no folder's name.
  (void)folder;
  std::snprintf(text, room, "%s%s", opening, texts::ConvertAnewCommandLine);
#else
  // In the worst case each byte is a quote and grows to four; "-- ", the outer quotes and the NUL
  // need six more.
  char quoted[4096 * 4 + 8];
  if (folder == nullptr) {
    std::snprintf(text, room, "%s%s", opening, texts::ConvertAnewCommandStart);
  } else if (!quoteForShell(quoted, sizeof quoted, folder) ||
             // A command cut short could name another folder.
             static_cast<std::size_t>(
                 std::snprintf(text, room, "%s%s %s", opening, texts::ConvertAnewCommandStart, quoted)) >= room) {
    std::snprintf(text, room, "%s%s", opening, texts::ConvertAnewInTheFolder);
  }
#endif
}

void formatConvertFirstHint(char* text, std::size_t room, const char* folder) {
#ifdef _WIN32
  (void)folder;
  std::snprintf(text, room, "%s", texts::ConvertFirstLine);
#else
  char quoted[4096 * 4 + 8];
  if (folder == nullptr) {
    std::snprintf(text, room, "%s", texts::ConvertFirstStart);
  } else if (!quoteForShell(quoted, sizeof quoted, folder) ||
             static_cast<std::size_t>(std::snprintf(text, room, "%s %s", texts::ConvertFirstStart, quoted)) >= room) {
    // Overwrites whatever the attempt above left in text.
    std::snprintf(text, room, "%s", texts::ConvertFirstInTheFolder);
  }
#endif
}

}  // namespace velt::console
