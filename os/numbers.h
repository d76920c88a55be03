// The program's exit statuses and error numbers, each defined once here: the platform seam
// reports failures with them and the rest of the program tells them apart and shows them. The
// error numbers are the same on every host (the C runtime's own values differ above 34 on some),
// and each is also the status the run ends with when it is the first failure.
#pragma once

namespace velt {

// Statuses of a run without a failure.
inline constexpr int CompleteStatus = 0;
// The early abort: the folder holds no archive (its first old file is missing).
inline constexpr int AbortStatus = 1;
// The user's break (Ctrl+C and the like).
inline constexpr int BreakStatus = 255;

// Error numbers of the host's calls.
inline constexpr int NoSuchFile = 2;
// Also the number of a host code that maps to none of these; the code travels along.
inline constexpr int InputOutputError = 5;
inline constexpr int AccessDenied = 13;
inline constexpr int NotADirectory = 20;
inline constexpr int IsADirectory = 21;
// From a file call, or for a command line with an unknown option or two modes.
inline constexpr int InvalidArgument = 22;
inline constexpr int FileTooLarge = 27;
inline constexpr int DiskFull = 28;
inline constexpr int WriteProtected = 30;
inline constexpr int BrokenPipe = 32;
// A new name that is a symbolic link (or, on Windows, a junction): never written through.
inline constexpr int SymbolicLink = 40;
inline constexpr int QuotaExceeded = 122;

// Error numbers of the program's own.
inline constexpr int ShortRead = 100;          // a record read returned less than a whole record
inline constexpr int ShortWrite = 101;         // a write stored less than it was given
inline constexpr int SameFile = 102;           // a new file's name leads to an old file or the console output
inline constexpr int HeldByAnotherRun = 103;   // another run holds the directory
inline constexpr int NewFilesDiffer = 104;     // the verification: a new file is missing or differs
inline constexpr int ChangedDuringStep = 105;  // an old file was written by someone while it was read
inline constexpr int HoldsOtherData = 106;     // a new file holds data its old file does not give, or an export file other data

}  // namespace velt
