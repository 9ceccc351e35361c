#include "support/line_reader.h"

namespace snaphound {

// Bytes are taken one at a time from the stream's own buffer, so the stream
// position is always exactly after the last byte returned and no seek back is
// ever needed. Single-threaded use lets us skip stdio's per-call locking.
bool read_line(std::FILE* file, std::string& line) {
    line.clear();
    if (file == nullptr)
        return false;

    char piece[LINE_PIECE_MAX];
    std::size_t length = 0;
    int c = getc_unlocked(file);
    if (c == EOF)
        return false;
    // A NUL where a line (or a piece of a long line) begins carries nothing:
    // C-text readers would see an empty line, so it is dropped.
    if (c == '\0')
        c = getc_unlocked(file);
    while (c != EOF) {
        piece[length++] = static_cast<char>(c);
        if (c == '\n' || length == LINE_PIECE_MAX)
            break;
        c = getc_unlocked(file);
    }
    line.assign(piece, length);
    return length > 0;
}

}  // namespace snaphound
