#pragma once
// The line reader every text-file reader of the system uses.

#include <cstdio>
#include <string>

namespace snaphound {

// Longest piece one call returns: a line longer than this comes back in
// several pieces, none of which ends in LF except the last.
inline constexpr std::size_t LINE_PIECE_MAX = 4095;

// Reads the next line from the stream's current position into `line`, the LF
// included when there is one; the stream is left just after that LF. A NUL
// byte at the very start of a line is dropped. Returns false at end of file
// (nothing read).
bool read_line(std::FILE* file, std::string& line);

}  // namespace snaphound
