// The failure report box: one line on standard error; when a person sits at a terminal (standard
// input and standard error both terminals) it waits for Enter, the box's OK, before returning.
#pragma once

namespace velt {

void showStopBox(const char* text);

}  // namespace velt
