/*
 * Holds the table that drives a conversion and hands it out as a read-only span. The first five
 * rows convert records, the last four copy bytes, and the two line builders fill in the console
 * lines that each sort shares. The old names in the same rows also feed the file protection, so a
 * new row is protected without further code.
 */
#include "run/steps.h"

#include "console/texts.h"
#include "files/io_failure.h"
#include "files/protected_files.h"
#include "files/record_file.h"

namespace velt {

namespace {

constexpr StepLines recordLines(const char* header) {
  return {.header = header, .bound = texts::NamesBoundLine, .opened = texts::OpenedLine,
          .converted = texts::ConvertedLine, .closed = texts::ClosedLine};
}

constexpr StepLines copyLines(const char* completion) { return {.showsSize = true, .closed = completion}; }

// Row order is run order. Only the first row sets missingOldFileAborts; the others keep its
// default, false.
constexpr ConversionStep Steps[] = {
    {"D-VELT.INX", "VELTINX.DAT", &IndexRecords, recordLines(texts::IndexHeaderLine), RecordPlaces, true},
    {"D-VELT.DAT", "VELTDATA.DAT", &EntryRecords, recordLines(texts::EntryHeaderLine), RecordPlaces},
    {"D-VELT.TEX", "VELTTEXT.DAT", &NoteRecords, recordLines(texts::NoteHeaderLine), RecordPlaces},
    {"D-VELT.FRE", "VELTFREE.DAT", &FreeRecords, recordLines(texts::FreeHeaderLine), RecordPlaces},
    {"D-VELT.FSD", "VELTFAST.DAT", &KeywordRecords, recordLines(texts::KeywordHeaderLine), RecordPlaces},
    {"D-VELT.QEL", "VELTQUEL.DAT", &CopiedBytes, copyLines(texts::SourcesCopiedLine), CopyPlaces},
    {"D-VELT-G.KZL", "VELTGEO.DAT", &CopiedBytes, copyLines(texts::GeographicCopiedLine), CopyPlaces},
    {"D-VELT-I.KZL", "VELTINH.DAT", &CopiedBytes, copyLines(texts::TopicCopiedLine), CopyPlaces},
    {"D-VELT.RGS", "VELTREGS.DAT", &CopiedBytes, copyLines(texts::RegisterCopiedLine), CopyPlaces},
};

// A row added or removed without changing StepCount stops the build here.
static_assert(sizeof Steps / sizeof Steps[0] == StepCount);
// The help texts count the files in words.
static_assert(texts::DataFilesCountedInHelp == static_cast<int>(StepCount));

}  // namespace

std::span<const ConversionStep, StepCount> conversionSteps() { return Steps; }

void protectOldFiles() {
  const char* oldNames[StepCount];
  for (std::size_t i = 0; i < StepCount; ++i) oldNames[i] = Steps[i].oldName;
  protectFiles(oldNames, StepCount);
}

void refuseConsoleOnOldFiles() {
  // Must come first: the console check takes no names and relies on those protected here.
  protectOldFiles();
  endOnFailure(refuseOldFileAsConsole(), FailurePlace::ConsoleIsOldFile);
}

}  // namespace velt
