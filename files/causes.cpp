/*
 * Puts a failure into words: an error number and the situation it arose in select a row of one
 * table, which gives both the cause and the advice. A pair without a row falls back to the
 * number's row for a file, and a number without that either is printed as a number. Host codes and
 * details can take precedence over the table. The formatting functions write one line into the
 * caller's buffer, while adviceFor returns a pointer the caller must test for null.
 */
#include "files/causes.h"

#include <cstdio>

#include "console/texts.h"

namespace velt {

namespace {

// Number and situation together are the key, and the search takes the first match, so a second row
// with the same pair would never be reached.
struct Cause {
  int number;
  CauseSituation situation;
  const char* text;
  // What a person can do about it: a line of its own after the report, where a person reads it.
  const char* advice;
};

// A number a situation has no row for reads as for a file.
constexpr Cause Causes[] = {
    {NoSuchFile, CauseSituation::File, texts::FileNotFoundCause, texts::RestoreFileAdvice},
    {NoSuchFile, CauseSituation::Folder, texts::FolderNotFoundCause, texts::CheckFolderNameAdvice},
    {NoSuchFile, CauseSituation::SeveralLetterCases, texts::SeveralLetterCasesCause, texts::OneLetterCaseAdvice},
    {InputOutputError, CauseSituation::File, texts::InputOutputCause, texts::CheckDiskAdvice},
    {AccessDenied, CauseSituation::File, texts::AccessDeniedCause, texts::NoAccessAdvice},
    {AccessDenied, CauseSituation::Folder, texts::AccessDeniedCause, texts::OpenFolderAdvice},
    {AccessDenied, CauseSituation::FolderNotWritable, texts::FolderNotWritableCause, texts::WriteFolderAdvice},
    {NotADirectory, CauseSituation::File, texts::NotADirectoryCause, texts::NameAFolderAdvice},
    {NotADirectory, CauseSituation::Folder, texts::NotAFolderCause, texts::NameAFolderAdvice},
    {IsADirectory, CauseSituation::File, texts::IsADirectoryCause, texts::MoveFolderAdvice},
    // 22 from a file call has no words of its own: only the command line's are known.
    {InvalidArgument, CauseSituation::UnknownOption, texts::UnknownOptionCause, texts::OptionLikeFolderAdvice},
    {InvalidArgument, CauseSituation::SecondMode, texts::SecondModeCause, texts::ModesInTurnAdvice},
    {FileTooLarge, CauseSituation::File, texts::FileTooLargeCause, texts::FileSizeLimitAdvice},
    {DiskFull, CauseSituation::File, texts::DiskFullCause, texts::FreeSpaceAdvice},
    {WriteProtected, CauseSituation::File, texts::WriteProtectedCause, texts::WriteProtectionAdvice},
    // An old name's links that never end; a link at a new name is refused with 102.
    {SymbolicLink, CauseSituation::File, texts::LinkLoopCause, nullptr},
    {ShortRead, CauseSituation::File, texts::PartRecordCause, texts::RestorePartRecordAdvice},
    {ShortWrite, CauseSituation::File, texts::ShortWriteCause, texts::FreeSpaceAdvice},
    {SameFile, CauseSituation::File, texts::SameFileCause, nullptr},
    {SameFile, CauseSituation::SameAsOldFile, texts::SameAsOldFileCause, texts::RemoveNewNameAdvice},
    {SameFile, CauseSituation::SameAsConsoleOutput, texts::SameAsConsoleOutputCause, texts::RedirectOutputAdvice},
    {SameFile, CauseSituation::SameAsSymbolicLink, texts::SameAsSymbolicLinkCause, texts::RemoveLinkAdvice},
    {HeldByAnotherRun, CauseSituation::File, texts::HeldByAnotherRunCause, texts::WaitForOtherRunAdvice},
    {ChangedDuringStep, CauseSituation::File, texts::ChangedDuringStepCause, texts::StopChangingAdvice},
    {HoldsOtherData, CauseSituation::File, texts::HoldsOtherDataCause, nullptr},
    {QuotaExceeded, CauseSituation::File, texts::QuotaExceededCause, texts::FreeQuotaAdvice},
};

// The words of a detail, whatever the number.
const char* detailText(os::Detail detail) {
  // There is no default label, so a compiler can warn when a new Detail has no case here.
  switch (detail) {
    case os::Detail::OtherUsersFile:
      return texts::OtherUsersFileCause;
    case os::Detail::NotRegularFile:
      return texts::NotRegularFileCause;
    case os::Detail::SymbolicLink:
      return texts::SameAsSymbolicLinkCause;
    case os::Detail::UnknownOwner:
      return texts::UnknownOwnerCause;
    case os::Detail::UserDatabaseUnreachable:
      return texts::UserDatabaseUnreachableCause;
    case os::Detail::None:
      break;
  }
  return nullptr;
}

// Tries the exact pair, then the number alone as for a file. DiskFull with Folder finds the File
// row; InvalidArgument with Folder finds neither and gives null.
const Cause* causeOf(int number, CauseSituation situation) {
  for (const Cause& cause : Causes)
    if (cause.number == number && cause.situation == situation) return &cause;
  // Ends the recursion: the second call always has File, so the search runs at most twice.
  if (situation == CauseSituation::File) return nullptr;
  return causeOf(number, CauseSituation::File);
}

const char* causeText(int number, CauseSituation situation) {
  const Cause* cause = causeOf(number, situation);
  return cause == nullptr ? nullptr : cause->text;
}

}  // namespace

// Null means either that no row fits or that the row has no advice, as for SymbolicLink. The
// detail of the error plays no part here, although formatCause may take its words from it.
const char* adviceFor(const os::Error& error, CauseSituation situation) {
  // A host code without a number of its own is reported as 5.
  const Cause* cause = causeOf(error.hostCode != 0 ? InputOutputError : error.number, situation);
  return cause == nullptr ? nullptr : cause->advice;
}

// The buffer must have FolderLineRoom bytes; a longer line is cut and still terminated. A host
// code comes first, then the table's words, then the bare number.
void formatFolderPathCause(char* text, const char* path, const os::Error& error) {
  // Looks the number up as for a file even though the path is a folder's, so NoSuchFile gives
  // FileNotFoundCause and not FolderNotFoundCause.
  const char* cause = causeText(error.number, CauseSituation::File);
  if (error.hostCode != 0) {
    std::snprintf(text, FolderLineRoom, texts::HostCodeCauseLine, path, static_cast<unsigned long>(error.hostCode));
  } else if (cause == nullptr) {
    std::snprintf(text, FolderLineRoom, texts::NumberCauseLine, path, error.number);
  } else {
    std::snprintf(text, FolderLineRoom, texts::CauseLine, path, cause);
  }
}

// The buffer must have ReportLineRoom bytes, as snprintf is given that size and not the caller's
// own.
void formatCause(char* text, const char* name, const os::Error& error, CauseSituation situation,
                 const char* otherName) {
  // The other situations already say what went wrong, so their words are kept even if a host code
  // is set; only these two let the host code replace them.
  const bool plainSituation = situation == CauseSituation::File || situation == CauseSituation::Folder;
  if (error.hostCode != 0 && plainSituation) {
    std::snprintf(text, ReportLineRoom, texts::HostCodeCauseLine, name, static_cast<unsigned long>(error.hostCode));
    return;
  }
  // A detail outranks both number and situation: AccessDenied with UnknownOwner reads as
  // UnknownOwnerCause, not AccessDeniedCause.
  const char* cause = error.detail != os::Detail::None ? detailText(error.detail) : causeText(error.number, situation);
  if (cause == nullptr) {
    // InvalidArgument in the situation File ends here, since its rows cover only the command line.
    std::snprintf(text, ReportLineRoom, texts::NumberCauseLine, name, error.number);
  } else if (situation == CauseSituation::SameAsOldFile) {
    // The one branch that reads otherName. It depends on the situation and not on where the words
    // came from, so the old name follows a detail's words too.
    std::snprintf(text, ReportLineRoom, texts::CauseWithOtherNameLine, name, cause, otherName);
  } else {
    std::snprintf(text, ReportLineRoom, texts::CauseLine, name, cause);
  }
}

}  // namespace velt
