// Process set-up, done before the first line: standard input, output and error are opened on
// /dev/null if they are closed, so that no data file can take their numbers and receive console
// text; and the signals get the program's meaning:
//   SIGINT, SIGQUIT   the user's break, taking effect when the next console line is ended
//   SIGHUP, SIGTERM   the run ends at once with status 255
//   SIGPIPE           ignored: a console line never fails
//   SIGXFSZ           ignored: a write past the file-size limit fails with EFBIG instead
#pragma once

namespace velt {

void prepareProcess();

// True once the user's break has arrived.
bool breakPending();

}  // namespace velt
