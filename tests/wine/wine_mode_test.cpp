// The check and the verification of the Windows program under wine: their statuses, their lines
// in the console bytes of the Windows program, and the folder as it was.
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "windows_bytes.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;
using windows_bytes::fromLinux;

const bool wineSetUp = [] {
  setenv("WINEPREFIX", VELT_WINEPREFIX, 0);
  setenv("WINEDEBUG", "-all", 0);
  return true;
}();

void appendBytes(const fs::path& path, const Bytes& more) {
  Bytes bytes = program::readFile(path);
  bytes.insert(bytes.end(), more.begin(), more.end());
  program::writeFile(path, bytes);
}

void changeByte(const fs::path& path, std::size_t offset) {
  Bytes bytes = program::readFile(path);
  bytes.at(offset) ^= 0x5A;
  program::writeFile(path, bytes);
}

struct Case {
  const char* name;
  const char* mode;
  bool converted;  // the conversion ran before
  std::function<void(const fs::path&)> prepare;
  std::vector<std::string> lines;  // lines the output holds, as the Linux program writes them
  std::string lastLine;
  std::string err;
  int status;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const std::string Possible = "Konversion m\xC3\xB6glich";

const Case Cases[] = {
    {"CheckGoodArchive", "--check", false, nullptr,
     {"  D-VELT.INX: 228 Bytes, 57 Datens\xC3\xA4tze", "  D-VELT-I.KZL: 8292 Bytes", "  VELTINX.DAT: wird angelegt"}, Possible, "", 0},
    {"CheckConvertedArchive", "--check", true, nullptr, {"  VELTREGS.DAT: wird \xC3\xBC" "berschrieben"}, Possible, "", 0},
    {"CheckMissingIndex", "--check", false, [](const fs::path& d) { fs::remove(d / "D-VELT.INX"); },
     {"  D-VELT.INX: Datei nicht gefunden"}, "Konversion w\xC3\xBCrde abbrechen", "", 1},
    {"CheckPartRecord", "--check", false, [](const fs::path& d) { appendBytes(d / "D-VELT.FRE", {1}); },
     {"  D-VELT.FRE: 91 Bytes, 45 Datens\xC3\xA4tze, dahinter 1 Byte eines unvollst\xC3\xA4ndigen Datensatzes"},
     "Konversion w\xC3\xBCrde mit Fehler 100 enden", "", 100},
    {"CheckNewNameLinkedToAnOldFile", "--check", false,
     [](const fs::path& d) { fs::create_hard_link(d / "D-VELT.RGS", d / "VELTINX.DAT"); },
     {"  VELTINX.DAT: " + expected::sameFileAs("D-VELT.RGS")}, "Konversion w\xC3\xBCrde mit Fehler 102 enden", "", 102},
    {"VerifyAfterConversion", "--verify", true, nullptr,
     {"VELTDATA.DAT stimmt (23 Datens\xC3\xA4tze)", "VELTFAST.DAT stimmt (11 Datens\xC3\xA4tze)", "VELTINH.DAT stimmt (8292 Bytes)"},
     "Alle neuen Dateien stimmen", "", 0},
    {"VerifyChangedByte", "--verify", true, [](const fs::path& d) { changeByte(d / "VELTDATA.DAT", 4 * 161 + 121 + 38); },
     {"VELTDATA.DAT weicht ab: Datensatz 5, Byte 803", "VELTINX.DAT stimmt (57 Datens\xC3\xA4tze)"}, "1 neue Datei stimmt nicht",
     "", 104},
    {"VerifyMissingAndLonger", "--verify", true,
     [](const fs::path& d) {
       fs::remove(d / "VELTTEXT.DAT");
       appendBytes(d / "VELTGEO.DAT", {0});
     },
     {"VELTTEXT.DAT fehlt", "VELTGEO.DAT ist zu lang um 1 Byte"}, "2 neue Dateien stimmen nicht", "", 104},
    {"VerifyMissingOldFile", "--verify", true, [](const fs::path& d) { fs::remove(d / "D-VELT.INX"); }, {}, "",
     expected::failureReport(2, "0101", "D-VELT.INX", expected::NotFound), 2},
};

class WineModeTest : public ::testing::TestWithParam<Case> {};

TEST_P(WineModeTest, EndsAsOnLinux) {
  const Case& c = GetParam();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  if (c.converted) {
    ASSERT_EQ(program::run(directory.path()).status, 0);
  }
  if (c.prepare) c.prepare(directory.path());
  const auto before = program::snapshot(directory.path());
  program::Options options;
  options.arguments = {c.mode};
  const program::Outcome outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.err, fromLinux(c.err));
  for (const std::string& line : c.lines)
    EXPECT_NE(outcome.out.find(fromLinux(line + "\n")), std::string::npos) << line << "\n" << outcome.out;
  const std::string last = fromLinux(c.lastLine + "\n");
  if (!c.lastLine.empty()) {
    ASSERT_GE(outcome.out.size(), last.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - last.size()), last) << outcome.out;
  } else {
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(program::snapshot(directory.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Program, WineModeTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
