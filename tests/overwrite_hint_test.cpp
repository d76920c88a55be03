// The command that the advice after 106 names: the folder as it was given, quoted for the shell
// where it must be, none where the run was started in the folder, and the option alone where the
// name holds characters the console does not show; on Windows for a command prompt opened in
// the folder. Every line fits 80 columns.
#include <string>

#include <gtest/gtest.h>

#include "console/overwrite_hint.h"
#include "files/causes.h"

namespace velt {
namespace {

std::string hintFor(const char* folder) {
  char text[1024];
  console::formatConvertAnewHint(text, sizeof text, folder);
  return text;
}

std::string lastLine(const std::string& text) { return text.substr(text.rfind('\n') + 1); }

std::size_t columns(const std::string& line) {
  std::size_t count = 0;
  for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(ConvertAnewHint, SaysNothingChangedAndWhereChangedFilesGo) {
  const std::string hint = hintFor(nullptr);
  EXPECT_EQ(hint.rfind("  Nichts wurde ge\xC3\xA4ndert.", 0), 0u) << hint;
  EXPECT_NE(hint.find("Sicherungsordner"), std::string::npos) << hint;
  for (std::size_t start = 0; start < hint.size();) {
    const std::size_t end = hint.find('\n', start);
    const std::string line = hint.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_LE(columns(line), 80u) << line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

#ifdef _WIN32
TEST(ConvertAnewHint, NamesTheProgramForACommandPromptInTheFolder) {
  for (const char* folder : {static_cast<const char*>(nullptr), "D:\\Archiv Kopie"})
    EXPECT_EQ(lastLine(hintFor(folder)), "  In einer Eingabeaufforderung in diesem Ordner: veltconv.exe --overwrite");
}
#else
TEST(ConvertAnewHint, NamesTheFolderAsGivenQuotedForTheShell) {
  struct Row {
    const char* folder;
    const char* command;
  };
  const Row rows[] = {
      {nullptr, "  veltconv --overwrite"},
      {"Archiv", "  veltconv --overwrite Archiv"},
      {"../Kopien/Archiv-2", "  veltconv --overwrite ../Kopien/Archiv-2"},
      {"Mein Archiv", "  veltconv --overwrite 'Mein Archiv'"},
      {"Annas Archiv's", "  veltconv --overwrite 'Annas Archiv'\\''s'"},
      {"$HOME", "  veltconv --overwrite '$HOME'"},
      {"~/Archiv", "  veltconv --overwrite '~/Archiv'"},
      {"-Archiv", "  veltconv --overwrite -- -Archiv"},
      {"Gr\xC3\xBC" "n", "  veltconv --overwrite Gr\xC3\xBC" "n"},
      // A line feed or an escape the console would act on: the option alone, run in the folder.
      {"Ar\nchiv", "  veltconv --overwrite (im Archivordner aufrufen)"},
      {"Ar\x1b[2Jchiv", "  veltconv --overwrite (im Archivordner aufrufen)"},
      {"Ar\xFF", "  veltconv --overwrite (im Archivordner aufrufen)"},
  };
  for (const Row& row : rows) EXPECT_EQ(lastLine(hintFor(row.folder)), row.command) << (row.folder ? row.folder : "(none)");
}

// A name whose quoting outgrows the line the caller has room for is never cut short: a cut
// command could name another folder.
TEST(ConvertAnewHint, NamesTheOptionAloneWhereTheQuotedNameDoesNotFit) {
  std::string folder;
  while (folder.size() < 2000) folder += "a'";
  for (const bool afterCheck : {false, true}) {
    std::string text(FolderLineRoom, '\0');
    console::formatConvertAnewHint(text.data(), text.size(), folder.c_str(), afterCheck);
    EXPECT_EQ(lastLine(text.c_str()), "  veltconv --overwrite (im Archivordner aufrufen)");
  }
  std::string text(FolderLineRoom, '\0');
  console::formatConvertFirstHint(text.data(), text.size(), folder.c_str());
  EXPECT_EQ(std::string(text.c_str()), "  Zuerst konvertieren: veltconv (im Archivordner aufrufen)");
}
#endif

}  // namespace
}  // namespace velt
