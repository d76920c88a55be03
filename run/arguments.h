// The command line, read in this one place. With exactly one argument, "--help" asks for the
// usage text and "--version" for the version line; neither touches any file. Any other command
// line, none included, asks for the conversion in the current directory: its arguments are
// ignored.
#pragma once

namespace velt {

enum class Action { Convert, ShowHelp, ShowVersion };

struct Arguments {
  Action action = Action::Convert;
};

Arguments readArguments(int argc, const char* const argv[]);

// The usage text and the version line ("veltconv 1.0.0"), as console lines on standard output.
void showHelp();
void showVersion();

}  // namespace velt
