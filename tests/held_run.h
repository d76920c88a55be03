// The program held at an exact moment of its report: its standard output is a one-page pipe,
// filled beforehand so that the write of one chosen line is the first that must wait. While it
// waits there a test can act on it (a signal, a second run); then everything is let through.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "program.h"

namespace held_run {

struct Held {
  program::Child child;
  int reader = -1;
  std::size_t fillerSize = 0;
};

// Starts the program and returns once it waits in the write of the line that follows the first
// "bytesBefore" bytes of its output.
Held holdAt(const std::filesystem::path& directory, std::size_t bytesBefore, program::Options options = {});

struct Released {
  std::string out;  // what the program wrote, from its first line on
  program::Outcome outcome;
};

// Lets everything through: reads the pipe to its end, then waits for the program's end.
Released release(Held& held);

// Waits for the program's end first, then reads what it wrote: for signals that must end the
// run before the held line gets through.
Released releaseAfterEnd(Held& held);

// Everything a handle delivers up to its end.
std::string readAll(int handle);

}  // namespace held_run
