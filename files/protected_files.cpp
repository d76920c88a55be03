#include "files/protected_files.h"

#include <cstring>
#include <initializer_list>

#include "os/numbers.h"

namespace velt {

namespace {

char oldNames[MaxOldFiles][MaxNameLength + 1];
std::size_t oldCount = 0;

struct ProtectedFiles {
  // Room for many case variants of each name; variants beyond it are ones nobody makes.
  ProtectedFile files[8 * MaxOldFiles + 2];
  std::size_t count = 0;

  const ProtectedFile* find(const os::FileIdentity& identity) const {
    for (std::size_t i = 0; i < count; ++i)
      if (os::sameFile(files[i].identity, identity)) return &files[i];
    return nullptr;
  }
  bool named(const char* name) const {
    for (std::size_t i = 0; i < count; ++i)
      if (std::strcmp(files[i].name, name) == 0) return true;
    return false;
  }
  bool full() const { return count == sizeof files / sizeof files[0]; }
  void add(const os::FileIdentity& identity, const char* name) {
    if (full()) return;
    files[count].identity = identity;
    copyName(files[count].name, name);
    ++count;
  }
};

// Large: kept out of the stack.
ProtectedFiles known;

void addCaseVariant(const char* found, void* context) {
  auto& files = *static_cast<ProtectedFiles*>(context);
  // A variant that cannot be identified cannot be told apart from a new file either: it is
  // left to the lookup of the old file, which reports it.
  if (files.named(found)) return;
  os::FileIdentity identity;
  if (!os::identifyName(found, identity) && !files.find(identity)) files.add(identity, found);
}

}  // namespace

void protectFiles(const char* const* names, std::size_t count) {
  oldCount = count < MaxOldFiles ? count : MaxOldFiles;
  for (std::size_t i = 0; i < oldCount; ++i) copyName(oldNames[i], names[i]);
}

const char* firstOldFileName() { return oldCount > 0 ? oldNames[0] : ""; }

os::Error identifyProtectedFiles(bool withConsole) {
  known.count = 0;
  // The old files under their exact names first, so that a case variant that is the same file
  // is reported by the old file's own name; then every case variant, also where the lookup of
  // the old file itself finds the variants ambiguous.
  for (std::size_t i = 0; i < oldCount; ++i) {
    os::FileIdentity identity;
    // A name that cannot be looked at (a link into a folder this user may not enter, a link
    // loop) is no file this run could read or write by it: it fails at its own step.
    if (!os::identifyName(oldNames[i], identity)) known.add(identity, oldNames[i]);
  }
  const char* names[MaxOldFiles];
  for (std::size_t i = 0; i < oldCount; ++i) names[i] = oldNames[i];
  os::visitNamesIgnoringCase(names, oldCount, addCaseVariant, &known);
  if (!withConsole) return {};
  for (os::Stream stream : {os::Stream::Output, os::Stream::Error}) {
    os::FileIdentity identity;
    if (const os::Error error = os::identifyStream(stream, identity)) return error;
    // A stream without an identity (a pipe on some hosts) can be no new file's.
    if (!identity.characterDevice && (identity.volume != 0 || identity.index != 0)) known.add(identity, "");
  }
  return {};
}

const ProtectedFile* findProtectedFile(const os::FileIdentity& identity) { return known.find(identity); }

}  // namespace velt
