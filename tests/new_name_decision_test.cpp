// The one decision on a new name, from the facts each platform gathers: the order of its rules
// (missing, link, directory, not a disk file, regular: cut or replace) and the refusals the host
// reported, one row per combination that tells two rules apart.
#include <gtest/gtest.h>

#include "os/new_name_decision.h"

namespace velt::os {
namespace {

using Action = NewNameAction;

constexpr FileIdentity RegularFile{1, 2, true, false};
constexpr FileIdentity Fifo{1, 3, false, false};
constexpr FileIdentity NullDevice{5, 6, false, true};

constexpr Error NoAccess{AccessDenied, 0};
constexpr Error ReadOnlyDisk{WriteProtected, 0};
constexpr Error StickyFolder{AccessDenied, 0, Detail::OtherUsersFile};

struct Row {
  const char* what;
  NewNameFacts facts;
  Action action;
  Error refusal = {};
};

const Row Rows[] = {
    {"missing", {}, Action::Create},
    {"missing in a folder that takes no file", {.createRefused = ReadOnlyDisk}, Action::Refuse, ReadOnlyDisk},
    // A link is written through to a device that reaches nobody, and to nothing else.
    {"link to a file", {.exists = true, .link = true, .identity = RegularFile}, Action::Refuse, {SymbolicLink, 0}},
    {"link that leads nowhere", {.exists = true, .link = true}, Action::Refuse, {SymbolicLink, 0}},
    {"link to the null device", {.exists = true, .link = true, .identity = NullDevice, .harmlessDevice = true}, Action::WriteAsItIs},
    {"link to the null device, its open to tell",
     {.exists = true, .link = true, .identity = NullDevice, .harmlessDevice = true, .writeRefused = NoAccess},
     Action::WriteAsItIs},
    {"link to the null device in a shared folder",
     {.exists = true, .link = true, .identity = NullDevice, .harmlessDevice = true, .shared = true},
     Action::Refuse, {SymbolicLink, 0}},
    {"link to a directory", {.exists = true, .link = true, .directory = true}, Action::Refuse, {SymbolicLink, 0}},
    {"directory", {.exists = true, .directory = true, .writeRefused = NoAccess}, Action::Refuse, {IsADirectory, 0}},
    {"directory in a shared folder", {.exists = true, .directory = true, .shared = true}, Action::Refuse, {IsADirectory, 0}},
    {"terminal", {.exists = true, .identity = {5, 7, false, true}, .otherDevice = true, .writeRefused = NoAccess},
     Action::Refuse, {SameFile, 0, Detail::NotRegularFile}},
    {"null device", {.exists = true, .identity = NullDevice, .harmlessDevice = true}, Action::WriteAsItIs},
    {"null device that may not be written",
     {.exists = true, .identity = NullDevice, .harmlessDevice = true, .writeRefused = NoAccess}, Action::Refuse, NoAccess},
    {"FIFO", {.exists = true, .identity = Fifo, .otherOwner = true, .createRefused = NoAccess}, Action::WriteAsItIs},
    {"FIFO in a shared folder", {.exists = true, .identity = Fifo, .shared = true, .writeRefused = NoAccess},
     Action::Refuse, {SameFile, 0, Detail::NotRegularFile}},
    // A regular file nobody else reaches is cut, whatever the folder would allow.
    {"own private file", {.exists = true, .identity = RegularFile, .createRefused = NoAccess}, Action::CutInPlace},
    {"file with another name", {.exists = true, .identity = RegularFile, .otherNames = true}, Action::Replace},
    {"private file of another owner", {.exists = true, .identity = RegularFile, .otherOwner = true}, Action::Replace},
    {"file with wider read access", {.exists = true, .identity = RegularFile, .widerReadAccess = true}, Action::Replace},
    {"own private file in a shared folder", {.exists = true, .identity = RegularFile, .shared = true}, Action::Replace},
    {"file of another owner under a sticky bit",
     {.exists = true, .identity = RegularFile, .otherOwner = true, .createRefused = StickyFolder}, Action::Refuse, StickyFolder},
    // What the file itself refuses comes before what the folder would.
    {"file that may not be written",
     {.exists = true, .identity = RegularFile, .otherNames = true, .writeRefused = ReadOnlyDisk, .createRefused = NoAccess},
     Action::Refuse, ReadOnlyDisk},
    {"own file that may not be written", {.exists = true, .identity = RegularFile, .writeRefused = NoAccess}, Action::Refuse,
     NoAccess},
};

TEST(NewNameDecision, FollowsOneOrderOfRulesOverTheFacts) {
  for (const Row& row : Rows) {
    SCOPED_TRACE(row.what);
    const NewNamePlan plan = decideNewName(row.facts);
    EXPECT_EQ(plan.action, row.action);
    EXPECT_EQ(plan.refusal.number, row.refusal.number);
    EXPECT_EQ(plan.refusal.detail, row.refusal.detail);
    // What is written is the file the facts were gathered of, to be found again at the open.
    if (row.action != Action::Refuse && row.action != Action::Create) {
      EXPECT_TRUE(sameFile(plan.seen, row.facts.identity));
      EXPECT_EQ(plan.seen.onDisk, row.facts.identity.onDisk);
    }
  }
}

}  // namespace
}  // namespace velt::os
