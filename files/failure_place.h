// The places where a failed file operation is found. Each has a fixed number, shown in the
// failure report as "0001:XXXX", so that a user can tell which operation failed; the README
// lists them. The numbers never change between builds.
#pragma once

#include <cstdint>

namespace velt {

enum class FailurePlace : std::uint16_t {
  OpenOldRecords = 0x0101,
  CreateNewRecords = 0x0102,
  ReadRecord = 0x0104,
  WriteRecord = 0x0105,
  CloseOldRecords = 0x0106,
  CloseNewRecords = 0x0107,
  FlushNewRecords = 0x0108,
  OldRecordsChanged = 0x0109,
  // --overwrite: the move of an existing new file that holds other data into the Sicherung-
  // folder, at its step, just before the new file is made.
  MoveNewRecordsAside = 0x010A,
  WriteLeadingZeroRecord = 0x0201,
  WriteTrailingZeroRecord = 0x0202,
  OpenCopySource = 0x0301,
  CreateCopyTarget = 0x0302,
  QueryCopySize = 0x0303,
  ReadCopyBlock = 0x0304,
  WriteCopyBlock = 0x0305,
  CloseCopySource = 0x0306,
  CloseCopyTarget = 0x0307,
  FlushCopyTarget = 0x0308,
  CopySourceChanged = 0x0309,
  MoveCopyTargetAside = 0x030A,
  FlushDirectory = 0x0401,
  LockDirectory = 0x0402,
  EnterDirectory = 0x0403,
  ReadArguments = 0x0404,
  WriteAnswer = 0x0405,
  // The verification's reads of a new file: its open, its reads and its close.
  ReadNewFile = 0x0501,
  ConsoleIsOldFile = 0x0406,
  // Comparing the existing new files with what their old files give, before step 1.
  CompareNewFiles = 0x0407,
  // Making the Sicherung- folder that keeps the files --overwrite moves aside.
  CreateKeepFolder = 0x0408,
  // The export: the new files it reads, the folder Export and the files in it.
  OpenExportSource = 0x0601,
  ReadExportSource = 0x0602,
  CreateExportFolder = 0x0603,
  CreateExportFile = 0x0604,
  WriteExportFile = 0x0605,
  FlushExportFile = 0x0606,
  FlushExportFolder = 0x0607,
  ExportFileHoldsOtherData = 0x0608,
  MoveExportFileAside = 0x0609,
};

}  // namespace velt
