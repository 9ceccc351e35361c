#pragma once
// Whole-file copies for the project operations that duplicate a project or
// its library.

#include <string>

namespace snaphound {

// True when both paths name one existing file (the same device and inode),
// whatever the spelling of the paths.
bool is_same_file(const std::string& a, const std::string& b);

// Copies `from` byte for byte to `to`, replacing any file there. The copy is
// written beside `to` under a temporary name and renamed over it only when
// complete, so `to` is at every moment either its old self or the whole copy.
// Copying a file onto itself leaves it untouched. False when `from` cannot be
// read or the copy cannot be written; `to` is then unchanged.
bool copy_file_replacing(const std::string& from, const std::string& to);

}  // namespace snaphound
