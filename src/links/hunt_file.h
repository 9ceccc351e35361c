#pragma once
// The project file as link store: header, then one fixed-width link line per
// link. Opened for reading and writing while a project is loaded.

#include <cstdint>
#include <string>

#include "support/files.h"

namespace snaphound {

struct HuntFile {
    FileHandle file;               // none when closed
    std::int64_t scan_position = 0;  // ScanPosition: next line the scheduler reads
    bool is_open() const { return file != nullptr; }
};

}  // namespace snaphound
