// The console report's lines without the program: numbers in plain decimal, texts exactly, one
// line feed per line.
#include "console/console.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace velt
