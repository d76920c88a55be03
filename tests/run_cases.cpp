/*
 * Runs the program whole in a temporary archive and compares output, exit status and files with
 * what a table row expects. Two tables hold the rows, one for small archives and one for files
 * longer than a block of the record loop. runCase takes one row: it writes the sample archive,
 * lets the row's prepare change it, takes a snapshot, sets modes, runs the program and then
 * checks. The sample::Sizes object links these steps, because prepare changes it in place and the
 * expected report and new files are computed from it afterwards. A prepare that alters how many
 * records the old files hold must therefore alter the sizes too.
 */
#include "run_cases.h"

#include <cctype>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "convert/records.h"
#include "expected.h"
#include "record_bytes.h"
#include "run/step_frame.h"
#include "run_state.h"

namespace run_cases {

namespace {

namespace fs = std::filesystem;
using record_bytes::entryNumberByte;
using record_bytes::newFileLength;
using record_bytes::newRecordByte;
using expected::failureReport;

using expected::AbortLines;
using expected::AllLines;
using expected::BannerLines;
using expected::CopyLine;
using expected::linesThrough;
using expected::linesUpTo;
using expected::RecordLine;
using expected::Step;

// Why rows do not hold under wine.
constexpr const char* NoSecondUserUnderWine =
    "the wine prefix belongs to the user running the tests: the program cannot run as another user there";
constexpr const char* NoFileSizeLimitUnderWine =
    "a file-size limit is the Linux kernel's: its signal (SIGXFSZ) ends wine before the program sees a short write";
constexpr const char* FullDeviceUnderWine =
    "wine shows a Linux link to /dev/full as a regular file whose length cannot be asked: the comparison of "
    "existing new files before step 1 ends with 5 at 0407; Windows has no such device";
constexpr const char* OneNameUnderWine =
    "Windows ignores letter case: names that differ only in it are one name there, and wine opens one of them";
// Wine shows a Linux symbolic link as the file it leads to: a link to an old file is that file.
std::string sameFileUnderWine(const char* oldName) { return expected::sameFileAs(oldName); }

std::string lowerCase(std::string name) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and a plain char may be negative.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// fs::remove returns false when nothing has that name, and the result is dropped: a misspelled
// name leaves the archive whole and shows only as a failed comparison later.
void removeFile(const fs::path& directory, const char* name) { fs::remove(directory / name); }

// Rows use this to leave part of a record behind the whole ones. The sizes are not changed, so the
// expected content still counts whole records only.
void appendBytes(const fs::path& path, const Bytes& more) {
  Bytes bytes = program::readFile(path);
  bytes.insert(bytes.end(), more.begin(), more.end());
  program::writeFile(path, bytes);
}

// Describes a new file that was cut off: applied to the complete content, it keeps the first
// bytes. The length must not exceed the complete content, or the end iterator would lie outside
// it. Rows with a file-size limit pass the same number here and to limitFileSize.
std::function<Bytes(const Bytes&)> prefix(std::size_t length) {
  return [length](const Bytes& complete) { return Bytes(complete.begin(), complete.begin() + static_cast<long>(length)); };
}

// Counts from the end, so a row can say how much is missing without knowing the complete length.
// The content must hold at least that many bytes.
std::function<Bytes(const Bytes&)> withoutLast(std::size_t length) {
  return [length](const Bytes& complete) { return Bytes(complete.begin(), complete.end() - static_cast<long>(length)); };
}

// Has to stand above the tables: objects in one source file are initialised in the order of their
// definition, and the rows copy this one into their options.
const program::Options AsUnprivileged = [] {
  program::Options options;
  options.unprivileged = true;
  return options;
}();

program::Options limitFileSize(long bytes) {
  program::Options options;
  options.fileSizeLimit = bytes;
  return options;
}

// The new files a complete run leaves, changed by "change" before the next run.
std::function<void(const fs::path&, sample::Sizes&)> afterARun(std::function<void(const fs::path&)> change = nullptr) {
  // The lambda holds its own copy of "change", since it is stored in the table and called long
  // after afterARun has returned.
  return [change](const fs::path& d, sample::Sizes& sizes) {
    // The content follows the sizes as they are at this moment, so a row that changes the sizes
    // must do so before calling this.
    for (const auto& file : expected::NewFiles) program::writeFile(d / file.name, expected::newFileBytes(file.name, sizes));
    // Without an argument "change" is an empty std::function, which tests as false, and the files
    // stay as a complete run leaves them.
    if (change) change(d);
  };
}

// Keeps the length and alters one byte, so only a comparison of contents can notice the change.
void changeByte(const fs::path& path, std::size_t offset) {
  Bytes bytes = program::readFile(path);
  // ASSERT_LT returns from this helper only. The caller goes on with the file unchanged, but the
  // test is already marked as failed.
  ASSERT_LT(offset, bytes.size()) << path;
  // XOR with a nonzero value changes any byte: 0x00 becomes 0x5A, and 0x5A becomes 0x00.
  bytes[offset] ^= 0x5A;
  program::writeFile(path, bytes);
}

// Changes a byte behind the short text of the first entry that leaves room behind it.
void changeBehindAnEntrysText(const fs::path& path) {
  Bytes bytes = program::readFile(path);
  // Steps from entry to entry, 161 bytes each. The condition admits whole entries only, so an
  // index inside the entry stays within the file.
  for (std::size_t start = 0; start + 161 <= bytes.size(); start += 161) {
    // The first byte of an entry is the length of its text; at 40 or more there is no byte left
    // behind the text to change.
    if (bytes[start] >= 40) continue;
    // Skips the length byte and the text. With a length of 7 the text fills offsets 1 to 7 and
    // offset 8 changes; with 39, the largest length that gets here, it is offset 40.
    bytes[start + 1 + bytes[start]] ^= 0x5A;
    return program::writeFile(path, bytes);
  }
  // Without this failure the row would run over unchanged files and pass as a plain second run,
  // testing nothing about the bytes behind a text.
  ADD_FAILURE() << "no entry with room behind its short text";
}

// The report of a run that keeps a new file: after the banner, with nothing touched.
std::string keeps(const char* newName, const char* oldName) {
  // The string from holdsDataNotFrom is a temporary that lives until the whole expression is done,
  // so its c_str() stays valid while failureReport reads it.
  return failureReport(106, "0407", newName, expected::holdsDataNotFrom(oldName).c_str());
}

// Like AsUnprivileged, this must be initialised before the tables that copy it.
const program::Options Overwriting = withArguments({"--overwrite"});

// In a row, reportLines and completeFiles count from the start of the report and of
// expected::NewFiles. A failure in the entries step therefore has completeFiles = 1: the new index
// is done, VELTDATA.DAT is not. Adding or reordering a step shifts these counts in many rows.
// Where the system refuses a file, the status is usually the Linux errno, such as 13 for no access
// or 28 for a full disk.
const Case Cases[] = {
    {.name = "CompleteRun", .reportLines = AllLines, .completeFiles = 9},
    // A second run over the files of an earlier one, complete or broken off (also inside a
    // record), writes them again.
    {.name = "SecondRunOverCompleteNewFiles", .prepare = afterARun(), .reportLines = AllLines, .completeFiles = 9},
    {.name = "SecondRunOverABrokenOffRun",
     .prepare = afterARun([](const fs::path& d) {
       // Three kinds of leftover in one row: a file cut short, an empty one, and five that are
       // missing. VELTINX.DAT and VELTDATA.DAT stay complete.
       fs::resize_file(d / "VELTTEXT.DAT", newFileLength(record_bytes::Notes, 5, 40));
       fs::resize_file(d / "VELTFREE.DAT", 0);
       for (const char* name : {"VELTFAST.DAT", "VELTQUEL.DAT", "VELTGEO.DAT", "VELTINH.DAT", "VELTREGS.DAT"})
         fs::remove(d / name);
     }),
     .reportLines = AllLines,
     .completeFiles = 9},
    // Only bytes behind a text differ: they carry no meaning.
    {.name = "SecondRunOverChangedBytesBehindATextInAnEntry",
     .prepare = afterARun([](const fs::path& d) { changeBehindAnEntrysText(d / "VELTDATA.DAT"); }),
     .reportLines = AllLines,
     .completeFiles = 9},
    // Work done with the new files since: the run touches nothing, not even the files of the
    // steps before the one that differs.
    {.name = "ChangedEntryNumberIsKept",
     .prepare = afterARun([](const fs::path& d) { changeByte(d / "VELTDATA.DAT", entryNumberByte(5, 10, 2)); }),
     .reportLines = BannerLines,
     .err = keeps("VELTDATA.DAT", "D-VELT.DAT"),
     .status = 106},
    {.name = "AppendedNoteIsKept",
     .prepare = afterARun([](const fs::path& d) { appendBytes(d / "VELTTEXT.DAT", Bytes(91, 0)); }),
     .reportLines = BannerLines,
     .err = keeps("VELTTEXT.DAT", "D-VELT.TEX"),
     .status = 106},
    {.name = "ChangedKeywordZeroRecordIsKept",
     .prepare = afterARun([](const fs::path& d) { changeByte(d / "VELTFAST.DAT", newRecordByte(record_bytes::Keywords, 1, 5)); }),
     .reportLines = BannerLines,
     .err = keeps("VELTFAST.DAT", "D-VELT.FSD"),
     .status = 106},
    // The first in the steps' order is named.
    {.name = "LongerNewFilesAreKept",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // Every new file is wrong here, so the name in the report shows which one is looked at
           // first.
           for (const auto& file : expected::NewFiles) program::writeFile(d / file.name, Bytes(20000, 0xEE));
         },
     .reportLines = BannerLines,
     .err = keeps("VELTINX.DAT", "D-VELT.INX"),
     .status = 106},
    {.name = "OverwriteTruncatesLongerNewFiles",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // The same files as in the row before, now to be overwritten. Any 0xEE left behind the
           // new content would make a file differ from the complete one.
           for (const auto& file : expected::NewFiles) program::writeFile(d / file.name, Bytes(20000, 0xEE));
         },
     .options = Overwriting,
     .reportLines = AllLines,
     .completeFiles = 9},
    {.name = "OverwriteWritesOverChangedFiles",
     .prepare = afterARun([](const fs::path& d) {
       // Two kinds of difference, a changed byte at the same length and a file one byte longer.
       changeByte(d / "VELTDATA.DAT", entryNumberByte(5, 10, 2));
       appendBytes(d / "VELTREGS.DAT", {1});
     }),
     .options = Overwriting,
     .reportLines = AllLines,
     .completeFiles = 9},
    // Both names as found, in their letter case.
    {.name = "NewNameInAnotherLetterCaseIsKept",
     .prepare = afterARun([](const fs::path& d) {
       fs::rename(d / "D-VELT.DAT", d / "d-velt.dat");
       fs::rename(d / "VELTDATA.DAT", d / "veltdata.dat");
       // The change has to use the lower-case name, because the rename has taken the other one
       // away.
       changeByte(d / "veltdata.dat", entryNumberByte(5, 10, 2));
     }),
     .reportLines = BannerLines,
     .err = keeps("veltdata.dat", "d-velt.dat"),
     .status = 106,
     .notUnderWine = OneNameUnderWine},
    // A new file that may be written but not read cannot be shown to be the conversion's own.
    {.name = "UnreadableNewFileIsKept",
     .prepare =
         [](const fs::path& d, sample::Sizes& sizes) {
           // Called at once with this row's sizes, so that apart from its mode the file is just
           // what an earlier run would have left.
           afterARun()(d, sizes);
           // Mode 0200 grants writing to the owner alone, so the file must belong to the
           // unprivileged user for the row to mean "may write, may not read". The group -1 leaves
           // the group as it is.
           ASSERT_EQ(chown((d / "VELTTEXT.DAT").c_str(), program::unprivilegedUid(), static_cast<gid_t>(-1)), 0);
         },
     .modes = {{"VELTTEXT.DAT", 0200}},
     .options = AsUnprivileged,
     .reportLines = BannerLines,
     .err = failureReport(106, "0407", "VELTTEXT.DAT", expected::Unreadable),
     .status = 106,
     .notUnderWine = NoSecondUserUnderWine},
    {.name = "EmptyOldFiles",
     .prepare =
         [](const fs::path& d, sample::Sizes& sizes) {
           // The sizes must be reset together with the files; otherwise the expected report and
           // new files would still be those of the small sample.
           sizes = sample::Sizes{};
           for (const auto& file : sample::OldFiles) program::writeFile(d / file.name, {});
         },
     .reportLines = AllLines,
     .completeFiles = 9},
    {.name = "ReadOnlyOldFilesConvert",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // Set here and not through the row's modes, so the files are already read-only when the
           // snapshot is taken and remain so during the check. 0444 lets everyone read, whoever
           // owns the files.
           for (const auto& file : sample::OldFiles) ASSERT_EQ(chmod((d / file.name).c_str(), 0444), 0);
         },
     .options = AsUnprivileged,
     .reportLines = AllLines,
     .completeFiles = 9,
     .notUnderWine = NoSecondUserUnderWine},
    {.name = "MissingIndexAbortsEarly",
     .prepare = [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.INX"); },
     .reportLines = linesUpTo(Step::Index, RecordLine::Bound),
     .moreOut = AbortLines,
     .status = 1},
    {.name = "UnreadableIndexAbortsEarly",
     .modes = {{"D-VELT.INX", 0}},
     .options = AsUnprivileged,
     .reportLines = linesUpTo(Step::Index, RecordLine::Bound),
     .moreOut = AbortLines,
     .status = 1,
     .notUnderWine = NoSecondUserUnderWine},
    {.name = "MissingEntries",
     .prepare = [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.DAT"); },
     .reportLines = linesUpTo(Step::Entries, RecordLine::Bound),
     .err = failureReport(2, "0101", "D-VELT.DAT", expected::NotFound),
     .status = 2,
     .completeFiles = 1},
    {.name = "UnreadableNotes",
     .modes = {{"D-VELT.TEX", 0}},
     .options = AsUnprivileged,
     .reportLines = linesUpTo(Step::Notes, RecordLine::Bound),
     .err = failureReport(13, "0101", "D-VELT.TEX", expected::NoAccess),
     .status = 13,
     .completeFiles = 2,
     .notUnderWine = NoSecondUserUnderWine},
    {.name = "OldFileIsADirectory",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // The file has to go first: create_directory does not replace a regular file of the
           // same name.
           fs::remove(d / "D-VELT.TEX");
           fs::create_directory(d / "D-VELT.TEX");
         },
     .reportLines = linesUpTo(Step::Notes, RecordLine::Bound),
     .err = failureReport(21, "0101", "D-VELT.TEX", expected::IsADirectory),
     .status = 21,
     .completeFiles = 2},
    {.name = "MissingStorageIndex",
     .prepare = [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.FRE"); },
     .reportLines = linesUpTo(Step::StorageIndex, RecordLine::Bound),
     .err = failureReport(2, "0101", "D-VELT.FRE", expected::NotFound),
     .status = 2,
     .completeFiles = 3},
    {.name = "MissingRegister",
     .prepare = [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.RGS"); },
     .reportLines = linesThrough(Step::Topics),
     .err = failureReport(2, "0301", "D-VELT.RGS", expected::NotFound),
     .status = 2,
     .completeFiles = 8},
    {.name = "IndexEndsInPartRecord",
     .prepare = [](const fs::path& d, sample::Sizes&) { appendBytes(d / "D-VELT.INX", {1, 2, 3}); },
     .reportLines = linesUpTo(Step::Index, RecordLine::Opened),
     .err = failureReport(100, "0104", "D-VELT.INX", expected::PartRecord),
     .status = 100,
     .completeFiles = 1},
    {.name = "KeywordIndexEndsInPartRecord",
     .prepare = [](const fs::path& d, sample::Sizes&) { appendBytes(d / "D-VELT.FSD", Bytes(63, 7)); },
     .reportLines = linesUpTo(Step::Keywords, RecordLine::Opened),
     .err = failureReport(100, "0104", "D-VELT.FSD", expected::PartRecord),
     .status = 100,
     .completeFiles = 4,
     .partial = {{"VELTFAST.DAT", withoutLast(64)}}},
    {.name = "NewRecordFileCannotBeCreated",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_directory(d / "VELTTEXT.DAT"); },
     .reportLines = linesUpTo(Step::Notes, RecordLine::Bound),
     .err = failureReport(21, "0102", "VELTTEXT.DAT", expected::IsADirectory),
     .status = 21,
     .completeFiles = 2},
    {.name = "NewCopyCannotBeCreated",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_directory(d / "VELTGEO.DAT"); },
     .reportLines = linesThrough(Step::Sources),
     .err = failureReport(21, "0302", "VELTGEO.DAT", expected::IsADirectory),
     .status = 21,
     .completeFiles = 6},
    {.name = "CopyOntoFullDisk",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_symlink("/dev/full", d / "VELTINH.DAT"); },
     .reportLines = linesUpTo(Step::Topics, CopyLine::Size),
     .err = failureReport(28, "0305", "VELTINH.DAT", expected::DiskFull),
     .status = 28,
     .completeFiles = 7,
     .notUnderWine = FullDeviceUnderWine},
    // A new name that already leads to an old file would destroy it: refused before it is touched.
    {.name = "NewNameHardLinkedToItsOldFile",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT.INX", d / "VELTINX.DAT"); },
     .reportLines = linesUpTo(Step::Index, RecordLine::Bound),
     .err = failureReport(102, "0102", "VELTINX.DAT", expected::sameFileAs("D-VELT.INX").c_str()),
     .status = 102},
    {.name = "NewNameSymlinkedToItsOldFile",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_symlink("D-VELT.QEL", d / "VELTQUEL.DAT"); },
     .reportLines = linesThrough(Step::Keywords),
     .err = failureReport(102, "0302", "VELTQUEL.DAT", expected::SymbolicLink),
     .errUnderWine = failureReport(102, "0302", "VELTQUEL.DAT", sameFileUnderWine("D-VELT.QEL").c_str()),
     .status = 102,
     .completeFiles = 5},
    // The old file is open for reading when its link is to be created: on Windows, shared for
    // reading only; the check by name comes first, so this is the same file, not a sharing
    // violation.
    {.name = "NewFileIsALinkToTheOldFileBeingRead",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT-G.KZL", d / "VELTGEO.DAT"); },
     .reportLines = linesThrough(Step::Sources),
     .err = failureReport(102, "0302", "VELTGEO.DAT", expected::sameFileAs("D-VELT-G.KZL").c_str()),
     .status = 102,
     .completeFiles = 6},
    {.name = "NewNameHardLinkedToALaterStepsOldFile",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT.RGS", d / "VELTINX.DAT"); },
     .reportLines = linesUpTo(Step::Index, RecordLine::Bound),
     .err = failureReport(102, "0102", "VELTINX.DAT", expected::sameFileAs("D-VELT.RGS").c_str()),
     .status = 102},
    {.name = "NewNameSymlinkedToAnEarlierStepsOldFile",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_symlink("D-VELT.DAT", d / "VELTREGS.DAT"); },
     .reportLines = linesThrough(Step::Topics),
     .err = failureReport(102, "0302", "VELTREGS.DAT", expected::SymbolicLink),
     .errUnderWine = failureReport(102, "0302", "VELTREGS.DAT", sameFileUnderWine("D-VELT.DAT").c_str()),
     .status = 102,
     .completeFiles = 8},
    // Told to overwrite, an existing new file that its owner may write but not read is
    // replaced, as a copy would.
    {.name = "WriteOnlyNewFileIsReplacedWhenOverwriting",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // Filled with bytes that no conversion gave it, so that a file left in place could not
           // pass for a converted one. It is the only new file present before the run.
           program::writeFile(d / "VELTTEXT.DAT", Bytes(5000, 0xEE));
           // As in UnreadableNewFileIsKept, the owner must be the unprivileged user for mode 0200
           // to let it write.
           ASSERT_EQ(chown((d / "VELTTEXT.DAT").c_str(), program::unprivilegedUid(), static_cast<gid_t>(-1)), 0);
         },
     .modes = {{"VELTTEXT.DAT", 0200}},
     .options = withArguments({"--overwrite"}, AsUnprivileged),
     .reportLines = AllLines,
     .completeFiles = 9,
     .notUnderWine = NoSecondUserUnderWine},
    // A folder that takes no new file: the report blames the folder, not a file that is not there.
    {.name = "FolderTakesNoNewFile",
     .modes = {{".", 0555}},
     .options = AsUnprivileged,
     .reportLines = linesUpTo(Step::Index, RecordLine::Bound),
     .err = failureReport(13, "0102", "VELTINX.DAT", expected::FolderNotWritable),
     .status = 13,
     .notUnderWine = NoSecondUserUnderWine},
    // Old names in another letter case, as copies from a CD or a FAT stick often have them.
    {.name = "OldNamesInLowerCase",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // Only the old names change. The snapshot is taken after this, so the lower-case names
           // are the state that the run must leave alone.
           for (const auto& file : sample::OldFiles) fs::rename(d / file.name, d / lowerCase(file.name));
         },
     .reportLines = AllLines,
     .completeFiles = 9},
    {.name = "ExactNameWinsOverACaseVariant",
     .prepare = [](const fs::path& d, sample::Sizes&) { program::writeFile(d / "d-velt.dat", Bytes(141 * 3, 0x33)); },
     .reportLines = AllLines,
     .completeFiles = 9},
    {.name = "SeveralCaseVariantsAndNoExactName",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           // Renaming and then copying leaves two variants of the name and no exact one. With the
           // exact name still there, the row would be the case of ExactNameWinsOverACaseVariant.
           fs::rename(d / "D-VELT.DAT", d / "d-velt.dat");
           fs::copy_file(d / "d-velt.dat", d / "D-Velt.Dat");
         },
     .reportLines = linesUpTo(Step::Entries, RecordLine::Bound),
     .err = failureReport(2, "0101", "D-VELT.DAT", expected::AmbiguousName),
     .status = 2,
     .completeFiles = 1,
     .notUnderWine = OneNameUnderWine},
    {.name = "NewNameLinkedToAnOldFileInLowerCase",
     .prepare =
         [](const fs::path& d, sample::Sizes&) {
           fs::rename(d / "D-VELT.RGS", d / "d-velt.rgs");
           // Links the first step's new name to an old file of the last step, so the clash must be
           // found long before that old file's turn. The report names the file as it is found on
           // disk, in lower case.
           fs::create_hard_link(d / "d-velt.rgs", d / "VELTINX.DAT");
         },
     .reportLines = linesUpTo(Step::Index, RecordLine::Bound),
     .err = failureReport(102, "0102", "VELTINX.DAT", expected::sameFileAs("d-velt.rgs").c_str()),
     // Windows finds a name in any letter case: the old file goes by the name the step gives it.
     .errUnderWine = failureReport(102, "0102", "VELTINX.DAT", expected::sameFileAs("D-VELT.RGS").c_str()),
     .status = 102},
    // 3000 bytes hold 18 entries of 161 bytes and 102 bytes of the 19th.
    {.name = "RecordWriteCutByFileSizeLimit",
     .options = limitFileSize(3000),
     .reportLines = linesUpTo(Step::Entries, RecordLine::Opened),
     .err = failureReport(101, "0105", "VELTDATA.DAT", expected::CutShort),
     .status = 101,
     .completeFiles = 1,
     .partial = {{"VELTDATA.DAT", prefix(3000)}},
     .notUnderWine = NoFileSizeLimitUnderWine},
    // 5000 bytes hold all but the subject keywords, of which the first 5000 bytes get through.
    {.name = "CopyCutByFileSizeLimit",
     .options = limitFileSize(5000),
     .reportLines = linesUpTo(Step::Topics, CopyLine::Size),
     .err = failureReport(101, "0305", "VELTINH.DAT", expected::CutShort),
     .status = 101,
     .completeFiles = 7,
     .partial = {{"VELTINH.DAT", prefix(5000)}},
     .notUnderWine = NoFileSizeLimitUnderWine},
    // An argument that is no option names an archive folder: one that leads to no folder ends
    // the run before the banner, and the current directory is never converted instead.
    {.name = "LoneOtherArgumentNamesAFolder",
     .options = withArguments({"nicht-da"}),
     .err = failureReport(2, "0403", "nicht-da", expected::FolderNotFound),
     .status = 2},
    {.name = "FolderArgumentThatIsAFile",
     .options = withArguments({"D-VELT.INX"}),
     .err = failureReport(20, "0403", "D-VELT.INX", expected::NotADirectory),
     .status = 20},
    {.name = "FolderArgumentWithoutAccess",
     .prepare = [](const fs::path& d, sample::Sizes&) { fs::create_directory(d / "locked"); },
     .modes = {{"locked", 0}},
     .options = withArguments({"locked"}, AsUnprivileged),
     .err = failureReport(13, "0403", "locked", expected::NoAccess),
     .status = 13,
     .notUnderWine = NoSecondUserUnderWine},
};

// Records per block of the record loop: as many old records as fit in its buffer.
constexpr std::uint64_t IndexPerBlock = velt::BlockBytes / velt::IndexRecords.oldSize;
// Integer division drops the remainder. A multiple of this count ends exactly on a block boundary,
// and one record more starts another block.
constexpr std::uint64_t EntriesPerBlock = velt::BlockBytes / velt::EntryRecords.oldSize;

// Blocks are counted in old records but the limit applies to the new file, hence newSize. The half
// record is rounded down: with new entries of 161 bytes it is 80, so the cut falls inside the
// first entry of the third block.
constexpr long WriteCutLimit = static_cast<long>(2 * EntriesPerBlock * velt::EntryRecords.newSize + velt::EntryRecords.newSize / 2);
// One whole block and a third of the next, so the first write succeeds in full and the second is
// cut.
constexpr long CopyCutLimit = static_cast<long>(velt::BlockBytes + velt::BlockBytes / 3);

// Makes a prepare step that rewrites the old files in other sizes. Sizes that "change" does not
// set keep their small values.
std::function<void(const fs::path&, sample::Sizes&)> resized(std::function<void(sample::Sizes&)> change) {
  return [change](const fs::path& d, sample::Sizes& sizes) {
    // The change must come before the writing, and it acts on the caller's object, so runCase
    // later expects the results of the new sizes.
    change(sizes);
    sample::writeOldFiles(d, sizes);
  };
}

const Case BlockCases[] = {
    {.name = "RecordsOverSeveralBlocks",
     .prepare = resized([](sample::Sizes& s) {
       // One record more than three full blocks: the last block holds a single record.
       s.index = 3 * IndexPerBlock + 1;
       // Exactly two full blocks, so the end of the file coincides with the end of a block and no
       // shorter block follows.
       s.entries = 2 * EntriesPerBlock;
       s.notes = 2000;
       s.free = 40000;
       s.keywords = 3000;
     }),
     .reportLines = AllLines,
     .completeFiles = 9},
    {.name = "OneBlockAndAPartRecord",
     .prepare =
         [](const fs::path& d, sample::Sizes& sizes) {
           // The whole records fill one block exactly, and the extra byte is alone behind it. The
           // new index still counts as complete, because every whole record was converted before
           // the rest was reported.
           sizes.index = IndexPerBlock;
           sample::writeOldFiles(d, sizes);
           appendBytes(d / "D-VELT.INX", {9});
         },
     .reportLines = linesUpTo(Step::Index, RecordLine::Opened),
     .err = failureReport(100, "0104", "D-VELT.INX", expected::PartRecord),
     .status = 100,
     .completeFiles = 1},
    {.name = "PartRecordAfterSeveralBlocks",
     .prepare =
         [](const fs::path& d, sample::Sizes& sizes) {
           // Two full blocks and five more entries; the 140 bytes appended below are too few for
           // another one. The last block thus mixes whole records with a part, and the five must
           // still be written.
           sizes.entries = 2 * EntriesPerBlock + 5;
           sample::writeOldFiles(d, sizes);
           appendBytes(d / "D-VELT.DAT", Bytes(140, 1));
         },
     .reportLines = linesUpTo(Step::Entries, RecordLine::Opened),
     .err = failureReport(100, "0104", "D-VELT.DAT", expected::PartRecord),
     .status = 100,
     .completeFiles = 2},
    // Two blocks of new entries and a part-record of the third fit under the limit.
    {.name = "WriteCutInTheMiddleOfABlock",
     .prepare = resized([](sample::Sizes& s) { s.entries = 3 * EntriesPerBlock; }),
     .options = limitFileSize(WriteCutLimit),
     .reportLines = linesUpTo(Step::Entries, RecordLine::Opened),
     .err = failureReport(101, "0105", "VELTDATA.DAT", expected::CutShort),
     .status = 101,
     .completeFiles = 1,
     .partial = {{"VELTDATA.DAT", prefix(WriteCutLimit)}},
     .notUnderWine = NoFileSizeLimitUnderWine},
    // A second run compares block by block: its own files over several blocks are written again,
    // a changed byte in a later block is found.
    {.name = "SecondRunOverSeveralBlocks",
     .prepare =
         [](const fs::path& d, sample::Sizes& sizes) {
           sizes.entries = 2 * EntriesPerBlock + 7;
           sizes.subjects = 2 * velt::BlockBytes + 100;
           sample::writeOldFiles(d, sizes);
           // Must follow the new sizes. New files made from the small sizes would not match the
           // larger archive, and the run would keep them with status 106.
           afterARun()(d, sizes);
         },
     .reportLines = AllLines,
     .completeFiles = 9},
    {.name = "ChangedByteInALaterBlockIsKept",
     .prepare =
         [](const fs::path& d, sample::Sizes& sizes) {
           sizes.entries = 2 * EntriesPerBlock + 7;
           sizes.subjects = 2 * velt::BlockBytes + 100;
           sample::writeOldFiles(d, sizes);
           // The offset lies behind the first block, so a comparison that stopped there would miss
           // the change. changeByte fails the test if the offset is not inside the file.
           afterARun([](const fs::path& folder) { changeByte(folder / "VELTINH.DAT", velt::BlockBytes + 70000); })(d, sizes);
         },
     .reportLines = BannerLines,
     .err = keeps("VELTINH.DAT", "D-VELT-I.KZL"),
     .status = 106},
    // The copies over one whole block, and over two blocks and a bit.
    {.name = "CopiesOverSeveralBlocks",
     .prepare = resized([](sample::Sizes& s) {
       s.geographic = velt::BlockBytes;
       s.subjects = 2 * velt::BlockBytes + 100;
       // One byte less than a block, so the first read of this file already comes back short.
       s.registry = velt::BlockBytes - 1;
     }),
     .reportLines = AllLines,
     .completeFiles = 9},
    // The limit ends the second block of the subject keywords part-way: a short write.
    {.name = "CopyCutInTheMiddleOfABlock",
     .prepare = resized([](sample::Sizes& s) { s.subjects = 3 * velt::BlockBytes; }),
     .options = limitFileSize(CopyCutLimit),
     .reportLines = linesUpTo(Step::Topics, CopyLine::Size),
     .err = failureReport(101, "0305", "VELTINH.DAT", expected::CutShort),
     .status = 101,
     .completeFiles = 7,
     .partial = {{"VELTINH.DAT", prefix(CopyCutLimit)}},
     .notUnderWine = NoFileSizeLimitUnderWine},
};

// Gives entries their row's modes, and their own back when the check is done with them or the
// test ends early.
class GivenModes {
 public:
  // Reports problems with ADD_FAILURE because gtest's fatal assertions cannot be used in a
  // constructor. An entry that fails is skipped and is not recorded for taking back.
  GivenModes(const fs::path& directory, const std::map<std::string, mode_t>& modes) {
    for (const auto& [name, mode] : modes) {
      struct stat status {};
      const fs::path path = directory / name;
      if (stat(path.c_str(), &status) != 0 || chmod(path.c_str(), mode) != 0) {
        ADD_FAILURE() << "cannot give " << name << " its mode";
        continue;
      }
      // Keeps the permission, set-id and sticky bits and drops the file type, which chmod does not
      // take: 0100644 becomes 0644.
      own_.emplace_back(path, status.st_mode & 07777);
    }
  }
  // Covers an early end of the test, so that a locked folder does not hinder removing the
  // directory. After an explicit takeBack the list is empty and this does nothing.
  ~GivenModes() { takeBack(); }
  // A copy would hold the same list and give the modes back a second time, perhaps in the middle
  // of another run.
  GivenModes(const GivenModes&) = delete;
  GivenModes& operator=(const GivenModes&) = delete;
  void takeBack() {
    for (const auto& [path, mode] : own_) chmod(path.c_str(), mode);
    own_.clear();
  }

 private:
  std::vector<std::pair<fs::path, mode_t>> own_;
};

}  // namespace

// Replaces the arguments and keeps every other option. The options come in by value, so passing
// AsUnprivileged leaves that shared constant as it was.
program::Options withArguments(std::vector<std::string> arguments, program::Options options) {
  options.arguments = std::move(arguments);
  return options;
}

// gtest finds this by its name and the argument's namespace, and prints the row's name where it
// would otherwise dump the bytes of the object.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void runCase(const Case& c, Runner runner, std::string (*console)(const std::string&)) {
  program::TempDir directory;
  sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  // An ASSERT that fails inside prepare ends only prepare; the program is still run, and further
  // failures may follow from the first.
  if (c.prepare) c.prepare(directory.path(), sizes);
  // Taken after prepare, so the row's own changes count as the state to be preserved.
  const auto before = program::snapshot(directory.path());
  GivenModes modes(directory.path(), c.modes);

  const program::Outcome outcome = program::run(directory.path(), c.options);
  // Called here and not left to the destructor, which would run only after checkFiles has tried to
  // read the files.
  modes.takeBack();

  // Computed only now because prepare may have changed the sizes. It is the report of a complete
  // run, of which the row expects the first reportLines lines.
  const std::string report = expected::completeReport(sizes);
  EXPECT_EQ(outcome.out, console(expected::firstLines(report, c.reportLines) + c.moreOut));
  // A row without errUnderWine expects the same text from both programs.
  const bool otherUnderWine = runner == Runner::Wine && c.errUnderWine.has_value();
  EXPECT_EQ(outcome.err, console(otherUnderWine ? *c.errUnderWine : c.err));
  EXPECT_EQ(outcome.status, c.status);

  run_state::NewFilesLeft left;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto partial = c.partial.find(expected::NewFiles[i].name);
    // The count decides before the partial map does. With completeFiles = 7 the indexes 0 to 6 are
    // complete, and index 7, VELTINH.DAT, is looked up in the map. Files in neither group keep the
    // default state of NewFilesLeft.
    if (static_cast<int>(i) < c.completeFiles) {
      left[i].kind = run_state::Left::Complete;
    } else if (partial != c.partial.end()) {
      // The row's function receives the complete content for the current sizes and returns the
      // bytes that should be on disk.
      left[i] = {run_state::Left::Exactly, partial->second(expected::newFileBytes(partial->first, sizes))};
    }
  }
  // Compared as text, so a failure prints what checkFiles returned.
  EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, left, before), "");
}

// The span views a static array and needs no owner. The rows hold std::string and std::function
// objects, so they may be read only once this file's static initialisation has run.
std::span<const Case> programCases() { return Cases; }
std::span<const Case> blockCases() { return BlockCases; }

}  // namespace run_cases
