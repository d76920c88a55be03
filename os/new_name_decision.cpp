// The order of the rules for a new name, in one place for every platform.
#include "os/new_name_decision.h"

namespace velt::os {

namespace {

NewNamePlan refusal(Error error) {
  NewNamePlan plan;
  plan.action = NewNameAction::Refuse;
  plan.refusal = error;
  return plan;
}

NewNamePlan planned(NewNameAction action, const FileIdentity& seen) {
  NewNamePlan plan;
  plan.action = action;
  plan.seen = seen;
  return plan;
}

}  // namespace

NewNamePlan decideNewName(const NewNameFacts& facts) {
  if (!facts.exists) return facts.createRefused ? refusal(facts.createRefused) : NewNamePlan{};
  if (facts.link) {
    // A link is written through only to a device that reaches nobody, and in a shared folder
    // never, so that no member can fake a finished conversion; every other target may belong to
    // someone else or lie outside the folder.
    if (facts.shared || !facts.harmlessDevice) return refusal({SymbolicLink, 0});
    return planned(NewNameAction::WriteAsItIs, facts.identity);
  }
  if (facts.directory) return refusal({IsADirectory, 0});
  // A device may be someone else's terminal; in a shared folder nothing but a regular file is
  // written.
  if (facts.otherDevice || (facts.shared && !facts.identity.onDisk)) return refusal({SameFile, 0, Detail::NotRegularFile});
  if (facts.writeRefused) return refusal(facts.writeRefused);
  // A FIFO or a device has no content to cut.
  if (!facts.identity.onDisk) return planned(NewNameAction::WriteAsItIs, facts.identity);
  // A file that nobody else reaches, in a folder no one else may write (where no other name of it
  // can go away between the look and the cut), is emptied where it is. Any other gets a fresh
  // file under the name, and the others keep the old content.
  if (!facts.shared && !facts.otherNames && !facts.otherOwner && !facts.widerReadAccess)
    return planned(NewNameAction::CutInPlace, facts.identity);
  if (facts.createRefused) return refusal(facts.createRefused);
  return planned(NewNameAction::Replace, facts.identity);
}

}  // namespace velt::os
