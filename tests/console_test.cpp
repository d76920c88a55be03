// The console report's lines without the program: numbers in plain decimal, texts exactly, one
// line feed per line.
#include "console/console.h"
#include "console/shown_name.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "run/check_space.h"

namespace velt {
namespace {

// Runs the console with standard output on a pipe and returns what it wrote.
template <typename Write>
std::string captured(Write write) {
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  const int savedOut = dup(STDOUT_FILENO);
  dup2(pipeEnds[1], STDOUT_FILENO);
  write();
  dup2(savedOut, STDOUT_FILENO);
  close(savedOut);
  close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(pipeEnds[0]);
  return text;
}

TEST(Console, NumbersInPlainDecimal) {
  struct Case {
    std::int64_t number;
    const char* text;
  };
  const Case cases[] = {
      {0, "0\n"},
      {7, "7\n"},
      {100, "100\n"},
      {-1, "-1\n"},
      {2147483647, "2147483647\n"},
      {-2147483647 - 1, "-2147483648\n"},
      {4294967296 + 5, "4294967301\n"},
      {INT64_MIN, "-9223372036854775808\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(captured([&] {
                console::writeNumber(c.number);
                console::endLine();
              }),
              c.text);
}

TEST(Console, TextExactlyAndOneLineFeedPerLine) {
  EXPECT_EQ(captured([] {
              console::writeText("Kopiere ");
              console::writeNumber(100);
              console::writeText(" Bytes ...");
              console::endLine();
              console::writeLine("");
              console::writeLine("  Dateien ge\xC3\xB6"
                                 "ffnet");
            }),
            "Kopiere 100 Bytes ...\n\n  Dateien ge\xC3\xB6"
            "ffnet\n");
}

// The check's space line: whole units, the need rounded up and the free space down, so that a
// need is never shown smaller nor free space larger than it is.
TEST(SpaceLine, AmountsInTheLargestWholeUnit) {
  constexpr std::uint64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;
  struct Row {
    std::uint64_t bytes;
    bool roundUp;
    const char* shown;
  };
  const Row rows[] = {
      {0, true, "0 Bytes"},          {1, false, "1 Byte"},           {1023, true, "1023 Bytes"},
      {KiB, true, "1 KiB"},          {40 * KiB, true, "40 KiB"},     {40 * KiB + 1, true, "41 KiB"},
      {40 * KiB + 1, false, "40 KiB"}, {MiB - 1, true, "1 MiB"},     {MiB - 1, false, "1023 KiB"},
      {72 * GiB + 900 * MiB, false, "72 GiB"}, {72 * GiB + 1, true, "73 GiB"}, {5000 * GiB, false, "5000 GiB"},
  };
  for (const Row& row : rows) {
    char text[32];
    formatStorage(text, sizeof text, row.bytes, row.roundUp);
    EXPECT_STREQ(text, row.shown) << row.bytes << (row.roundUp ? " up" : " down");
  }
}

// No name reaches the terminal with a character that moves the cursor, reorders or hides text,
// or with bytes a terminal would read as such.
TEST(ShownName, HidesWhatCouldMoveReorderOrHideText) {
  struct Case {
    const char* what;
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"plain ASCII and valid UTF-8 stay", "D-VELT.QEL \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "D-VELT.QEL \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"C0 controls and DEL", "a\x1B[2Jb\x7F\tc", "a?[2Jb??c"},
      {"C1 controls in UTF-8", "a\xC2\x9B" "31mb\xC2\x85", "a?31mb?"},
      {"C1 controls as raw bytes", "a\x9B" "31mb\x85", "a?31mb?"},
      {"characters that reorder text", "x\xE2\x80\xAEtxt.exe\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9", "x?txt.exe???"},
      {"characters that hide", "a\xE2\x80\x8B" "b\xE2\x80\x8F" "c", "a?b?c"},
      {"the word joiner, the invisible operators and the byte order mark",
       "\xEF\xBB\xBF" "a\xE2\x81\xA0" "b\xE2\x81\xA4" "c\xEF\xBB\xBF", "?a?b?c?"},
      {"neighbours of those that stay", "\xE2\x80\x8A\xE2\x80\x90\xE2\x81\xAA", "\xE2\x80\x8A\xE2\x80\x90\xE2\x81\xAA"},
      {"neighbours of the invisible ones that stay", "\xE2\x81\x9F\xE2\x81\xA5\xEF\xBB\xBE\xEF\xBC\x80",
       "\xE2\x81\x9F\xE2\x81\xA5\xEF\xBB\xBE\xEF\xBC\x80"},
      {"bytes that are no UTF-8", "\xFF\xC0\xAF\xED\xA0\x80M\xFCller", "??????M?ller"},
      {"a sequence cut short", "ab\xE2\x80", "ab??"},
  };
  for (const Case& c : cases) {
    char shown[64];
    console::copyShownName(shown, sizeof shown, c.name);
    EXPECT_STREQ(shown, c.shown) << c.what;
  }
  // A character that does not fit whole is left out, never cut.
  char small[4];
  console::copyShownName(small, sizeof small, "ab\xC3\xA4");
  EXPECT_STREQ(small, "ab");
}

}  // namespace
}  // namespace velt
