#include "files/causes.h"

#include <cstdio>

#include "console/texts.h"

namespace velt {

namespace {

struct Cause {
  int number;
  CauseSituation situation;
  const char* text;
};

// A number a situation has no row for reads as for a file.
constexpr Cause Causes[] = {
    {NoSuchFile, CauseSituation::File, texts::FileNotFoundCause},
    {NoSuchFile, CauseSituation::Folder, texts::FolderNotFoundCause},
    {NoSuchFile, CauseSituation::SeveralLetterCases, texts::SeveralLetterCasesCause},
    {InputOutputError, CauseSituation::File, texts::InputOutputCause},
    {AccessDenied, CauseSituation::File, texts::AccessDeniedCause},
    {NotADirectory, CauseSituation::File, texts::NotADirectoryCause},
    {NotADirectory, CauseSituation::Folder, texts::NotAFolderCause},
    {IsADirectory, CauseSituation::File, texts::IsADirectoryCause},
    // 22 from a file call has no words of its own: only the command line's are known.
    {InvalidArgument, CauseSituation::UnknownOption, texts::UnknownOptionCause},
    {InvalidArgument, CauseSituation::SecondMode, texts::SecondModeCause},
    {FileTooLarge, CauseSituation::File, texts::FileTooLargeCause},
    {DiskFull, CauseSituation::File, texts::DiskFullCause},
    {WriteProtected, CauseSituation::File, texts::WriteProtectedCause},
    // An old name's links that never end; a link at a new name is refused with 102.
    {SymbolicLink, CauseSituation::File, texts::LinkLoopCause},
    {ShortRead, CauseSituation::File, texts::PartRecordCause},
    {ShortWrite, CauseSituation::File, texts::ShortWriteCause},
    {SameFile, CauseSituation::File, texts::SameFileCause},
    {SameFile, CauseSituation::SameAsOldFile, texts::SameAsOldFileCause},
    {SameFile, CauseSituation::SameAsConsoleOutput, texts::SameAsConsoleOutputCause},
    {SameFile, CauseSituation::SameAsSymbolicLink, texts::SameAsSymbolicLinkCause},
    {HeldByAnotherRun, CauseSituation::File, texts::HeldByAnotherRunCause},
    {ChangedDuringStep, CauseSituation::File, texts::ChangedDuringStepCause},
    {HoldsOtherData, CauseSituation::File, texts::HoldsOtherDataCause},
    {QuotaExceeded, CauseSituation::File, texts::QuotaExceededCause},
};

// The words of a detail, whatever the number.
const char* detailText(os::Detail detail) {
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

const char* causeText(int number, CauseSituation situation) {
  for (const Cause& cause : Causes)
    if (cause.number == number && cause.situation == situation) return cause.text;
  if (situation == CauseSituation::File) return nullptr;
  return causeText(number, CauseSituation::File);
}

}  // namespace

void formatCause(char* text, const char* name, const os::Error& error, CauseSituation situation,
                 const char* otherName) {
  const bool plainSituation = situation == CauseSituation::File || situation == CauseSituation::Folder;
  if (error.hostCode != 0 && plainSituation) {
    std::snprintf(text, ReportLineRoom, texts::HostCodeCauseLine, name, static_cast<unsigned long>(error.hostCode));
    return;
  }
  const char* cause = error.detail != os::Detail::None ? detailText(error.detail) : causeText(error.number, situation);
  if (cause == nullptr) {
    std::snprintf(text, ReportLineRoom, texts::NumberCauseLine, name, error.number);
  } else if (situation == CauseSituation::SameAsOldFile) {
    std::snprintf(text, ReportLineRoom, texts::CauseWithOtherNameLine, name, cause, otherName);
  } else {
    std::snprintf(text, ReportLineRoom, texts::CauseLine, name, cause);
  }
}

}  // namespace velt
