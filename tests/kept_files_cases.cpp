/*
 * Runs the converter in throwaway archives that already hold files under the new names, and pins
 * down which of them are moved aside, refused or completed, in the exit status, the report and the
 * bytes on disk. The expected side is built from the sample data and passed through the caller's
 * console function before it is compared, so the same cases serve differently encoded output. One
 * fresh conversion is the yardstick for what an overwriting run must leave behind. Files that
 * change in mid-run are tested by holding the program at a chosen byte of its output, changing the
 * file, then releasing it.
 */
#include "kept_files_cases.h"

#include <functional>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "expected.h"
#ifdef FAULT_SHIM_PATH
#include "fault_library.h"
#endif
#include "held_run.h"
#include "program.h"

namespace kept_files {

namespace fs = std::filesystem;
using sample::Bytes;

namespace {

// The check cases expect a deviation at byte 0, so the fill byte must differ from the first byte
// that the conversion writes to VELTGEO.DAT.
const Bytes OtherData(300, 'W');

// The report of a complete run with the lines that announce the moves after the banner.
std::string reportWithMoves(const std::vector<std::string>& moved, const std::string& folder) {
  // The first three lines are the banner. They are cut off by their length and the rest is
  // appended again, so the move lines are inserted and nothing else of the report shifts.
  const std::string report = expected::completeReport(sample::smallSizes());
  std::string lines = expected::firstLines(report, 3);
  for (const std::string& name : moved) lines += "  " + name + " wird verschoben nach " + folder + "\n";
  return lines + report.substr(expected::firstLines(report, 3).size());
}

// The folder without its Sicherung- folder, as a snapshot shows it.
std::map<std::string, std::string> withoutKeepFolder(const fs::path& directory, const std::string& folder) {
  auto entries = program::snapshot(directory);
  entries.erase(folder);
  return entries;
}

Bytes prefixOf(const char* name, std::size_t bytes) {
  // The count must not exceed the size of the whole file, or the end iterator runs past the
  // buffer; the cases take 40 and 100 bytes.
  const Bytes whole = expected::newFileBytes(name, sample::smallSizes());
  return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(bytes));
}

}  // namespace

namespace {

// Sicherung-JJJJ-MM-TT-hhmmss, then -2, -3, ... where that name exists.
bool isKeepFolderName(const std::string& name) {
  // Each 'd' stands for one digit and any other character for itself, which works because
  // "Sicherung" contains no 'd'. The digits are checked for shape, not for being a real date.
  const std::string pattern = "Sicherung-dddd-dd-dd-dddddd";
  if (name.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (pattern[i] == 'd' ? !digit : name[i] != pattern[i]) return false;
  }
  if (name.size() == pattern.size()) return true;
  // The pattern is 27 characters long. A 28-character name ending in a bare hyphen is refused
  // here; with "-2" the digit search starts at index 28.
  if (name[pattern.size()] != '-' || name.size() == pattern.size() + 1) return false;
  return name.find_first_not_of("0123456789", pattern.size() + 1) == std::string::npos;
}

}  // namespace

// Returns the name of the one folder present. None or several is recorded as a failure and gives
// an empty string, because a gtest assertion that leaves the function needs a void return type.
std::string keepFolderIn(const fs::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // The prefix is matched without its hyphen, so that a wrongly formed name is caught by the
    // pattern check instead of being passed over.
    if (name.rfind("Sicherung", 0) == 0) {
      EXPECT_TRUE(isKeepFolderName(name)) << name;
      // is_directory follows links, so a link to a folder would pass without the second test.
      EXPECT_TRUE(entry.is_directory() && !entry.is_symlink()) << name;
      found.push_back(name);
    }
  }
  EXPECT_EQ(found.size(), 1u) << "the Sicherung- folders of " << directory;
  return found.size() == 1 ? found[0] : "";
}

std::map<std::string, std::string> freshConversion() {
  program::TempDir fresh;
  sample::writeOldFiles(fresh.path(), sample::smallSizes());
  EXPECT_EQ(program::run(fresh.path()).status, 0);
  return program::snapshot(fresh.path());
}

void expectOverwriteMoves(Console console, bool withFailingMove) {
  struct Case {
    const char* what;
    // Each name in the moved list must also be a key here, since the kept bytes are looked up with
    // at(), which throws on a missing key. The map sorts by name, so it cannot supply the step
    // order.
    std::map<std::string, Bytes> premade;
    // The files moved, in step order, by the names they were found under.
    std::vector<std::string> moved;
  };
  const Case cases[] = {
      {"other data in a copy", {{"VELTGEO.DAT", OtherData}}, {"VELTGEO.DAT"}},
      {"other data in two record files, the conversion's own prefix in a third",
       {{"VELTINX.DAT", prefixOf("VELTINX.DAT", 40)}, {"VELTDATA.DAT", OtherData}, {"VELTFAST.DAT", OtherData}},
       {"VELTDATA.DAT", "VELTFAST.DAT"}},
      {"the conversion's own output whole", {{"VELTTEXT.DAT", expected::newFileBytes("VELTTEXT.DAT", sample::smallSizes())}}, {}},
  };
  const auto fresh = freshConversion();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program::TempDir archive;
    sample::writeOldFiles(archive.path(), sample::smallSizes());
    for (const auto& [name, bytes] : c.premade) program::writeFile(archive / name, bytes);
    program::Options options;
    options.arguments = {"--overwrite"};
    const auto outcome = program::run(archive.path(), options);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // keepFolderIn demands exactly one folder, so a case without moves is judged here. Equality
    // with the fresh snapshot also shows that no Sicherung- folder was left.
    if (c.moved.empty()) {
      EXPECT_EQ(outcome.out, console(expected::completeReport(sample::smallSizes())));
      EXPECT_EQ(program::snapshot(archive.path()), fresh);
      continue;
    }
    // The name carries the time of the run, so it is read from the disk before the expected report
    // can be built.
    const std::string folder = keepFolderIn(archive.path());
    EXPECT_EQ(outcome.out, console(reportWithMoves(c.moved, folder)));
    // The folder holds the moved files with their bytes, nothing else; the rest is as a fresh
    // conversion leaves it.
    std::map<std::string, std::string> kept;
    // Builds the snapshot's own form of a file: "file:" followed by its bytes, here 300 times 'W'.
    // Comparing whole maps finds a missing file as well as an extra one.
    for (const std::string& name : c.moved) {
      const Bytes& bytes = c.premade.at(name);
      kept[name] = "file:" + std::string(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(program::snapshot(archive / folder), kept);
    EXPECT_EQ(withoutKeepFolder(archive.path(), folder), fresh);
  }

  // The name as found: the fresh file keeps it, the moved one too.
  program::TempDir lower;
  sample::writeOldFiles(lower.path(), sample::smallSizes());
  program::writeFile(lower / "veltregs.dat", OtherData);
  program::Options options;
  options.arguments = {"--overwrite"};
  const auto outcome = program::run(lower.path(), options);
  EXPECT_EQ(outcome.status, 0);
  const std::string folder = keepFolderIn(lower.path());
  EXPECT_EQ(outcome.out, console(reportWithMoves({"veltregs.dat"}, folder)));
  EXPECT_EQ(program::readFile(lower / folder / "veltregs.dat"), OtherData);
  EXPECT_EQ(program::readFile(lower / "veltregs.dat"), expected::newFileBytes("VELTREGS.DAT", sample::smallSizes()));
  // Where the file system ignores case, both names exist and lead to the same file, which is
  // accepted. Where it tells them apart, the upper-case name must not exist as a second file.
  EXPECT_FALSE(fs::exists(lower / "VELTREGS.DAT") && !fs::equivalent(lower / "VELTREGS.DAT", lower / "veltregs.dat"));

  // A name the step refuses is not moved: its step fails as it would without the option.
  program::TempDir refused;
  sample::writeOldFiles(refused.path(), sample::smallSizes());
  fs::create_directory(refused / "VELTTEXT.DAT");
  // The options still carry --overwrite from the run before, and the failing move below builds on
  // them too.
  const auto refusedOutcome = program::run(refused.path(), options);
  EXPECT_EQ(refusedOutcome.status, 21);
  EXPECT_EQ(refusedOutcome.err, console(expected::failureReport(21, "0102", "VELTTEXT.DAT", expected::IsADirectory)));
  for (const auto& entry : fs::directory_iterator(refused.path()))
    EXPECT_NE(entry.path().filename().string().rfind("Sicherung", 0), 0u) << entry.path();

#ifdef FAULT_SHIM_PATH
  // Leaves the whole function, so cases that need no failing rename belong above this line.
  if (!withFailingMove) return;
  // A move that fails ends the run at that step, with the number of the failure at the move's
  // place; the file keeps what it holds, the steps before are done.
  program::TempDir failing;
  sample::writeOldFiles(failing.path(), sample::smallSizes());
  program::writeFile(failing / "VELTGEO.DAT", OtherData);
  // The preloaded library makes the rename fail with error 13, and that same number must come back
  // as the exit status and in the report.
  const auto failed = program::run(failing.path(), fault_library::preloaded(options, {"FAULT_RENAME_ERRNO=13"}));
  EXPECT_EQ(failed.status, 13);
  EXPECT_EQ(failed.err, console(expected::failureReport(13, "030A", "VELTGEO.DAT", expected::NoAccess)));
  EXPECT_EQ(program::readFile(failing / "VELTGEO.DAT"), OtherData);
  EXPECT_EQ(program::readFile(failing / "VELTQUEL.DAT"), expected::newFileBytes("VELTQUEL.DAT", sample::smallSizes()));
#else
  (void)withFailingMove;
#endif
}

void expectChangesAfterComparisonKept(Console console) {
  struct Case {
    const char* what;
    bool overwrite;
    std::map<std::string, Bytes> premade;
    const char* changed;
    std::function<void(const fs::path&)> change;
    const char* place;
  };
  const auto append = [](const fs::path& file) {
    Bytes bytes = program::readFile(file);
    bytes.push_back('+');
    program::writeFile(file, bytes);
  };
  const auto appear = [](const fs::path& file) { program::writeFile(file, Bytes(7, 'N')); };
  // The new file is written while the old one still exists, so the two cannot share a file number.
  // The bytes stay equal, and the run must refuse the file all the same.
  const auto replace = [](const fs::path& file) {
    const Bytes bytes = program::readFile(file);
    program::writeFile(file.string() + ".new", bytes);
    fs::rename(file.string() + ".new", file);
  };
  const Case cases[] = {
      {"the conversion's own prefix appended to", false, {{"VELTDATA.DAT", prefixOf("VELTDATA.DAT", 100)}},
       "VELTDATA.DAT", append, "0102"},
      {"a missing record file appearing", false, {}, "VELTTEXT.DAT", appear, "0102"},
      {"a copy's own output replaced by the same bytes", false,
       {{"VELTQUEL.DAT", expected::newFileBytes("VELTQUEL.DAT", sample::smallSizes())}}, "VELTQUEL.DAT", replace, "0302"},
      {"with --overwrite, a file to move changed", true, {{"VELTGEO.DAT", OtherData}}, "VELTGEO.DAT", append, "0302"},
      {"with --overwrite, a missing file appearing", true, {}, "VELTFREE.DAT", appear, "0102"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program::TempDir archive;
    sample::writeOldFiles(archive.path(), sample::smallSizes());
    for (const auto& [name, bytes] : c.premade) program::writeFile(archive / name, bytes);
    program::Options options;
    if (c.overwrite) options.arguments = {"--overwrite"};
    // Held at the first step's header: the comparison is done, no step has begun.
    const std::string report = expected::completeReport(sample::smallSizes());
    // The length is taken after the console conversion because the pipe counts the bytes really
    // written. If the banner had 100 bytes, 3996 bytes of filler would leave room for exactly
    // those, and the next write would block.
    held_run::Held held = held_run::holdAt(archive.path(), console(expected::firstLines(report, 3)).size(), options);
    c.change(archive / c.changed);
    // Read while the program is still held, so this is the changed state that the run must leave
    // untouched after its release.
    const Bytes left = program::readFile(archive / c.changed);
    const auto released = held_run::release(held);
    EXPECT_EQ(released.outcome.status, 106);
    EXPECT_EQ(released.outcome.err, console(expected::failureReport(106, c.place, c.changed, expected::ChangedSinceComparison)));
    EXPECT_EQ(program::readFile(archive / c.changed), left);
    // The refusal comes in the middle of the run: a file that nobody touched is still written
    // whole.
    EXPECT_EQ(program::readFile(archive / "VELTINX.DAT"), expected::newFileBytes("VELTINX.DAT", sample::smallSizes()));
    // Nothing was moved.
    for (const auto& entry : fs::directory_iterator(archive.path())) {
      // The folder may already have been made when the change is noticed, so its presence is
      // allowed but it must be empty.
      if (entry.path().filename().string().rfind("Sicherung", 0) == 0) {
        EXPECT_TRUE(fs::is_empty(entry.path())) << entry.path();
      }
    }
  }
}

// A check must foretell the run's result through its own exit status, 106 without --overwrite and
// 0 with it, and leave the archive as it was both times. That is why one archive serves both runs.
void expectCheckTellsTheTruth(Console console) {
  program::TempDir archive;
  sample::writeOldFiles(archive.path(), sample::smallSizes());
  program::writeFile(archive / "VELTGEO.DAT", OtherData);
  program::Options options;
  options.arguments = {"--check"};
  const auto before = program::snapshot(archive.path());
  const auto checked = program::run(archive.path(), options);
  EXPECT_EQ(checked.status, 106);
  const std::string notWritten = ": wird nicht geschrieben (die Konversion endet vorher mit 106)\n";
  for (const auto& file : expected::NewFiles) {
    const std::string name = file.name;
    const std::string line = name == "VELTGEO.DAT" ? "  VELTGEO.DAT: bleibt erhalten, weicht ab Byte 0 ab\n"
                                                  : "  " + name + notWritten;
    EXPECT_NE(checked.out.find(console(line)), std::string::npos) << name << "\n" << checked.out;
  }
  EXPECT_EQ(checked.out.find("Speicherplatz"), std::string::npos) << checked.out;
  // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
  // 'b' and 'e' of the word would become part of \xBC. In the next text an 'r' follows, which ends
  // the escape by itself.
  EXPECT_EQ(checked.out.find("wird \xC3\xBC" "berschrieben"), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find(console("Konversion w\xC3\xBCrde mit Fehlernummer 106 scheitern\n")), std::string::npos);
  EXPECT_EQ(program::snapshot(archive.path()), before);

  // With --overwrite the check names the file that would be moved and counts the space it keeps.
  options.arguments = {"--check", "--overwrite"};
  const auto moving = program::run(archive.path(), options);
  EXPECT_EQ(moving.status, 0);
  EXPECT_NE(moving.out.find(console("  VELTGEO.DAT: wird verschoben, weicht ab Byte 0 ab\n")), std::string::npos)
      << moving.out;
  EXPECT_NE(moving.out.find("Speicherplatz"), std::string::npos) << moving.out;
  EXPECT_NE(moving.out.find(console("Konversion m\xC3\xB6glich\n")), std::string::npos) << moving.out;
  EXPECT_EQ(program::snapshot(archive.path()), before);
}

void expectNameAsFound(Console console) {
  program::TempDir archive;
  sample::writeOldFiles(archive.path(), sample::smallSizes());
  program::writeFile(archive / "veltdata.dat", OtherData);
  const auto outcome = program::run(archive.path());
  EXPECT_EQ(outcome.status, 106);
  // The report must name the file in the lower case found on disk. The text behind c_str() belongs
  // to a temporary that lives until the end of this expression, so the pointer must not be stored.
  EXPECT_EQ(outcome.err, console(expected::failureReport(106, "0407", "veltdata.dat", expected::holdsDataNotFrom("D-VELT.DAT").c_str())));
  EXPECT_EQ(program::readFile(archive / "veltdata.dat"), OtherData);
}

}  // namespace kept_files
