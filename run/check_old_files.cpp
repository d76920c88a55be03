#include "run/check_old_files.h"

#include "console/console.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "convert/records.h"
#include "files/io_failure.h"
#include "os/os.h"
#include "run/step_frame.h"

namespace velt {

namespace {

using console::writeCount;

// Reads the old file whole, once: where its new file is judged (judgement not null), the
// judgement's comparison reads it, if it compares at all.
void readWhole(const ConversionStep& step, RecordFile& old, OldFinding& finding, NewFileJudgement* judgement) {
  const Byte* block = oldBlock().data();
  const RecordKind& kind = *step.kind;
  const auto take = [&](std::size_t records) {
    for (std::size_t i = nextOverlongRecord(kind, block, 0, records); i < records;
         i = nextOverlongRecord(kind, block, i + 1, records)) {
      if (finding.overlongRecords < static_cast<std::int64_t>(ShownOverlong))
        finding.firstOverlong[finding.overlongRecords] = finding.records + static_cast<std::int64_t>(i) + 1;
      ++finding.overlongRecords;
    }
    finding.records += static_cast<std::int64_t>(records);
  };
  WholeOldFileRead read{take};
  if (judgement != nullptr) *judgement = judgeNewFileAgainstOpenOld(step, old, read);
  if (!read.done) readOldFile(step, old, take);
  finding.partBytes = old.partRecordBytes;
}

// Where an old name is a link, where it leads: its target's rights do not tell who may reach it.
void writeLinkTarget(const char* name) {
  char target[256];
  os::linkTarget(name, target, sizeof target);
  if (target[0] == '\0') return;
  char shown[256];
  console::copyShownName(shown, sizeof shown, target);
  console::writeText(texts::LinkTargetStart);
  console::writeText(shown);
  console::writeText(texts::LinkTargetEnd);
}

// What the conversion does with texts longer than their room, and which records to look at in
// Velt afterwards: lines of their own, so that each fits 80 columns whatever the numbers.
void writeOverlongLines(const OldFinding& finding) {
  console::writeText(texts::OverlongTextsStart);
  console::writeNumber(finding.overlongRecords);
  console::writeLine(texts::OverlongTextsEnd);
  console::writeLine(texts::OverlongTextsLookLine);
  console::writeText(texts::OverlongNumbersStart);
  const auto shown = static_cast<std::int64_t>(ShownOverlong);
  for (std::int64_t i = 0; i < finding.overlongRecords && i < shown; ++i) {
    if (i > 0) console::writeText(texts::ListSeparator);
    console::writeNumber(finding.firstOverlong[i]);
  }
  if (finding.overlongRecords > shown) {
    console::writeText(texts::OverlongNumbersMoreStart);
    console::writeNumber(finding.overlongRecords - shown);
    console::writeText(texts::OverlongNumbersMoreEnd);
  }
  console::endLine();
}

void writeOldLine(const ConversionStep& step, const OldFinding& finding) {
  console::writeText(texts::Indent);
  console::writeText(finding.name);
  writeLinkTarget(finding.name);
  console::writeText(texts::NameEnd);
  if (!step.kind->countedInRecords) {
    writeCount(finding.records, texts::OneByte, texts::ManyBytes);
    return console::endLine();
  }
  writeCount(finding.records * static_cast<std::int64_t>(step.kind->oldSize) + static_cast<std::int64_t>(finding.partBytes),
             texts::OneByteAndMore, texts::ManyBytesAndMore);
  writeCount(finding.records, texts::OneRecord, texts::ManyRecords);
  if (finding.partBytes != 0) {
    console::writeText(texts::PartRecordStart);
    writeCount(static_cast<std::int64_t>(finding.partBytes), texts::OneByte, texts::ManyBytes);
    console::writeText(texts::PartRecordEnd);
  }
  console::endLine();
  if (finding.overlongRecords != 0) writeOverlongLines(finding);
}

}  // namespace

OldFinding checkOldFile(const ConversionStep& step, RecordFile& old, NewFileJudgement* judgement) {
  OldFinding finding;
  // A FIFO's data would be gone for the conversion, unless the open refuses it. A name that
  // cannot be looked at is left to the open, which reports why.
  os::OldNameLook look;
  const bool looked = !os::lookAtOldName(step.oldName, look);
  copyName(finding.name, look.name);
  if (looked && look.kind == os::FileKind::Other && !look.refusedByOpen) {
    console::writeText(texts::Indent);
    console::writeText(finding.name);
    console::writeLine(texts::OldFileNotReadEnd);
    return finding;
  }
  old.bind(step.oldName);
  if (const PendingFailure failure = old.tryOpen(step.kind->oldSize); failure.error) {
    if (failure.error.number == InputOutputError) reportIoFailure(failure, step.places.openOld);
    char text[ReportLineRoom];
    formatFailureCause(text, failure);
    console::writeLine(text);
    finding.status = step.missingOldFileAborts ? AbortStatus : failure.error.number;
    return finding;
  }
  copyName(finding.name, old.name);
  readWhole(step, old, finding, judgement);
  finding.read = true;
  writeOldLine(step, finding);
  return finding;
}

}  // namespace velt
