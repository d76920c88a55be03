// The export where someone other than the user may write the Export folder or the archive folder
// that holds it: no member can have the export write through a link or into a FIFO he reads, or
// cut a file he holds another name of. In the user's own Export folder both work as before.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "export_cases.h"
#include "fault_library.h"
#include "fault_log.h"
#include "local_users.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;

constexpr const char* NotRegularFile = "ist keine gew\xC3\xB6hnliche Datei";
constexpr const char* OtherUsersFile = "geh\xC3\xB6rt einem anderen Benutzer";
constexpr const char* Notes = "Notizen.csv";

// The report's lines of a whole export of the small archive.
std::string completeOut() {
  std::string out;
  for (const auto& [name, records] : {std::pair{"Eintr\xC3\xA4ge.csv", 23}, {"Notizen.csv", 31}, {"Index.csv", 57}, {"Speicherindex.csv", 45}})
    out += export_cases::fileLine(name, records);
  return out + export_cases::NotExportedLine + export_cases::EndLine;
}

// What the export has written when it stops at the notes' file.
std::string outBeforeNotes() { return export_cases::fileLine("Eintr\xC3\xA4ge.csv", 23); }

// A converted small archive in a folder of its own, with an empty Export folder in it.
struct Archive {
  program::TempDir parent;
  fs::path folder = parent / "archive";
  fs::path exportFolder = folder / "Export";

  Archive() {
    fs::create_directory(folder);
    sample::writeOldFiles(folder, sample::smallSizes());
    EXPECT_EQ(program::run(folder).status, 0);
    fs::create_directory(exportFolder);
  }
};

program::Options exporting(std::vector<std::string> more = {}) {
  program::Options options;
  options.arguments = {"--export"};
  options.arguments.insert(options.arguments.end(), more.begin(), more.end());
  return options;
}

// An ACL in the kernel's form of its extended attribute: version 2, then tag, rights and id.
bool setAcl(const fs::path& path, const std::vector<std::array<std::uint32_t, 3>>& entries) {
  std::vector<unsigned char> bytes = {2, 0, 0, 0};
  for (const auto& [tag, rights, id] : entries) {
    for (std::uint32_t value : {tag | rights << 16, id})
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
  }
  return setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

constexpr std::uint32_t NoId = 0xFFFFFFFF;
constexpr std::uint32_t UserObj = 0x01, NamedUser = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20;

// How the folders are opened to others; false where this host cannot do it (no ACLs).
struct Opening {
  const char* what;
  std::function<bool(const Archive&)> open;
  bool shared;
};

const Opening Openings[] = {
    {"the user's own Export folder", [](const Archive&) { return true; }, false},
    {"an Export folder others may write",
     [](const Archive& a) {
       fs::permissions(a.exportFolder, fs::perms::others_write, fs::perm_options::add);
       return true;
     },
     true},
    {"an Export folder whose ACL lets another user write",
     [](const Archive& a) {
       fs::permissions(a.exportFolder, fs::perms(0700));
       return setAcl(a.exportFolder,
                     {{UserObj, 7, NoId}, {NamedUser, 7, getuid() + 4711}, {GroupObj, 0, NoId}, {Mask, 7, NoId}, {Other, 0, NoId}});
     },
     true},
    {"the user's own Export folder in an archive folder others may write",
     [](const Archive& a) {
       fs::permissions(a.folder, fs::perms::others_write, fs::perm_options::add);
       return true;
     },
     true},
};

// A link to the null device would fake a finished export, a FIFO hands the rows to whoever
// reads it: in a shared folder neither is written; in the user's own both are, as before.
TEST(SharedExportFolder, NoLinkAndNoFifoAtAnExportFileWhereOthersMayWrite) {
  struct Name {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* refusal;
  };
  const Name names[] = {
      {"a link to the null device", [](const fs::path& n) { fs::create_symlink("/dev/null", n); }, expected::SymbolicLink},
      {"a FIFO", [](const fs::path& n) { ASSERT_EQ(mkfifo(n.c_str(), 0666), 0); }, NotRegularFile},
  };
  for (const Opening& opening : Openings) {
    for (const Name& name : names) {
      SCOPED_TRACE(std::string(opening.what) + ", " + name.what);
      Archive archive;
      const fs::path notes = archive.exportFolder / Notes;
      name.make(notes);
      if (!opening.open(archive)) {
        ADD_FAILURE() << "this file system keeps no ACLs";
        continue;
      }
      // A reader that never reads keeps the FIFO from holding the program that writes it.
      const int reader = fs::is_fifo(notes) ? open(notes.c_str(), O_RDWR | O_CLOEXEC) : -1;
      const program::Outcome outcome = program::run(archive.folder, exporting());
      if (reader >= 0) close(reader);
      if (opening.shared) {
        EXPECT_EQ(outcome.status, 102);
        EXPECT_EQ(outcome.out, outBeforeNotes());
        EXPECT_EQ(outcome.err, expected::failureReport(102, "0604", "Export/Notizen.csv", name.refusal));
      } else {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, completeOut());
      }
      // What the member laid there stays as it was.
      EXPECT_TRUE(fs::is_symlink(notes) || fs::is_fifo(notes));
    }
  }
}

// In a shared Export folder an existing export file is never cut in place: the name gets a fresh
// file, and whoever holds the old one (an open handle, another name) keeps what it held.
TEST(SharedExportFolder, AnExistingExportFileIsReplacedByAFreshOne) {
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "with a hard link outside the folder" : "with one name");
    Archive archive;
    ASSERT_EQ(program::run(archive.folder, exporting()).status, 0);
    const fs::path notes = archive.exportFolder / Notes;
    const Bytes whole = program::readFile(notes);
    // The start of the rows: an export goes on over it without --overwrite.
    const Bytes start(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    fs::remove(notes);
    program::writeFile(notes, start);
    if (secondName) fs::create_hard_link(notes, archive.parent / "kept.csv");
    const int held = open(notes.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct stat before {};
    ASSERT_EQ(fstat(held, &before), 0);
    fs::permissions(archive.exportFolder, fs::perms::others_write, fs::perm_options::add);
    const program::Outcome outcome = program::run(archive.folder, exporting());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, completeOut());
    EXPECT_EQ(program::readFile(notes), whole);
    struct stat after {};
    ASSERT_EQ(stat(notes.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the file was written in place";
    Bytes kept(start.size() + 1);
    EXPECT_EQ(pread(held, kept.data(), kept.size(), 0), static_cast<ssize_t>(start.size()));
    kept.resize(start.size());
    EXPECT_EQ(kept, start);
    close(held);
    if (secondName) {
      EXPECT_EQ(program::readFile(archive.parent / "kept.csv"), start);
    }
  }
}

// A member acts between two calls of the export on the notes' file, which the fault library
// holds it at: the user's snapshot (cp -al) of the file loses its name in Export after the open
// and before its names are counted, or a file of his appears at the name after the old one is
// removed and before the fresh one is created.
TEST(SharedExportFolder, WhatAMemberDoesBetweenTwoCallsIsNeverWrittenOver) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  const Bytes snapshot(300, 'S');
  const Bytes members(200, 'M');
  struct Race {
    const char* what;
    // The open of the notes' file (counted among those that gave a handle) and the call on its
    // handle that the run is held at: "open" holds at that open itself.
    int open;
    const char* call;
    std::function<void(const Archive&)> act;
    int status;
    std::string out;
    std::string err;
  };
  const Race races[] = {
      {"the snapshot's name in Export goes", 2, "fstat", [](const Archive& a) { fs::remove(a.exportFolder / Notes); }, 0,
       completeOut(), ""},
      {"a member's file appears at the name", 3, "open",
       [&](const Archive& a) { program::writeFile(a.exportFolder / Notes, members); }, 13, outBeforeNotes(),
       expected::failureReport(13, "0604", "Export/Notizen.csv", OtherUsersFile)},
  };
  auto prepare = [&](const Archive& archive) {
    program::writeFile(archive.parent / "snapshot", snapshot);
    fs::create_hard_link(archive.parent / "snapshot", archive.exportFolder / Notes);
    fs::permissions(archive.exportFolder, fs::perms::others_write, fs::perm_options::add);
  };
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    long holdAt = -1;
    {
      Archive counting;
      prepare(counting);
      const fs::path log = counting.parent / "calls.log";
      ASSERT_EQ(program::run(counting.folder, fault_library::preloaded(exporting({"--overwrite"}), {"FAULT_LOG=" + log.string()})).status, 0);
      int opens = 0;
      int handle = -1;
      for (const auto& call : fault_log::readLog(log)) {
        if (call.name == "open" && call.file == "Export/Notizen.csv" && call.handle >= 0 && ++opens == race.open) {
          handle = call.handle;
          if (std::string(race.call) == "open") holdAt = call.number;
        }
        if (holdAt < 0 && handle >= 0 && call.name == race.call && call.handle == handle) holdAt = call.number;
        if (holdAt > 0) break;
      }
    }
    ASSERT_GT(holdAt, 0);
    Archive archive;
    prepare(archive);
    fault_library::Held child;
    ASSERT_TRUE(fault_library::startHeld(archive.folder, exporting({"--overwrite"}), holdAt, archive.parent / "held", child));
    race.act(archive);
    const program::Outcome outcome = fault_library::letGo(child);
    EXPECT_EQ(outcome.status, race.status);
    EXPECT_EQ(outcome.out, race.out);
    EXPECT_EQ(outcome.err, race.err);
    EXPECT_TRUE(program::readFile(archive.parent / "snapshot") == snapshot) << "the snapshot was written over";
    if (race.status != 0) {
      EXPECT_EQ(program::readFile(archive.exportFolder / Notes), members);
    }
  }
}

// A member of a shared archive folder swaps Export for a link to a folder of the user's own while
// the export is about to create a file in it: the file goes into the folder that was judged,
// never through the link, and the user's own file of that name elsewhere stays as it was.
TEST(SharedExportFolder, ExportSwappedForALinkLeadsNoFileElsewhere) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  const Bytes own(120, 'O');
  auto prepare = [&](const Archive& archive) {
    fs::permissions(archive.folder, fs::perms::others_write, fs::perm_options::add);
    fs::create_directory(archive.parent / "private");
    program::writeFile(archive.parent / "private" / Notes, own);
  };
  long holdAt = -1;
  {
    Archive counting;
    prepare(counting);
    const fs::path log = counting.parent / "calls.log";
    ASSERT_EQ(program::run(counting.folder, fault_library::preloaded(exporting({"--overwrite"}), {"FAULT_LOG=" + log.string()})).status, 0);
    for (const auto& call : fault_log::readLog(log))
      if (holdAt < 0 && call.name == "open" && call.file == "Export/Notizen.csv") holdAt = call.number;
  }
  ASSERT_GT(holdAt, 0);
  Archive archive;
  prepare(archive);
  fault_library::Held child;
  ASSERT_TRUE(fault_library::startHeld(archive.folder, exporting({"--overwrite"}), holdAt, archive.parent / "held", child));
  fs::rename(archive.exportFolder, archive.folder / "Export.moved");
  fs::create_directory_symlink(archive.parent / "private", archive.exportFolder);
  const program::Outcome outcome = fault_library::letGo(child);
  // The next look at the folder finds it changed: the export ends there.
  EXPECT_EQ(outcome.status, 105) << outcome.out;
  EXPECT_EQ(outcome.err.rfind("Runtime error 105 at 0001:0603.\n  Export: ", 0), 0u) << outcome.err;
  EXPECT_TRUE(program::readFile(archive.parent / "private" / Notes) == own) << "the user's own file was written over";
  std::vector<std::string> inPrivate;
  for (const auto& entry : fs::directory_iterator(archive.parent / "private")) inPrivate.push_back(entry.path().filename());
  EXPECT_EQ(inPrivate, std::vector<std::string>{Notes});
  EXPECT_TRUE(fs::exists(archive.folder / "Export.moved" / Notes));
}

// Export swapped while the export runs, at any moment of the swap (the folder moved away and no
// link there yet, or the link in place), ends with 105: while a file is created, and while the
// folder's name is flushed at the end.
TEST(SharedExportFolder, ExportSwappedAtAnyMomentEndsWith105) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  struct Swap {
    const char* what;
    // The open held: the first of this name, or the last.
    const char* openedName;
    bool last;
    bool linkLaid;
    const char* place;
  };
  const Swap swaps[] = {
      {"moved away while the notes are created", "Export/Notizen.csv", false, false, "0603"},
      {"moved away while the folder is flushed", "Export", true, false, "0607"},
      {"swapped for a link while the folder is flushed", "Export", true, true, "0607"},
  };
  for (const Swap& swap : swaps) {
    SCOPED_TRACE(swap.what);
    long holdAt = -1;
    {
      Archive counting;
      const fs::path log = counting.parent / "calls.log";
      ASSERT_EQ(program::run(counting.folder, fault_library::preloaded(exporting({"--overwrite"}), {"FAULT_LOG=" + log.string()})).status, 0);
      for (const auto& call : fault_log::readLog(log))
        if (call.name == "open" && call.file == swap.openedName && (swap.last || holdAt < 0)) holdAt = call.number;
    }
    ASSERT_GT(holdAt, 0);
    Archive archive;
    fs::create_directory(archive.parent / "private");
    fault_library::Held child;
    ASSERT_TRUE(fault_library::startHeld(archive.folder, exporting({"--overwrite"}), holdAt, archive.parent / "held", child));
    fs::rename(archive.exportFolder, archive.folder / "Export.moved");
    if (swap.linkLaid) fs::create_directory_symlink(archive.parent / "private", archive.exportFolder);
    const program::Outcome outcome = fault_library::letGo(child);
    EXPECT_EQ(outcome.status, 105) << outcome.out;
    EXPECT_EQ(outcome.err.rfind("Runtime error 105 at 0001:" + std::string(swap.place) + ".\n  Export: ", 0), 0u) << outcome.err;
    EXPECT_TRUE(fs::is_empty(archive.parent / "private"));
  }
}

// The group of the Export folder makes it shared where another user is known in it, and not
// where it is the user's own private group; a folder of another user is refused.
TEST(SharedExportFolder, ItsGroupAndOwnerAmongRealUsers) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  local_users::Users users;
  const gid_t team = users.addGroup("team");
  const gid_t own = users.addGroup("own");
  const uid_t victim = users.addUser("victim", own, {team});
  const uid_t member = users.addUser("member", team);
  struct Folder {
    const char* what;
    uid_t owner;
    gid_t group;
    int status;
    std::string out;
    std::string err;
  };
  const Folder folders[] = {
      {"her own group's Export that no one else is in", victim, own, 0, completeOut(), ""},
      {"an Export of the team's group", victim, team, 102, outBeforeNotes(),
       expected::failureReport(102, "0604", "Export/Notizen.csv", expected::SymbolicLink)},
      {"a member's Export open to the team", member, team, 13, "",
       expected::failureReport(13, "0603", "Export", expected::NoAccess)},
  };
  for (const Folder& folder : folders) {
    SCOPED_TRACE(folder.what);
    Archive archive;
    fs::create_symlink("/dev/null", archive.exportFolder / Notes);
    for (const auto& entry : fs::directory_iterator(archive.folder))
      ASSERT_EQ(lchown(entry.path().c_str(), victim, own), 0);
    ASSERT_EQ(lchown((archive.exportFolder / Notes).c_str(), folder.owner, folder.group), 0);
    ASSERT_EQ(chown(archive.folder.c_str(), victim, own), 0);
    ASSERT_EQ(chmod(archive.folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(archive.exportFolder.c_str(), folder.owner, folder.group), 0);
    ASSERT_EQ(chmod(archive.exportFolder.c_str(), 0770), 0);
    program::Options options = exporting();
    options.asUser = victim;
    const program::Outcome outcome = program::run(archive.folder, options);
    EXPECT_EQ(outcome.status, folder.status);
    EXPECT_EQ(outcome.out, folder.out);
    EXPECT_EQ(outcome.err, folder.err);
    EXPECT_TRUE(fs::is_symlink(archive.exportFolder / Notes));
  }
}

}  // namespace

// A name whose file must be replaced (it has another name) in an Export folder the user may not
// write is refused before anything is opened for writing, as no access, and both names keep
// what they hold.
TEST(SharedExportFolder, AFileToReplaceInAReadOnlyExportFolderIsNoAccess) {
  Archive archive;
  ASSERT_EQ(program::run(archive.folder, exporting()).status, 0);
  const fs::path notes = archive.exportFolder / Notes;
  const Bytes whole = program::readFile(notes);
  fs::create_hard_link(notes, archive.parent / "kept.csv");
  program::Options options = exporting();
  // Root may write any folder: the run is then an ordinary user's, in a folder of hers.
  options.unprivileged = true;
  if (geteuid() == 0) {
    for (const auto& entry : fs::recursive_directory_iterator(archive.folder))
      ASSERT_EQ(lchown(entry.path().c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
  }
  fs::permissions(archive.exportFolder, fs::perms(0555));
  const program::Outcome outcome = program::run(archive.folder, options);
  fs::permissions(archive.exportFolder, fs::perms(0755));
  EXPECT_EQ(outcome.status, 13);
  EXPECT_EQ(outcome.out, outBeforeNotes());
  EXPECT_EQ(outcome.err, expected::failureReport(13, "0604", "Export/Notizen.csv", expected::NoAccess));
  EXPECT_EQ(program::readFile(notes), whole);
  EXPECT_EQ(program::readFile(archive.parent / "kept.csv"), whole);
}
