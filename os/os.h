// The one seam to the operating system: data files, the directory, the standard handles and the
// console, break-off signals, the failure report's wait, and the process's end. Each platform
// implements it once (os/posix/, os/windows/); nothing else in the program includes a system
// header.
//
// Calls report failure as an Error: an error number of os/numbers.h, which means the same on
// every platform (2 a missing file, 13 no access, 21 a directory, 27 too large, 28 disk full, 30
// write-protected, ...), 0 for success. Where a host's own code has no such number, the number is 5 and the code
// travels along for the report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/numbers.h"

namespace velt::os {

// Never ignored by accident: a call whose failure is of no interest says so with a cast to void.
// A refusal whose cause is not the number's own words: the number stays what the run ends with.
enum class Detail : std::uint8_t {
  None,
  OtherUsersFile,
  NotRegularFile,
  SymbolicLink,
  UnknownOwner,
  UserDatabaseUnreachable,
};

struct [[nodiscard]] Error {
  int number = 0;
  // The host's own code where it maps to no error number of its own (number is then 5); else 0.
  std::uint32_t hostCode = 0;
  Detail detail = Detail::None;

  explicit operator bool() const { return number != 0; }
};

// An open file of the host. Opaque: only the platform looks inside.
struct File {
  std::intptr_t value = -1;
  // A FIFO, a pipe or a terminal, whose calls can wait for ever: a break ends them at once, also
  // one that came just before. Calls on files on a disk keep the line-end rule.
  bool mayWait = false;
  // An old file opened through a symbolic link: its target's rights do not tell who could reach
  // it by the link, so a new file made from it grants its group and others nothing.
  bool throughLink = false;
};

// What tells two names apart from two names of one file: the volume and the file's number on it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  // A file on a disk, which a create truncates; devices, pipes and FIFOs are used as they are.
  bool onDisk = false;
  // A terminal or another character device, which many programs share as their console.
  bool characterDevice = false;
};

// What an old file looked like at one moment: someone who writes it during its step changes it.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  // The change time, which moves with every write and no one can set back (a copy that puts the
  // modification time back moves it too); 0 where the host keeps none.
  std::int64_t changed = 0;
  // False for a pipe, a FIFO or a device: they have no size to compare.
  bool comparable = false;
};

inline bool sameStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}

inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index;
}

// Data files. Names are relative to the working directory. A call that a break interrupts while
// it waits (a FIFO, a terminal) ends the run at once, status 255.
//
// An existing file, for reading only, at its start. A directory is refused with 21. The file's
// stamp at its open goes to `stamp` where one is given.
Error openForReading(const char* name, File& file, FileStamp* stamp = nullptr);
// The identity of the file a name leads to (links followed), without opening it for data;
// 2 when there is none.
Error identifyName(const char* name, FileIdentity& identity);
// The identity of the entry itself: a symbolic link is not followed.
Error identifyEntry(const char* name, FileIdentity& identity);
// New files. One decision, the same on every platform (os/new_name_decision.h), says what is done
// with a new name, from what the name leads to or, after the open, from what was opened: the same
// rules either way, so that the check of a conversion shows what the conversion does.
enum class NewNameAction {
  // Not written at all: `refusal` says why.
  Refuse,
  // Missing: created, no more readable than `like`, the old file it is made from (no `like`:
  // what the umask gives).
  Create,
  // An existing file that nobody else reaches through (one name, this user's, no wider read
  // access than a created one): emptied where it is.
  CutInPlace,
  // An existing file that others reach (another name, another owner, wider read access): the
  // name gets a fresh file, created exclusively, and the others keep the old content.
  Replace,
  // A device or a FIFO, written as it is: it has no content to cut.
  WriteAsItIs,
};
struct NewNamePlan {
  NewNameAction action = NewNameAction::Create;
  // For Refuse: SymbolicLink for a link at the name that is not written through (all but those
  // to the null or the full device), 21 for a directory, 13 where the user may not write the
  // file (its rights, or an immutable or append-only attribute where the host has them, or on
  // Windows another program that holds it open without sharing) or may not create in the
  // directory a file that is missing or would be replaced; other numbers as the host gives them.
  Error refusal;
  // The file the plan was made for (what a link at the name leads to): what is opened must be
  // the same, else the name changed in between.
  FileIdentity seen;
};
// The plan for a new name made from `like`, by what the name leads to now. Nothing is created,
// opened for writing or changed (a regular file may be opened for reading, for its
// attributes). A failure to look is returned; a name that may not be written is a plan to
// refuse.
Error planNewName(const char* name, File like, NewNamePlan& plan);
// Opens a new name for writing only, as its plan says, never following a link at the name but
// one the plan writes through, and makes the plan again from what the open gave (`opened`,
// whose refusal closes the file again). Nothing of the file's content changes yet: it is
// compared with the protected files first.
Error openNewName(const char* name, File like, const NewNamePlan& plan, File& file, NewNamePlan& opened);
// Carries out the emptying of a plan on its opened file: cuts it in place, or gives the name a
// fresh file, of which `file` becomes the handle (13 where the name no longer leads to the file
// that was opened); a created file or a device is left as it is.
Error prepareNewFile(const char* name, File like, const NewNamePlan& plan, File& file);
Error identifyFile(File file, FileIdentity& identity);
Error stampFile(File file, FileStamp& stamp);
// One read or write call; got / stored is the count it moved (0 at the end of a file).
Error readSome(File file, void* buffer, std::size_t count, std::size_t& got);
Error writeSome(File file, const void* buffer, std::size_t count, std::size_t& stored);
Error length(File file, std::int64_t& bytes);
// Asks the host to start bringing the written bytes from `from` on, `length` of them, to the
// storage device, without waiting, so that the device works while the program goes on and the
// flush finds less to do. Only a hint: it has no failure; the flush reports what went wrong.
void startWriteBack(File file, std::int64_t from, std::int64_t length);
// Brings what was written to the storage device. A file that cannot be flushed at all (a device
// such as a null device) is no failure.
Error flush(File file);
// The handle is released even when the call fails.
Error close(File file);
// Back to the start of an open file, for a second read of it.
Error rewind(File file);

// What a check of a conversion looks at, changing nothing.
//
// What a name leads to (links followed): Missing is no error. Other is a FIFO or a socket.
enum class FileKind { Missing, Regular, Directory, Device, Other };
Error kindOfName(const char* name, FileKind& kind);
// One look at an old name, as every mode takes it before the open: the name as found (the exact
// name, or where that leads nowhere its one variant in other ASCII letter case), what it leads
// to (links followed), and whether this platform's open of an old file refuses that by its kind
// alone, before it opens anything for data (POSIX: a device, and in a shared folder anything but
// a regular file or a directory; Windows: nothing). A failure to look is returned, with the name
// as found so far.
struct OldNameLook {
  char name[80] = {};
  FileKind kind = FileKind::Missing;
  bool refusedByOpen = false;
};
Error lookAtOldName(const char* name, OldNameLook& look);
// The platform's part of that look: whether its open of an old file refuses a name of this kind.
bool openRefusesOldFile(FileKind kind);
// Where a name is a symbolic link, what it says (room bytes, NUL-terminated, cut where longer);
// else an empty text. Windows: always empty.
void linkTarget(const char* name, char* target, std::size_t room);
// Whether a name leads (links followed) to the full device, known by its device numbers, which
// refuses every write as a full disk does (28); on a host without one, never.
Error leadsToFullDevice(const char* name, bool& full);
// The working directory's file system: its block size, the blocks this user may still fill (the
// administrator's reserve too where the administrator works as such, but never what the file
// system keeps for itself: on ext4 its reserved clusters, and where their figure cannot be read,
// only what others may fill), and the files that can still be created, where the file system
// counts them (a fixed number of inodes).
struct Space {
  std::uint64_t blockBytes = 0;
  std::uint64_t freeBlocks = 0;
  bool filesCounted = false;
  std::uint64_t freeFiles = 0;
};
Error freeSpace(Space& space);
// The largest size a file may grow to (the file-size limit, ulimit -f); false where there is none.
bool fileSizeLimit(std::uint64_t& bytes);
// The storage the existing file of a name takes (links followed), and whether that file has this
// name alone, so that writing it in place frees what it holds.
struct Stored {
  std::uint64_t bytes = 0;
  bool soleName = false;
};
Error storedSize(const char* name, Stored& stored);

// The working directory.
//
// The run lock's file in the working directory: exactly this name, never a case variant.
inline constexpr const char* LockFileName = "VELTCONV.LCK";
// Holds the working directory for this run: LockFileName, a regular file of this user that no
// one else may open (POSIX: mode 0600, also an earlier run's file that is taken over), locked
// so that only one run at a time holds it. 103 when another run holds it, and 103 with the
// detail OtherUsersFile or NotRegularFile (the report names LockFileName) where the name holds
// something that is not this user's lock file. Where the directory takes no new file (its
// rights, a read-only file system), the user's own file there is locked through a handle for
// reading; where there is none that can be read either, the run goes on without the lock (no
// failure). Held until unlockDirectory() or the end of the process, however it ends (a break
// too), which removes the file while its name still leads to it; a file that is not held is
// never removed.
Error lockDirectory();
// The owner of the lock file that lockDirectory() refused with OtherUsersFile, as the user
// database names that user (else the number), into text (room bytes); empty where the host
// cannot tell (Windows).
void refusedLockFileOwner(char* text, std::size_t room);
// The working directory's path as the user knows it (UTF-8), cut to fit text's room; "." where
// the system cannot tell it.
void currentFolderPath(char* text, std::size_t room);
void unlockDirectory();
// Run by the administrator in a directory that belongs to another user, the directory's work is
// done in a child process that has given up the administrator's rights for good: no new
// privileges and an empty capability bounding set before it does anything else, every
// descriptor but the standard streams closed, the owner's groups as a login gives them, the
// owner's gid and uid as real, effective and saved ids, no capabilities, ended with its parent.
// Then ran is true and status the child's (255 where it died by a signal). While it runs, a
// break, a termination request or a hang-up is passed on to it, which then has 2 s to end, and
// a child that is stopped while this process runs (not with it, as Ctrl+Z stops the whole job)
// has 1 s to go on; after that it is killed (status 255). After a break or a termination
// request the program ends with the child's status. Anywhere else ran is false and nothing
// happens. 13 with the detail UnknownOwner where the user database knows no such owner, 5 with
// UserDatabaseUnreachable where it cannot be asked whole (also where it could not tell all of
// the owner's groups). The child calls run(job).
Error runAsDirectoryOwner(int (*run)(const void* job), const void* job, int& status, bool& ran);
// Judges, for the identity the work is done as, whether the working directory is shared: its
// owner is another user (not the administrator), others or its group may write it (but a group
// that is the user's own primary group and has no other user known in it), an ACL grants others
// write (a default ACL: any right), or it lies where the program cannot read the rights (NFS,
// SMB, FUSE), or its rights cannot be read at all. In a shared folder an old name is opened only
// where it is a regular file the folder itself holds: a link is refused with the detail
// SymbolicLink, anything else with NotRegularFile. On Windows no folder counts as shared.
void judgeWorkingDirectory();
bool workingDirectoryShared();
// Brings the directory's entries (the new files' names) to the storage device; a directory
// that cannot be opened (one that may not be listed) is flushed through a file in it, where one
// is named, with its whole file system; one that cannot be flushed at all is no failure.
Error flushDirectory(const char* fileInIt = nullptr);

// A folder of the program's own inside the working directory (the export's): opened without
// following a link at its name, and created where it is missing, no more open than the most
// readable of the `count` files `likes` needs (others may enter it where one of them lets others
// read, the group where one lets group or others read, and neither may write it; on Windows the
// folder inherits its rights). SymbolicLink for a link
// at the name, NotADirectory for something else that is no folder, AccessDenied for a folder
// that belongs to another user. Its identity goes to `identity`, whether it was made to
// `created`. It is judged as judgeWorkingDirectory() judges the working directory: where it or
// the working directory is shared, the files in it are opened and planned as in a shared folder
// (no link followed, nothing but regular files, an existing file replaced, never cut in place).
Error openSubfolder(const char* name, const File* likes, std::size_t count, FileIdentity& identity, bool& created);
// Brings that folder's entries to the storage device, as flushDirectory() does for the working
// directory.
Error flushSubfolder(const char* name);

// The archive folders named on the command line. Each is opened when it is checked, before any
// folder is entered, so that a relative name is always relative to the directory the program
// was started in, and stays open until the process ends.
struct Folder {
  std::intptr_t value = -1;
  FileIdentity identity;
};
// Opens the folder a path names and checks that it can be entered: 2 when the path leads
// nowhere, 20 when it leads to something that is no directory, 13 when it may not be entered.
Error openFolder(const char* path, Folder& folder);
// Makes an opened folder the working directory (the same numbers as openFolder).
Error enterFolder(const Folder& folder);
// Lets go of a folder that is not needed (one named again).
void closeFolder(Folder& folder);
// Makes room for this many folders held at once beside the run's own files: the limit of open
// files is raised as far as needed, where the host's hard limit allows it.
void allowHeldFolders(std::size_t count);

enum class NameMatch { None, One, Several };
// Looks for the entries of the working directory whose name equals this one but for ASCII
// letter case; with exactly one, its name is put into found (room bytes, NUL-terminated).
// Directories are not counted.
NameMatch findIgnoringCase(const char* name, char* found, std::size_t room);
// Calls visit for every entry whose name equals one of these but for ASCII letter case, the
// exact names too, in one reading of the directory; directories are skipped.
void visitNamesIgnoringCase(const char* const* names, std::size_t count,
                            void (*visit)(const char* found, void* context), void* context);

// Standard handles and the console.

enum class Stream { Output, Error };
// The identity of the file a standard stream writes to; onDisk is false for a terminal or a pipe.
Error identifyStream(Stream stream, FileIdentity& identity);
// Nothing more is written to the stream: it leads to a file that must not get console text.
void muteStream(Stream stream);
// Writes one whole line of text (UTF-8, without a line end), then the host's line end, in the
// encoding the stream's reader expects. Never fails: a line that cannot be written is lost.
void writeLine(Stream stream, const char* text, std::size_t length);
// The same on standard output, for text that is the whole answer (the usage text): it says
// whether the line arrived. A pipe whose reader has gone is 32.
Error writeAnswerLine(const char* text, std::size_t length);
// Closes standard output after such an answer, where a failed write may show at last.
Error closeAnswer();

// The user's language: true where it is German (POSIX: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty starts with "de"; Windows: the user's interface language).
bool userReadsGerman();

// The process.

#ifdef _WIN32
// The command line, read whole from its wide form and split as cmd means it (a quoted name may
// end in a backslash anywhere on the line), as UTF-8: count entries and a null pointer. Every
// name survives, whatever code page the system uses.
char** argumentsAsUtf8(int& count);
#endif
// The words the platform shows at the end of a run, given by the program (console/texts.h): the
// platforms hold none of their own.
struct EndTexts {
  // The line of the wait for Enter.
  const char* waitPrompt = "";
  // Windows: the title of the program's own console window once the run is over, around the
  // program's path.
  const char* inactiveTitleStart = "";
  const char* inactiveTitleEnd = "";
};
// The break-off signals' meaning (POSIX: the handlers of SIGINT, SIGQUIT, SIGHUP and SIGTERM;
// Windows: the console's control handler), given before anything else of the program runs, so
// that a signal in the process's first moments is a break like any other, never its end by the
// signal itself. The program's entry point arranges for it to run before the runtime's own
// start (POSIX: .preinit_array; Windows: the first constructor); prepareProcess() does it too.
void handleBreakOffSignals();
// Done first of all: standard handles that are closed get a harmless stand-in, so that no data
// file can take their place, and the break-off signals get their meaning. The strings of the
// texts must last until the process ends.
void prepareProcess(const EndTexts& texts);
// True once the user has asked for a break (Ctrl+C and the like); it takes effect at a line end.
bool breakPending();
// With several folders: the line that names the folder whose run follows ("Ordner: NAME"). Where
// the failure report is shown apart from the console (the Windows box), it names the folder
// above the report, and a window of the program's own then stays open with the wait for Enter,
// so that the keeper still sees which folders were done. Elsewhere the console shows the line.
void nameFolderOfRun(const char* line);
// The end of the run: after the last step, the early abort or a break. Where the user started
// the program in a window of its own, the window stays until the user is done with it.
[[noreturn]] void endRun(int status);
// The end by a failure: writes the report's two lines to standard error (standard output where
// standard error is muted) and, where a person
// watches, shows the report until the user dismisses it (a break, a hang-up or the console
// closing dismisses it too); then ends with the status. An advice, where given, is a line for
// a person alone (what to do now): it follows the report where a person reads standard error
// (a terminal; on Windows a console or the message box), nowhere else.
[[noreturn]] void endWithReport(const char* firstLine, const char* secondLine, int status,
                                const char* advice = nullptr);
// A question after a failure report that a person can answer with yes or no.
struct Question {
  // POSIX: the line at the terminal, which ends in "[j/N]"; the answer follows on it.
  const char* consoleLine = "";
  // Windows: what the box asks, below the report, and its title.
  const char* boxText = "";
  const char* boxTitle = "";
};
// As endWithReport(), but where that would wait for its reader (a terminal in the foreground;
// on Windows the box), the question takes the wait's place: the answer yes (POSIX: "j" or "ja"
// in any letter case; Windows: Ja, where Nein is the default) returns true, the directory's lock
// released; any other answer, the end of input, a break or a box that cannot be shown end the
// run with the status, as the report would. Where nobody can be asked, this is endWithReport().
bool askAfterReport(const char* firstLine, const char* secondLine, int status, const Question& question,
                    const char* advice = nullptr);
// The end by a refused command line: the report's two lines on standard error, then the end with
// the status at once. Only a console window of the program's own (a folder dropped on it)
// shows the report until the user dismisses it.
[[noreturn]] void endWithRefusal(const char* firstLine, const char* secondLine, int status, const char* advice = nullptr);
// A line on standard error for a person who reads it (standard error a terminal or a console);
// scripts get nothing.
void writeForPerson(const char* line);

}  // namespace velt::os
