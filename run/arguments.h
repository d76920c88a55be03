// The command line, read in this one place. With exactly one argument, "--help" asks for the
// usage text and "--version" for the version line; neither touches any file. Any other single
// argument names the archive folder to convert in. No arguments, or two and more, ask for the
// conversion in the current directory: the arguments are ignored.
#pragma once

namespace velt {

enum class Action { Convert, ShowHelp, ShowVersion };

struct Arguments {
  Action action = Action::Convert;
  // The archive folder, for Convert; nullptr for the current directory.
  const char* directory = nullptr;
};

Arguments readArguments(int argc, const char* const argv[]);

// The usage text and the version line ("veltconv 1.0.0"), as console lines on standard output.
void showHelp();
void showVersion();

}  // namespace velt
