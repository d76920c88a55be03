// What the export keeps: an export file that holds other data, moved with --overwrite into a
// Sicherung- folder inside Export, and the new files it reads, which a folder that was never
// converted lacks.
#pragma once

#include <cstddef>

#include "files/record_file.h"
#include "os/kept_files.h"
#include "os/os.h"

namespace velt {

// Moves the export file at path (which holds other data) into the Sicherung- folder inside the
// folder `exportFolder`, made at the first such file (folder.value -1 until then), with a line
// that says so, before its fresh file is made. A name the create refuses (a link, a new file, the
// console's file) is not moved: the create fails as it would. A move that fails ends the run.
void moveExportFileAside(const char* path, os::File like, const char* exportFolder, os::KeepFolder& folder);

// Opens a new file that the export reads; where it is missing the folder was never converted,
// and a person who reads the report is told to convert it first.
void openExportSource(RecordFile& source, const char* name, std::size_t recordSize);

}  // namespace velt
