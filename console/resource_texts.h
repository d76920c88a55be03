// The texts that the Windows version resource (os/windows/veltconv.rc.in) shows beside the
// program's own (console/texts.h): plain #define strings, as the resource compiler reads only
// those. UTF-8, as they read.
#pragma once

#define VELT_TEXT_COMPANY "Die Autoren von veltconv"
#define VELT_TEXT_DESCRIPTION "Umwandlung der Velt-Archivdaten für Version 5.1"
// Also the second line of --version.
#define VELT_TEXT_COPYRIGHT "Copyright 2026 the veltconv authors"
