#pragma once
// The project file as link store: header, then one fixed-width link line per
// link. Opened for reading and writing while a project is loaded.

#include <cstdint>
#include <string>

#include "support/files.h"

namespace snaphound {

struct HuntFile {
    FileHandle file;                 // none when closed
    std::int64_t scan_position = 0;  // ScanPosition: next line the scheduler reads
    // Where the link lines begin (just past "BODY="), set by open_hunt_file.
    // Rewrites never touch anything before it.
    std::int64_t body_start = 0;
    // True once the file is known to end in LF, so that an append never joins
    // a cut-off last line. Cleared whenever the file is opened or a write fails.
    bool ends_with_line_end = false;
    bool is_open() const { return file != nullptr; }
};

}  // namespace snaphound
