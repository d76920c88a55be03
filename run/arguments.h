// The command line, read in this one place. With exactly one argument, "--help" asks for the
// usage text and "--version" for the version line; neither touches any file. Any other single
// argument names the archive folder to convert in. No arguments, or two and more, ask for the
// conversion in the current directory: the arguments are ignored.
//
// "--check" or "--verify" anywhere before a "--" asks for that mode instead of the conversion,
// in the one folder that another argument names, or in the current directory; both together
// are refused.
#pragma once

namespace velt {

enum class Action { Convert, ShowHelp, ShowVersion, Check, Verify, RefuseModes };

struct Arguments {
  Action action = Action::Convert;
  // The archive folder, for Convert; nullptr for the current directory.
  const char* directory = nullptr;
};

Arguments readArguments(int argc, const char* const argv[]);

// The usage text and the version line ("veltconv 1.0.0"), as console lines on standard output.
void showHelp();
void showVersion();
// The failure report for "--check" together with "--verify": 22, the wrong one named.
[[noreturn]] void refuseModes();

}  // namespace velt
