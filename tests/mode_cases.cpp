/*
 * Runs --check and --verify over a small generated archive, one table row at a time. A row names
 * what it does to the folder and the report lines that differ for it; the expected report is
 * composed from the archive's sizes with those lines put in place of the usual ones. Expected text
 * is built in the Linux form and goes through the console function just before it is compared.
 * Both runners list the folder before and after the run, so a mode that touches a file fails its
 * row. A check row then normally runs the conversion too, which must end with the status that the
 * check foretold.
 */
#include "mode_cases.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "record_bytes.h"

namespace mode_cases {

namespace {

namespace fs = std::filesystem;
using record_bytes::entryNumberByte;
using record_bytes::newFileLength;
using record_bytes::newRecordByte;

// The check's line for each old file of an untouched generated archive, by old name.
std::map<std::string, std::string> oldLines(const sample::Sizes& sizes) {
  // Here n counts records and size is the bytes of one: 45 records of 2 bytes give "90 Bytes, 45
  // Datensätze" behind the name.
  const auto records = [](const char* name, std::uint64_t n, std::uint64_t size) {
    return "  " + std::string(name) + ": " + count(n * size, " Byte", " Bytes") + ", " + count(n, " Datensatz", Datasets);
  };
  const auto bytes = [](const char* name, std::uint64_t n) { return "  " + std::string(name) + ": " + count(n, " Byte", " Bytes"); };
  // Keyed by old name, so that checkReport() can put a row's line in place of one of these. The
  // values for entries and notes may run over several lines, because mendedPart() adds its own
  // line breaks.
  return {
      {"D-VELT.INX", records("D-VELT.INX", sizes.index, 4)},
      {"D-VELT.DAT", records("D-VELT.DAT", sizes.entries, 141) + mendedPart(overlongEntries(sizes))},
      {"D-VELT.TEX", records("D-VELT.TEX", sizes.notes, 80) + mendedPart(overlongNotes(sizes))},
      {"D-VELT.FRE", records("D-VELT.FRE", sizes.free, 2)},
      {"D-VELT.FSD", records("D-VELT.FSD", sizes.keywords, 64)},
      {"D-VELT.QEL", bytes("D-VELT.QEL", sizes.sources)},
      {"D-VELT-G.KZL", bytes("D-VELT-G.KZL", sizes.geographic)},
      {"D-VELT-I.KZL", bytes("D-VELT-I.KZL", sizes.subjects)},
      {"D-VELT.RGS", bytes("D-VELT.RGS", sizes.registry)},
  };
}

// The verification's line for each complete new file, by new name.
std::map<std::string, std::string> agreeingLines(const sample::Sizes& sizes) {
  // The closing parenthesis travels inside the words given to count(), since the word for one and
  // the word for many both end the line.
  const auto records = [](const char* name, std::uint64_t n) {
    return std::string(name) + " stimmt (" + count(n, " Datensatz)", " Datens\xC3\xA4tze)");
  };
  const auto bytes = [](const char* name, std::uint64_t n) { return std::string(name) + " stimmt (" + count(n, " Byte)", " Bytes)"); };
  // The new keyword file holds two records more than the old one: 9 keywords are reported as 11
  // records.
  return {
      {"VELTINX.DAT", records("VELTINX.DAT", sizes.index)},
      {"VELTDATA.DAT", records("VELTDATA.DAT", sizes.entries)},
      {"VELTTEXT.DAT", records("VELTTEXT.DAT", sizes.notes)},
      {"VELTFREE.DAT", records("VELTFREE.DAT", sizes.free)},
      {"VELTFAST.DAT", records("VELTFAST.DAT", sizes.keywords + 2)},
      {"VELTQUEL.DAT", bytes("VELTQUEL.DAT", sizes.sources)},
      {"VELTGEO.DAT", bytes("VELTGEO.DAT", sizes.geographic)},
      {"VELTINH.DAT", bytes("VELTINH.DAT", sizes.subjects)},
      {"VELTREGS.DAT", bytes("VELTREGS.DAT", sizes.registry)},
  };
}

// The lines of a text with their line ends, and what follows the last line end.
std::vector<std::string> endedLinesOf(const std::string& text) {
  // Line ends stay on the lines so that a wrong one shows in the comparison, and an unended rest
  // becomes a line of its own: "a\nb" gives "a\n" and "b".
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end + 1 - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Where converted is set, prepare works on a folder that already holds the new files, otherwise on
// the old files alone. The keys of changed are old or new file names, and each value replaces that
// file's whole entry in the report. The status also decides which new names checkReport() expects
// as not reached, so it has to fit the changed lines.
const CheckCase CheckCases[] = {
    {.name = "GoodArchive"},
    {.name = "ConvertedArchiveIsOverwritten", .converted = true},
    {.name = "MissingIndexAborts",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::remove(d / "D-VELT.INX"); },
     .changed = {{"D-VELT.INX", "  D-VELT.INX: Datei nicht gefunden"}},
     .verdict = "Konversion w\xC3\xBCrde abbrechen",
     .status = 1},
    {.name = "StorageIndexEndsInPartRecord",
     .prepare = [](const fs::path& d, sample::Sizes&) { appendBytes(d / "D-VELT.FRE", {1}); },
     .changed = {{"D-VELT.FRE",
                  "  D-VELT.FRE: 91 Bytes, 45 Datens\xC3\xA4tze, dahinter 1 Byte eines unvollst\xC3\xA4ndigen Datensatzes"}},
     .verdict = endsWith(100),
     .status = 100},
    // A second run over new files worked with since: kept where a byte that carries meaning
    // differs (the record from 1, the byte from 0), where they are longer, also by a keyword
    // index's zero record.
    {.name = "ChangedEntryNumberIsKept",
     .prepare = [](const fs::path& d, sample::Sizes&) { changeByte(d / "VELTDATA.DAT", entryNumberByte(5, 10, 2)); },
     .converted = true,
     .changed = {{"VELTDATA.DAT", "  VELTDATA.DAT: " + keptBecauseOtherFrom("Datensatz 5, Byte 803")}},
     .verdict = endsWith(106),
     .status = 106},
    {.name = "AppendedRecordAndChangedCopyAreKept",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // One whole record of zeros behind the last one. The first differing byte is then the
           // first byte past the conversion's own length: 23 records of 161 bytes end at 3703, so
           // the report names record 24, byte 3703.
           appendBytes(d / "VELTDATA.DAT", Bytes(161, 0));
           changeByte(d / "VELTGEO.DAT", 100);
         },
     .converted = true,
     .changed = {{"VELTDATA.DAT", "  VELTDATA.DAT: " + keptBecauseOtherFrom("Datensatz 24, Byte 3703")},
                 {"VELTGEO.DAT", "  VELTGEO.DAT: " + keptBecauseOtherFrom("Byte 100")}},
     .verdict = endsWith(106),
     .status = 106},
    {.name = "ChangedKeywordZeroRecordIsKept",
     .prepare = [](const fs::path& d, sample::Sizes& sizes) { changeByte(d / "VELTFAST.DAT", newRecordByte(record_bytes::Keywords, sizes.keywords + 2, 63)); },
     .converted = true,
     .changed = {{"VELTFAST.DAT", "  VELTFAST.DAT: " + keptBecauseOtherFrom("Datensatz 11, Byte 703")}},
     .verdict = endsWith(106),
     .status = 106},
    // A broken-off run's files, one ending inside a record, and bytes behind a text that carry
    // no meaning: all the conversion's own.
    {.name = "PrefixesAndBytesBehindTextsAreOwnOutput",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // The row lists no changed lines, so all new names must show the same state as
           // untouched output, even the file cut to nothing.
           fs::resize_file(d / "VELTINX.DAT", newFileLength(record_bytes::Index, 10));
           fs::resize_file(d / "VELTDATA.DAT", newFileLength(record_bytes::Entries, 6, 34));
           fs::resize_file(d / "VELTINH.DAT", 0);
           changeBehindText(d / "VELTTEXT.DAT");
         },
     .converted = true},
    {.name = "OverwriteWritesOverOtherData",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // Differing and longer files alike must show the plain overwritten state, so no changed
           // lines are listed. The conversion that follows the check gets --overwrite as well.
           changeByte(d / "VELTDATA.DAT", entryNumberByte(5, 10, 2));
           appendBytes(d / "VELTREGS.DAT", {1});
         },
     .converted = true,
     .overwrite = true},
    {.name = "NewNameHardLinkedToALaterStepsOldFile",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT.RGS", d / "VELTINX.DAT"); },
     .changed = {{"VELTINX.DAT", "  VELTINX.DAT: " + expected::sameFileAs("D-VELT.RGS")}},
     .verdict = endsWith(102),
     .status = 102},
};

// Each change is made after a successful conversion. The reported offset counts from the start of
// the file: record 5 begins at 4 * 161 = 644, so byte 803 is its byte 159, counted from 0.
const VerifyCase VerifyCases[] = {
    {.name = "AfterConversion"},
    // One changed byte where it carries meaning: the record (from 1) and the offset (from 0).
    {.name = "EntryNumber",
     .change = [](const fs::path& d) { changeByte(d / "VELTDATA.DAT", entryNumberByte(5, 10, 2)); },
     .changed = {{"VELTDATA.DAT", "VELTDATA.DAT weicht ab: Datensatz 5, Byte 803"}},
     .status = 104},
    {.name = "MissingAndLonger",
     .change =
         [](const fs::path& d) {
           // One file missing and one differing exercise both halves of the summary: "1 neue Datei
           // fehlt, 1 stimmt nicht". The appended byte is zero, and still counts as too long.
           fs::remove(d / "VELTTEXT.DAT");
           appendBytes(d / "VELTGEO.DAT", {0});
         },
     .changed = {{"VELTTEXT.DAT", "VELTTEXT.DAT fehlt"}, {"VELTGEO.DAT", "VELTGEO.DAT ist zu lang um 1 Byte"}},
     .status = 104},
    // A folder never converted: the summary says that the new files are missing, not wrong.
    {.name = "NeverConverted",
     .change =
         [](const fs::path& d) {
           // With nine lines that all end in "fehlt", the summary has no second half: "9 neue
           // Dateien fehlen".
           for (const auto& file : expected::NewFiles) fs::remove(d / file.name);
         },
     .changed = {{"VELTINX.DAT", "VELTINX.DAT fehlt"}, {"VELTDATA.DAT", "VELTDATA.DAT fehlt"},
                 {"VELTTEXT.DAT", "VELTTEXT.DAT fehlt"}, {"VELTFREE.DAT", "VELTFREE.DAT fehlt"},
                 {"VELTFAST.DAT", "VELTFAST.DAT fehlt"}, {"VELTQUEL.DAT", "VELTQUEL.DAT fehlt"},
                 {"VELTGEO.DAT", "VELTGEO.DAT fehlt"}, {"VELTINH.DAT", "VELTINH.DAT fehlt"},
                 {"VELTREGS.DAT", "VELTREGS.DAT fehlt"}},
     .status = 104},
    // There is no early abort in this mode: a missing index is a failure report, and no line.
    {.name = "MissingOldFile",
     .change = [](const fs::path& d) { fs::remove(d / "D-VELT.INX"); },
     .status = 2,
     .err = expected::failureReport(2, "0101", "D-VELT.INX", expected::NotFound)},
    // A new name that is another name of its old file agrees byte for byte, but the conversion
    // refuses to write it: removing the old files after an agreement would lose them.
    {.name = "NewNameIsItsOldFile",
     .change =
         [](const fs::path& d) {
           // The converted file has to go first, because a hard link cannot be made over an
           // existing name. The line expected for it does not say "fehlt", so the summary counts
           // it as differing.
           fs::remove(d / "VELTREGS.DAT");
           fs::create_hard_link(d / "D-VELT.RGS", d / "VELTREGS.DAT");
         },
     .changed = {{"VELTREGS.DAT", "VELTREGS.DAT: " + expected::sameFileAs("D-VELT.RGS")}},
     .status = 104},
};

}  // namespace

std::string keptBecauseOtherFrom(const std::string& place) {
  // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
  // and the "be" of the next word would be read as two more.
  return "enth\xC3\xA4lt andere Daten ab " + place + " (wird nicht \xC3\xBC" "berschrieben)";
}

// The words bring their own leading space, and only exactly 1 takes the singular: 0 gives "0
// Bytes".
std::string count(std::uint64_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

std::string endsWith(int number) {
  return "Konversion w\xC3\xBCrde mit Fehlernummer " + std::to_string(number) + " scheitern";
}

// The old files are written before the folder loses its write permission. Root is not bound by
// that mode, so the folder refuses new files only to a program that runs unprivileged.
fs::path archiveThatRefusesNewFiles(const fs::path& directory, const sample::Sizes& sizes) {
  const fs::path archive = directory / "archiv";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sizes);
  EXPECT_EQ(chmod(archive.c_str(), 0555), 0);
  return archive;
}

// Describes each entry by mode, size, modification time to the nanosecond and, for a readable
// regular file, its bytes, so that even a rewrite with the same content shows. lstat() describes a
// symbolic link itself and not its target. Subfolders are not entered.
std::map<std::string, std::string> listing(const fs::path& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(directory)) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    std::string description = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                              std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    // A file made unreadable for a case is compared by its times alone where the test cannot read it.
    if (S_ISREG(status.st_mode) && access(entry.path().c_str(), R_OK) == 0) {
      const Bytes bytes = program::readFile(entry.path());
      description += " " + std::string(bytes.begin(), bytes.end());
    }
    entries[entry.path().filename().string()] = description;
  }
  return entries;
}

void appendBytes(const fs::path& path, const Bytes& more) {
  Bytes bytes = program::readFile(path);
  bytes.insert(bytes.end(), more.begin(), more.end());
  program::writeFile(path, bytes);
}

// Changes a byte that carries no meaning, in the first note that has one. A record is 91 bytes:
// the text's length in the first, then room for 90 bytes of text.
void changeBehindText(const fs::path& path) {
  Bytes bytes = program::readFile(path);
  for (std::size_t start = 0; start + 91 <= bytes.size(); start += 91) {
    // With a length of 90 the byte behind the text would be the next record's length byte. With a
    // length of 20, byte 21 of the record is changed.
    if (bytes[start] >= 90) continue;
    bytes[start + 1 + bytes[start]] ^= 0x5A;
    program::writeFile(path, bytes);
    return;
  }
  ADD_FAILURE() << "no note with room behind its text";
}

// The XOR with a nonzero value makes the byte differ whatever it held, and a second call at the
// same offset would restore it. A failed ASSERT leaves only this function; the row that called it
// goes on.
void changeByte(const fs::path& path, std::size_t offset) {
  Bytes bytes = program::readFile(path);
  ASSERT_LT(offset, bytes.size()) << path;
  bytes[offset] ^= 0x5A;
  program::writeFile(path, bytes);
}

// Records are generated from 0 but numbered from 1 in the report, hence n + 1. One overlong text
// of the two is enough, and the record is listed once even if both are: a short text of 40 fits,
// one of 41 does not.
std::vector<std::uint64_t> overlongEntries(const sample::Sizes& sizes) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 0; n < sizes.entries; ++n) {
    const sample::EntryRecord record = sample::entryRecord(n);
    if (record.shortText.length > 40 || record.longText.length > 79) numbers.push_back(n + 1);
  }
  return numbers;
}

// The same numbering for notes, which have a single text: 79 fits, 80 is listed.
std::vector<std::uint64_t> overlongNotes(const sample::Sizes& sizes) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 0; n < sizes.notes; ++n)
    if (sample::noteRecord(n).text.length > 79) numbers.push_back(n + 1);
  return numbers;
}

// Starts with a line break because it is appended to the file's own line. Five numbers at most are
// written out and the rest only counted: the numbers 1 to 7 end in "Nr. 1, 2, 3, 4, 5 und 2
// weitere".
std::string mendedPart(const std::vector<std::uint64_t>& numbers) {
  if (numbers.empty()) return "";
  std::string text = "\n    " + std::to_string(numbers.size()) +
                     " davon mit zu langem Text: die Konversion k\xC3\xBCrzt ihn auf seinen Platz.\n"
                     "    Diese Datens\xC3\xA4tze nach der Konversion in Velt ansehen:\n"
                     "    Nr. ";
  for (std::size_t i = 0; i < numbers.size() && i < 5; ++i) text += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
  return text + (numbers.size() > 5 ? " und " + std::to_string(numbers.size() - 5) + " weitere" : "");
}

// Drops the line ends, and with them any text behind the last one, so a caller has to end its text
// with a line break.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Composes the check's report without its space line, which runCheckCase() takes out of the real
// one. Both halves follow the order of expected::NewFiles, which also stands for the order of the
// conversion's steps.
std::vector<std::string> checkReport(const sample::Sizes& sizes, const std::map<std::string, std::string>& changed,
                                     const std::string& newState, const std::string& verdict, int status) {
  const auto lines = oldLines(sizes);
  std::vector<std::string> report = {"Alte Dateien:"};
  // An entry may hold several lines, each of which must be an element of its own to match the
  // split output; the added line break keeps linesOf() from dropping the last.
  for (const auto& file : expected::NewFiles)
    for (const std::string& line : linesOf((changed.count(file.oldName) ? changed.at(file.oldName) : lines.at(file.oldName)) + "\n"))
      report.push_back(line);
  report.push_back("Neue Dateien:");
  // Where the status is a failure, the conversion stops at the first step the row changes: its
  // new name is not reached where its old file fails (not for a part-record, which is written).
  // 106 comes before every step, from the comparison of all new names: each is shown.
  if (status == 106) status = 0;
  bool stopped = false;
  for (const auto& file : expected::NewFiles) {
    const bool oldChanged = changed.count(file.oldName) != 0;
    // With the index missing (status 1) the step stops at its old file, so its new name already
    // counts as not reached. With a part-record (status 100) the new name still gets its usual
    // state.
    const bool stopsAtOld = status != 0 && !stopped && oldChanged && status != 100;
    if (stopped || stopsAtOld) {
      report.push_back("  " + std::string(file.name) + ": " + NotReached);
    } else {
      report.push_back(changed.count(file.name) ? changed.at(file.name) : "  " + std::string(file.name) + ": " + newState);
    }
    // Set after the line is written, so the name at which the run fails shows its own line and
    // only later ones count as not reached. In the row with status 102 that is the line of
    // VELTINX.DAT, which names the hard link.
    stopped = stopped || stopsAtOld || (status != 0 && (oldChanged || changed.count(file.name) != 0));
  }
  report.push_back(verdict);
  return report;
}

// Without changed lines the report ends in the sentence that all files agree. Otherwise the
// summary counts the missing files first and then the differing ones, leaving out a half that is
// zero.
std::string verifyReport(const sample::Sizes& sizes, const std::map<std::string, std::string>& changed) {
  const auto lines = agreeingLines(sizes);
  std::string report;
  for (const auto& file : expected::NewFiles) report += (changed.count(file.name) ? changed.at(file.name) : lines.at(file.name)) + "\n";
  if (changed.empty()) return report + "Alle neuen Dateien stimmen\n";
  std::size_t missing = 0;
  // A file counts as missing only if its line is exactly its name and " fehlt"; any other changed
  // line counts as differing.
  for (const auto& [name, line] : changed) missing += line == name + " fehlt" ? 1 : 0;
  const std::size_t differing = changed.size() - missing;
  // The noun agrees with the first number written, each verb with its own: 1 missing and 2
  // differing give "1 neue Datei fehlt, 2 stimmen nicht".
  const std::size_t first = missing != 0 ? missing : differing;
  std::string summary = std::to_string(first) + (first == 1 ? " neue Datei " : " neue Dateien ");
  if (missing != 0) summary += missing == 1 ? "fehlt" : "fehlen";
  if (missing != 0 && differing != 0) summary += ", " + std::to_string(differing) + " ";
  if (differing != 0) summary += differing == 1 ? "stimmt nicht" : "stimmen nicht";
  return report + summary + "\n";
}

// GoogleTest finds these by argument-dependent lookup, so they have to stay in the namespace of
// the row types; a failure then names the row instead of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const VerifyCase& c, std::ostream* out) { *out << c.name; }

// The console function turns the composed text into what the program under test writes, so one
// table serves programs with different output bytes.
void runCheckCase(const CheckCase& c, std::string (*console)(const std::string&)) {
  sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  if (c.converted) {
    ASSERT_EQ(program::run(directory.path()).status, 0);
  }
  // The sizes are handed over by reference and the expected report is composed later, so a row
  // that alters them alters what is expected too.
  if (c.prepare) c.prepare(directory.path(), sizes);
  // Taken after the row's own changes, so a difference later on can only come from the check.
  const auto before = listing(directory.path());
  program::Options options;
  options.arguments = {"--check"};
  if (c.overwrite) options.arguments.push_back("--overwrite");
  options.unprivileged = c.unprivileged;
  const program::Outcome outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.err, "");
  std::vector<std::string> lines = endedLinesOf(outcome.out);
  ASSERT_GE(lines.size(), 2u) << outcome.out;
  // The early abort creates nothing: it needs no space, and the check shows none.
  if (c.status != 1) {
    // The space line stands just before the verdict. Its figures depend on the disk, so only its
    // beginning is compared, and it is removed before the rest is matched line by line.
    const std::string space = lines[lines.size() - 2];
    lines.erase(lines.end() - 2);
    EXPECT_EQ(space.rfind(console("Speicherplatz: "), 0), 0u) << space;
  }
  std::vector<std::string> wanted;
  // Without an earlier conversion there is nothing to overwrite, so the created state is expected
  // whether or not --overwrite is given.
  const char* newState = !c.converted ? Created : c.overwrite ? Overwritten : OwnOutput;
  for (const std::string& line : checkReport(sizes, c.changed, newState, c.verdict, c.status))
    wanted.push_back(console(line + "\n"));
  EXPECT_EQ(lines, wanted);
  EXPECT_EQ(listing(directory.path()), before);
  // The conversion itself ends as the check said.
  if (c.conversionWaits) return;
  program::Options conversion;
  if (c.overwrite) conversion.arguments = {"--overwrite"};
  conversion.unprivileged = c.unprivileged;
  // Has to come after the listings are compared, because this run may write to the folder.
  EXPECT_EQ(program::run(directory.path(), conversion).status, c.status);
}

// The folder is always converted first, so a row that wants new files missing has to remove them
// itself.
void runVerifyCase(const VerifyCase& c, std::string (*console)(const std::string&)) {
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  ASSERT_EQ(program::run(directory.path()).status, 0);
  if (c.change) c.change(directory.path());
  const auto before = listing(directory.path());
  program::Options options;
  options.arguments = {"--verify"};
  const program::Outcome outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.err, console(c.err));
  // A row that expects a failure report expects nothing on standard output, not even lines for the
  // files that could be compared.
  EXPECT_EQ(outcome.out, c.err.empty() ? console(verifyReport(sizes, c.changed)) : "");
  EXPECT_EQ(listing(directory.path()), before);
}

// The spans point into tables that live as long as the program. The tables' maps are built during
// static initialization, so the rows are to be read only after it.
std::span<const CheckCase> checkCases() { return CheckCases; }
std::span<const VerifyCase> verifyCases() { return VerifyCases; }

}  // namespace mode_cases
