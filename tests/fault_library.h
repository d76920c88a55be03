// Runs of the program through the fault library (tests/fault/fault_shim.c), preloaded by its
// path, which the test programs that include this know (FAULT_SHIM_PATH).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "program.h"

namespace fault_library {

// The options with the library preloaded and its settings (FAULT_...=value) added.
inline program::Options preloaded(program::Options options, const std::vector<std::string>& settings) {
  options.environment.insert(options.environment.end(), settings.begin(), settings.end());
  options.environment.push_back(std::string("LD_PRELOAD=") + FAULT_SHIM_PATH);
  // A sanitizer runtime would otherwise refuse to start behind the preloaded library.
  options.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return options;
}

// The program held by the library before its call number `at`, for a test to act in between:
// the library makes the marker file while it holds, and goes on once the marker is removed.
struct Held {
  program::Child child;
  std::filesystem::path marker;
};

// Starts the held run; true once it waits at the call (within about `waitMilliseconds`).
inline bool startHeld(const std::filesystem::path& directory, const program::Options& options, long at,
                      const std::filesystem::path& marker, Held& held, int waitMilliseconds = 5000) {
  held.marker = marker;
  held.child = program::start(directory, preloaded(options, {"FAULT_HOLD_AT=" + std::to_string(at), "FAULT_HOLD=" + marker.string()}));
  for (int i = 0; i < waitMilliseconds && !std::filesystem::exists(marker); ++i) usleep(1000);
  return std::filesystem::exists(marker);
}

// Lets the held run go on, and waits for its end.
inline program::Outcome letGo(Held& held) {
  std::filesystem::remove(held.marker);
  return program::finish(held.child);
}

}  // namespace fault_library
