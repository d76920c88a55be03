#include "run/kept_files.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/overwrite_hint.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "files/causes.h"
#include "files/io_failure.h"
#include "run/folders.h"
#include "run/own_output.h"

namespace velt {

namespace {

bool isKept(const NewFileJudgement& judgement) {
  return judgement.judgement == Judgement::OtherData || judgement.judgement == Judgement::Unreadable;
}

// The 106 report's lines, then, where a person at the terminal reads them, the question whether
// to convert anew; where nobody can be asked, the command that would. True for yes.
bool askToConvertAnew(const char* firstLine, const char* secondLine, const char* shownName) {
  static char hint[FolderLineRoom];
  console::formatConvertAnewHint(hint, sizeof hint, currentFolderName());
  static char folder[FolderPathRoom];
  console::copyShownName(folder, sizeof folder, runFolderName());
  static char box[FolderLineRoom];
  std::snprintf(box, sizeof box, texts::ConvertAnewBox, shownName, folder);
  const os::Question question{texts::ConvertAnewQuestion, box, texts::ConvertAnewBoxTitle};
  return os::askAfterReport(firstLine, secondLine, HoldsOtherData, question, hint);
}

// The comparison's 106, for the first file in step order that it keeps.
bool keptAtComparison(const NewFileJudgement& judgement) {
  char newName[MaxNameLength + 1];
  char oldName[MaxNameLength + 1];
  console::copyShownName(newName, sizeof newName, judgement.newName);
  console::copyShownName(oldName, sizeof oldName, judgement.oldName);
  char cause[128];
  if (judgement.judgement == Judgement::Unreadable) {
    std::snprintf(cause, sizeof cause, "%s", texts::UnreadableNewFileCause);
  } else {
    std::snprintf(cause, sizeof cause, "%s%s%s", texts::HoldsOtherDataStart, oldName, texts::HoldsOtherDataEnd);
  }
  char firstLine[ReportLineRoom];
  char secondLine[ReportLineRoom];
  formatFailureReport(firstLine, HoldsOtherData, FailurePlace::CompareNewFiles);
  std::snprintf(secondLine, sizeof secondLine, texts::CauseLine, newName, cause);
  return askToConvertAnew(firstLine, secondLine, newName);
}

// A step's name that holds other than what the comparison saw: 106 at the step's create.
bool keptAtStep(const ConversionStep& step, const char* name) {
  char shown[MaxNameLength + 1];
  console::copyShownName(shown, sizeof shown, name);
  char firstLine[ReportLineRoom];
  char secondLine[ReportLineRoom];
  formatFailureReport(firstLine, HoldsOtherData, step.places.createNew);
  std::snprintf(secondLine, sizeof secondLine, texts::CauseLine, shown, texts::ChangedSinceComparisonCause);
  return askToConvertAnew(firstLine, secondLine, shown);
}

// The lines after the banner that name each file to move, and the folder they go to.
void announceMoves(Comparison& comparison) {
  if (const os::Error error = os::makeKeepFolder(".", texts::KeepFolderPrefix, os::localTimeNow(), comparison.folder))
    endOnFailure(texts::KeepFolderPrefix, error, FailurePlace::CreateKeepFolder);
  for (const SeenName& seen : comparison.names) {
    if (!seen.moves) continue;
    char shown[MaxNameLength + 1];
    console::copyShownName(shown, sizeof shown, seen.name);
    char line[ReportLineRoom];
    std::snprintf(line, sizeof line, texts::MovedAsideLine, shown, comparison.folder.name);
    console::writeLine(line);
  }
}

// What the name the step's create writes holds now.
void lookAtNewName(const NewFilePlan& plan, SeenName& seen, FailurePlace place) {
  if (plan.refusal.error.number == InputOutputError) reportIoFailure(plan.refusal, place);
  copyName(seen.name, plan.name);
  if (const os::Error error = os::stateOfName(seen.name, seen.state)) endOnFailure(seen.name, error, place);
}

}  // namespace

void seeOtherNamesAnew(const ConversionStep& step, std::size_t index, Comparison& comparison) {
  const SeenName& seen = comparison.names[index];
  if (!seen.state.present) return;
  for (std::size_t j = 0; j < StepCount; ++j) {
    SeenName& other = comparison.names[j];
    if (j == index || !other.state.present || !os::sameFile(other.state.identity, seen.state.identity)) continue;
    if (const os::Error error = os::stateOfName(other.name, other.state)) endOnFailure(other.name, error, step.places.createNew);
  }
}

bool compareNewFiles(const RunOptions& options, Comparison& comparison) {
  comparison = Comparison{};
  const auto steps = conversionSteps();
  NewFileJudgement firstFailure;
  bool anyMoves = false;
  for (std::size_t i = 0; i < StepCount; ++i) {
    // Seen before it is read: a file written while it is compared differs at its step.
    lookAtNewName(planNewFile(steps[i].newName), comparison.names[i], FailurePlace::CompareNewFiles);
    const NewFileJudgement judgement = judgeNewFile(steps[i]);
    if (judgement.judgement == Judgement::Failed && firstFailure.judgement != Judgement::Failed) firstFailure = judgement;
    if (!isKept(judgement)) continue;
    // The early abort comes first. A failed call is no such folder.
    if (!anyMoves && !firstOldFileOpens(steps[0])) {
      for (SeenName& seen : comparison.names) seen.moves = false;
      return true;
    }
    if (!options.overwrite) return !keptAtComparison(judgement);
    comparison.names[i].moves = true;
    anyMoves = true;
  }
  if (firstFailure.judgement == Judgement::Failed) reportIoFailure(firstFailure.failure, firstFailure.site);
  if (anyMoves) announceMoves(comparison);
  return true;
}

bool prepareNewName(const ConversionStep& step, std::size_t index, Comparison& comparison, const char*& name) {
  SeenName& seen = comparison.names[index];
  name = step.newName;
  // Only a file that the create cuts or replaces has content to keep: a name it refuses fails the
  // step as it would (the console output too, which the run writes to itself), a missing one is
  // made, a device is written as it is.
  const NewFilePlan plan = planNewFile(step.newName);
  if (plan.refusal.error.number == InputOutputError) reportIoFailure(plan.refusal, step.places.createNew);
  if (plan.refusal.error || (plan.host.action != os::NewNameAction::CutInPlace && plan.host.action != os::NewNameAction::Replace))
    return true;
  SeenName now;
  lookAtNewName(plan, now, step.places.createNew);
  // Under another name (a case variant made or gone since) the comparison saw nothing there.
  const os::NameState expected = std::strcmp(now.name, seen.name) == 0 ? seen.state : os::NameState{};
  if (!os::sameState(now.state, expected)) return !keptAtStep(step, now.name);
  if (!seen.moves) return true;
  bool moved = false;
  if (const os::Error error = os::moveIntoKeepFolder(seen.name, seen.state, comparison.folder, moved))
    endOnFailure(seen.name, error, step.places.moveAside);
  // Another file took the name in the last moment: it stays, as any file changed since.
  if (!moved) return !keptAtStep(step, seen.name);
  seeOtherNamesAnew(step, index, comparison);
  // The fresh file keeps the name as it was found; the name holds nothing now.
  seen.state = os::NameState{};
  seen.moves = false;
  name = seen.name;
  return true;
}

}  // namespace velt
