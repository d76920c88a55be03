// Console lines on Windows: UTF-16 for a console window, Windows-1252 bytes with CR LF for a file
// or a pipe, and a line that cannot be written is no failure.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "os/os.h"
#include "os/windows/console_text.h"

namespace velt {
namespace {

TEST(ConsoleLines, RedirectedLinesAreWindows1252WithCrLf) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  const Case cases[] = {
      {"", "\r\n"},
      {"Konversion abgeschlossen", "Konversion abgeschlossen\r\n"},
      {"  Dateien ge\xC3\xB6" "ffnet", "  Dateien ge\xF6" "ffnet\r\n"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xC3\x84\xC3\x96\xC3\x9C", "\xE4\xF6\xFC\xDF \xC4\xD6\xDC\r\n"},
      {"\xE2\x82\xAC", "\x80\r\n"},    // the euro sign has a place in Windows-1252
      {"a\xE2\x89\xA0" "b", "a?b\r\n"},  // "not equal" has none, and no look-alike is taken
      {"a\xFF" "b", "a?b\r\n"},        // no UTF-8 at all
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(os::windows::redirectedLine(text.data(), text.size()), c.bytes) << c.text;
  }
}

TEST(ConsoleLines, ConsoleLinesAreUtf16WithCrLf) {
  const std::string text = "  Dateien ge\xC3\xB6" "ffnet";
  EXPECT_EQ(os::windows::consoleLine(text.data(), text.size()), L"  Dateien ge\u00F6ffnet\r\n");
  EXPECT_EQ(os::windows::consoleLine("", 0), L"\r\n");
}

// Standard output for the length of one test.
class StandardOutput {
 public:
  explicit StandardOutput(HANDLE handle) : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) { SetStdHandle(STD_OUTPUT_HANDLE, handle); }
  ~StandardOutput() { SetStdHandle(STD_OUTPUT_HANDLE, saved_); }

 private:
  HANDLE saved_;
};

TEST(ConsoleLines, LineToAFileIsOneWriteOfItsBytes) {
  const auto path = std::filesystem::temp_directory_path() / "veltconv-console-line.txt";
  const HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    StandardOutput redirected(file);
    const std::string line = "  Dateien ge\xC3\xB6" "ffnet";
    os::writeLine(os::Stream::Output, line.data(), line.size());
    os::writeLine(os::Stream::Output, "", 0);
  }
  CloseHandle(file);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::filesystem::remove(path);
  EXPECT_EQ(bytes, "  Dateien ge\xF6" "ffnet\r\n\r\n");
}

// The line to a pipe whose reader has gone is lost, and nothing else: the program goes on, and
// its next line reaches an output that reads it, whole.
TEST(ConsoleLines, PipeWithoutReaderLosesTheLineOnly) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  CloseHandle(reader);
  {
    StandardOutput redirected(writer);
    os::writeLine(os::Stream::Output, "lost", 4);
  }
  CloseHandle(writer);
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  {
    StandardOutput redirected(writer);
    os::writeLine(os::Stream::Output, "next", 4);
  }
  CloseHandle(writer);
  char buffer[16] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &got, nullptr));
  CloseHandle(reader);
  EXPECT_EQ(std::string(buffer, got), "next\r\n");
}

}  // namespace
}  // namespace velt
