// Every file-system call of a complete run fails in turn: first with EIO, then, for each write,
// as a short write. Whatever call fails, the run must end the one way that call implies, with
// nothing lost or corrupted and the old files unchanged.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "convert/records.h"
#include "expected.h"
#include "fault_log.h"
#include "run/step_frame.h"
#include "program.h"
#include "run_state.h"

namespace {

using fault_log::Call;
using fault_log::readLog;

program::Options withShim(std::vector<std::string> settings) {
  program::Options options;
  options.environment = std::move(settings);
  options.environment.push_back(std::string("LD_PRELOAD=") + FAULT_SHIM_PATH);
  // A sanitizer runtime would otherwise refuse to start behind the preloaded library.
  options.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return options;
}

// The two lines of a failure report: "start", the place in four upper-case hexadecimal digits
// and a full stop; then two blanks, a file name of capitals, '.' and '-', ": " and the cause.
bool isFailureReport(const std::string& err, const std::string& start, const std::string& cause) {
  const std::string placeEnd = ".\n  ";
  const std::string end = ": " + cause + "\n";
  const std::size_t placeAt = start.size(), nameAt = placeAt + 4 + placeEnd.size();
  if (err.size() <= nameAt + end.size() || err.compare(0, start.size(), start) != 0 ||
      err.compare(placeAt + 4, placeEnd.size(), placeEnd) != 0 || err.compare(err.size() - end.size(), end.size(), end) != 0)
    return false;
  const auto isIn = [&](std::size_t from, std::size_t to, const char* allowed) {
    return std::all_of(err.begin() + from, err.begin() + to, [&](char c) { return std::strchr(allowed, c) != nullptr; });
  };
  return isIn(placeAt, placeAt + 4, "0123456789ABCDEF") && isIn(nameAt, err.size() - end.size(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-");
}

// The places of the reference's table, written out here for the calls whose role in a step tells
// the place alone: the step's kind comes from its file's name.
struct StepPlaces {
  const char* openOld;
  const char* createNew;
  const char* read;
  const char* write;
  const char* closeOld;
  const char* closeNew;
  const char* flush;
  const char* changed;
};
constexpr StepPlaces RecordStepPlaces{"0101", "0102", "0104", "0105", "0106", "0107", "0108", "0109"};
constexpr StepPlaces CopyStepPlaces{"0301", "0302", "0304", "0305", "0306", "0307", "0308", "0309"};
constexpr const char* LeadingZeroRecordPlace = "0201";
constexpr const char* TrailingZeroRecordPlace = "0202";
constexpr const char* DirectoryFlushPlace = "0401";
constexpr const char* QuerySizePlace = "0303";
// The comparison of existing new files before step 1, after the banner's three lines.
constexpr const char* ComparisonPlace = "0407";
constexpr int BannerLines = 3;

bool isCopied(const std::string& file) {
  for (const char* name : {"D-VELT.QEL", "D-VELT-G.KZL", "D-VELT-I.KZL", "D-VELT.RGS", "VELTQUEL.DAT", "VELTGEO.DAT",
                           "VELTINH.DAT", "VELTREGS.DAT"})
    if (file == name) return true;
  return false;
}
bool isOldFile(const std::string& file) { return file.rfind("D-VELT", 0) == 0; }
bool isNewFile(const std::string& file) { return file.rfind("VELT", 0) == 0; }

// The place in a failure report's first line, "Runtime error NNN at 0001:XXXX.".
std::string placeOf(const std::string& err) {
  const std::size_t at = err.find(" at 0001:");
  return at == std::string::npos ? "" : err.substr(at + 9, 4);
}

std::string withoutLine(const std::string& text, int line) {
  std::istringstream in(text);
  std::string result;
  int number = 0;
  for (std::string current; std::getline(in, current);)
    if (++number != line) result += current + "\n";
  return result;
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sizes = sample::smallSizes();
    // Index, entries and two of the copies over more than one block, so that calls in the
    // middle of a file fail too.
    sizes.index = velt::BlockBytes / velt::IndexRecords.oldSize + 57;
    sizes.entries = velt::BlockBytes / velt::EntryRecords.oldSize + 23;
    sizes.geographic = velt::BlockBytes + 4096;
    sizes.subjects = 2 * velt::BlockBytes + 100;
    report = expected::completeReport(sizes);
    // A counting run on a fresh archive: how many calls, and which.
    program::TempDir counting;
    sample::writeOldFiles(counting.path(), sizes);
    const auto log = counting.path().parent_path() / (counting.path().filename().string() + ".log");
    const auto outcome = program::run(counting.path(), withShim({"FAULT_LOG=" + log.string()}));
    ASSERT_EQ(outcome.status, 0);
    ASSERT_EQ(outcome.out, report);
    calls = readLog(log);
    std::filesystem::remove(log);
    ASSERT_GT(calls.size(), 50u);
  }

  // The file a call works on: open and stat name it, the other calls use the handle that the
  // latest open of it gave.
  std::string fileOf(const Call& call) const {
    if (call.name == "open" || call.name == "stat") return call.file;
    std::string file;
    for (const Call& earlier : calls) {
      if (earlier.number > call.number) break;
      if (earlier.name == "open" && earlier.handle == call.handle) file = earlier.file;
    }
    return file;
  }

  // The console lines written before a call.
  int linesBefore(const Call& call) const {
    int lines = 0;
    for (const Call& earlier : calls)
      lines += earlier.number < call.number && earlier.name == "write" && earlier.handle == 1;
    return lines;
  }

  // Opening the first old file: the look at what its name leads to and the open, each with its
  // check of what it found: a failure there is the early abort, not a failure report.
  bool opensFirstOldFile(const Call& call) const {
    bool opening = false;
    for (const Call& earlier : calls) {
      if (!opening && (earlier.name != "open" || earlier.file != "D-VELT.INX")) continue;
      opening = true;
      const bool partOfTheOpen = (earlier.name == "open" && earlier.file == "D-VELT.INX") ||
                                 ((earlier.name == "fstat" || earlier.name == "close") && fileOf(earlier) == "D-VELT.INX");
      if (!partOfTheOpen) return false;
      // The close of the look is no failure of the open: its handle is gone either way.
      if (earlier.number == call.number) return call.name != "close";
    }
    return false;
  }

  // The close of a handle that only looked at what an old name leads to, right before the name
  // is opened for reading: nothing was read through it, and its failure changes nothing.
  bool closesALook(const Call& call) const {
    if (call.name != "close") return false;
    for (const Call& later : calls)
      if (later.number == call.number + 1) return later.name == "open" && later.file == fileOf(call);
    return false;
  }

  // The calls on the handle that this call's file was opened with, in order.
  std::vector<const Call*> callsOnFileOf(const Call& call) const {
    std::vector<const Call*> same;
    const std::string file = fileOf(call);
    for (const Call& other : calls)
      if (other.name != "stat" && other.handle == call.handle && fileOf(other) == file) same.push_back(&other);
    return same;
  }

  // The place a failure of this call must be reported at, where the call's role alone tells it;
  // empty for the calls of an open or a create that look at other files (their place is
  // asserted by the program tests).
  std::string expectedPlace(const Call& call) const {
    const std::string file = fileOf(call);
    if (file == "." && call.name == "fsync") return DirectoryFlushPlace;
    if (!isOldFile(file) && !isNewFile(file)) return "";
    const StepPlaces& places = isCopied(file) ? CopyStepPlaces : RecordStepPlaces;
    const auto same = callsOnFileOf(call);
    const bool afterARead = std::any_of(same.begin(), same.end(), [&](const Call* other) {
      return other->name == "read" && other->number < call.number;
    });
    if (isOldFile(file)) {
      if (call.name == "open") return places.openOld;
      if (call.name == "read") return places.read;
      if (call.name == "close") return places.closeOld;
      if (call.name == "fstat" && afterARead) return places.changed;
      // A copy's size is asked for last before its first read, after the create's calls.
      const auto firstRead = std::find_if(same.begin(), same.end(), [](const Call* other) { return other->name == "read"; });
      if (isCopied(file) && call.name == "fstat" && firstRead != same.begin() && firstRead != same.end() &&
          (*(firstRead - 1))->number == call.number)
        return QuerySizePlace;
      return "";
    }
    if (linesBefore(call) == BannerLines) return ComparisonPlace;
    if (call.name == "fsync") return places.flush;
    if (call.name == "close") return places.closeNew;
    // Every other call on the new file before its writes belongs to its create.
    if (call.name != "write") return places.createNew;
    if (file == "VELTFAST.DAT") {
      std::vector<const Call*> writes;
      for (const Call* other : same)
        if (other->name == "write") writes.push_back(other);
      if (writes.front()->number == call.number) return LeadingZeroRecordPlace;
      if (writes.back()->number == call.number) return TrailingZeroRecordPlace;
    }
    return places.write;
  }

  void expectEnding(const Call& call, bool shortWrite) {
    SCOPED_TRACE("call " + std::to_string(call.number) + ": " + call.name + " on " + std::to_string(call.handle) +
                 " " + fileOf(call) + (shortWrite ? ", short" : ", EIO"));
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sizes);
    const auto oldFiles = program::snapshot(directory.path());
    std::vector<std::string> settings = {"FAULT_AT=" + std::to_string(call.number)};
    if (shortWrite) settings.push_back("FAULT_SHORT=1");
    const auto outcome = program::run(directory.path(), withShim(settings));
    // How far the complete run's report got, which tells what the files must hold.
    std::string reached = outcome.out;

    if (call.name == "write" && call.handle == 1) {
      // A console line never fails: the run goes on; only a line refused outright is missing.
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.out, shortWrite ? report : withoutLine(report, linesBefore(call) + 1));
    } else if ((fileOf(call) == "." && call.name != "fsync") || fileOf(call) == "VELTCONV.LCK") {
      // The run lock and the directory's flush: a directory that cannot be locked or opened is
      // run without them.
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.out, report);
    } else if ((call.name == "stat" && (isOldFile(call.file) || call.file == ".")) ||
               (call.name == "fstat" && (call.handle == 1 || call.handle == 2) && linesBefore(call) == 0)) {
      // The check that no standard stream is an old file, before the banner: a stream that
      // cannot be identified there is identified again, and a failure reported, at each create.
      // An old name that cannot be looked at (here or at a create's check) is no old file this
      // run could reach by it: it fails, if at all, at its own step's open.
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.out, report);
    } else if (closesALook(call) || (call.name == "close" && fileOf(call).empty())) {
      // Also the close of a file the program did not open itself (the user database's, read
      // to judge whether the folder is shared).
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.out, report);
    } else if (opensFirstOldFile(call)) {
      reached = expected::firstLines(report, expected::linesUpTo(expected::Step::Index, expected::RecordLine::Bound));
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.out, expected::firstLines(report, expected::linesUpTo(expected::Step::Index, expected::RecordLine::Bound)) + expected::AbortLines);
      EXPECT_EQ(outcome.err, "");
    } else {
      const int number = shortWrite ? 101 : EIO;
      EXPECT_EQ(outcome.status, number);
      char text[40];
      std::snprintf(text, sizeof text, "Runtime error %03d at 0001:", number);
      const std::string cause = shortWrite ? expected::CutShort : expected::InputOutput;
      EXPECT_TRUE(isFailureReport(outcome.err, text, cause)) << outcome.err;
      if (const std::string place = expectedPlace(call); !place.empty()) {
        EXPECT_EQ(placeOf(outcome.err), place);
      }
      // The run stops right after the call, with every line before it written and no other.
      EXPECT_EQ(outcome.out, expected::firstLines(report, linesBefore(call)));
    }
    EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, reached, oldFiles), "");
  }

  sample::Sizes sizes;
  std::string report;
  std::vector<Call> calls;
};

TEST_F(FaultTest, EveryCallFailingWithAnErrorEndsAsItMust) {
  for (const Call& call : calls) {
    expectEnding(call, false);
    if (HasFailure()) return;
  }
}

// In every step the new file reaches the disk before either file is closed, the old file is
// closed before the new one, and the directory is flushed after the last step's closes.
TEST_F(FaultTest, FlushesAndClosesComeInOrder) {
  struct Step {
    const char* oldName;
    const char* newName;
  };
  const Step steps[] = {{"D-VELT.INX", "VELTINX.DAT"},   {"D-VELT.DAT", "VELTDATA.DAT"}, {"D-VELT.TEX", "VELTTEXT.DAT"},
                        {"D-VELT.FRE", "VELTFREE.DAT"},  {"D-VELT.FSD", "VELTFAST.DAT"}, {"D-VELT.QEL", "VELTQUEL.DAT"},
                        {"D-VELT-G.KZL", "VELTGEO.DAT"}, {"D-VELT-I.KZL", "VELTINH.DAT"}, {"D-VELT.RGS", "VELTREGS.DAT"}};
  long previousEnd = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.newName);
    // The numbers of the first call of a kind on a file, after the step's start.
    const auto first = [&](const char* name, const char* file) {
      for (const Call& call : calls)
        if (call.number > previousEnd && call.name == name && fileOf(call) == file) return call.number;
      return -1L;
    };
    // The old file's close after its first read: the look at what its name leads to, before
    // the open, has a close of its own.
    const long firstRead = first("read", step.oldName);
    const auto firstAfter = [&](const char* name, const char* file, long after) {
      for (const Call& call : calls)
        if (call.number > after && call.name == name && fileOf(call) == file) return call.number;
      return -1L;
    };
    const long flush = first("fsync", step.newName), closeOld = firstAfter("close", step.oldName, firstRead),
               closeNew = first("close", step.newName), lastWrite = [&] {
                 long last = -1;
                 for (const Call& call : calls)
                   if (call.number > previousEnd && call.name == "write" && fileOf(call) == step.newName) last = call.number;
                 return last;
               }();
    ASSERT_GT(flush, 0);
    ASSERT_GT(closeOld, 0);
    ASSERT_GT(closeNew, 0);
    EXPECT_LT(lastWrite, flush);
    EXPECT_LT(flush, closeOld);
    EXPECT_LT(closeOld, closeNew);
    previousEnd = closeNew;
  }
  long directoryFlush = -1;
  for (const Call& call : calls)
    if (call.name == "fsync" && fileOf(call) == ".") directoryFlush = call.number;
  EXPECT_GT(directoryFlush, previousEnd);
}

TEST_F(FaultTest, EveryShortWriteEndsAsItMust) {
  for (const Call& call : calls) {
    if (call.name != "write") continue;
    expectEnding(call, true);
    if (HasFailure()) return;
  }
}

}  // namespace

namespace {

// A second run over the files of a first one, in which one file holds other data (the run ends
// with 106 after comparing) or none does (the run compares, then converts). Every call the
// comparison makes fails in turn: the run ends with 106 or a failure report, with no byte written
// to any file, or, where the failure left the comparison's answer whole, completes.
class ComparisonFaultTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    sizes = sample::smallSizes();
    sizes.entries = velt::BlockBytes / velt::EntryRecords.oldSize + 23;
    sizes.geographic = velt::BlockBytes + 4096;
  }

  void prepare(const std::filesystem::path& directory) const {
    sample::writeOldFiles(directory, sizes);
    for (const auto& file : expected::NewFiles)
      program::writeFile(directory / file.name, expected::newFileBytes(file.name, sizes));
    if (GetParam()) {
      sample::Bytes bytes = program::readFile(directory / "VELTREGS.DAT");
      bytes.push_back(1);
      program::writeFile(directory / "VELTREGS.DAT", bytes);
    }
  }

  sample::Sizes sizes;
};

// The calls a run made after the banner and before its first step's line: the comparison's.
std::vector<Call> comparisonCalls(const std::vector<Call>& calls) {
  std::vector<Call> chosen;
  int lines = 0;
  for (const Call& call : calls) {
    if (call.name == "write" && call.handle == 1) {
      ++lines;
      continue;
    }
    if (lines == 3 && !(call.name == "write" && call.handle == 2)) chosen.push_back(call);
  }
  return chosen;
}

bool writesAFile(const std::vector<Call>& calls) {
  for (const Call& call : calls)
    if ((call.name == "write" || call.name == "ftruncate") && call.handle > 2) return true;
  return false;
}

TEST_P(ComparisonFaultTest, EveryCallFailingEndsIn106OrAReportAndWritesNothing) {
  const bool otherData = GetParam();
  const std::string banner = expected::firstLines(expected::completeReport(sizes), expected::BannerLines);
  const std::string kept =
      expected::failureReport(106, "0407", "VELTREGS.DAT", expected::holdsDataNotFrom("D-VELT.RGS").c_str());
  program::TempDir counting;
  prepare(counting.path());
  const auto log = counting.path().parent_path() / (counting.path().filename().string() + ".log");
  const auto counted = program::run(counting.path(), withShim({"FAULT_LOG=" + log.string()}));
  ASSERT_EQ(counted.status, otherData ? 106 : 0) << counted.err;
  const std::vector<Call> calls = comparisonCalls(readLog(log));
  std::filesystem::remove(log);
  ASSERT_GT(calls.size(), 20u);

  for (const Call& call : calls) {
    SCOPED_TRACE("call " + std::to_string(call.number) + ": " + call.name + " on " + std::to_string(call.handle) + " " +
                 call.file);
    program::TempDir directory;
    prepare(directory.path());
    const auto before = program::snapshot(directory.path());
    const auto faultLog = directory.path().parent_path() / (directory.path().filename().string() + ".log");
    const auto outcome =
        program::run(directory.path(), withShim({"FAULT_AT=" + std::to_string(call.number), "FAULT_LOG=" + faultLog.string()}));
    const bool wrote = writesAFile(readLog(faultLog));
    std::filesystem::remove(faultLog);
    if (outcome.status == 0) {
      // A failure that the comparison's answer does not depend on (a lookup of other letter
      // cases, which the exact names made needless): it compared, found nothing, and converted.
      EXPECT_FALSE(otherData);
      EXPECT_EQ(outcome.out, expected::completeReport(sizes));
      continue;
    }
    EXPECT_FALSE(wrote) << "a file was written";
    EXPECT_EQ(program::snapshot(directory.path()), before);
    EXPECT_EQ(outcome.out, banner);
    if (outcome.status == 106) {
      EXPECT_EQ(outcome.err, kept);
    } else {
      EXPECT_EQ(outcome.status, EIO);
      EXPECT_TRUE(isFailureReport(outcome.err, "Runtime error 005 at 0001:", expected::InputOutput)) << outcome.err;
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(SecondRun, ComparisonFaultTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "OverOtherData" : "OverOwnFiles"); });

}  // namespace
