/*
 * Copies a whole file by streaming it in 64 KiB blocks into a sibling ".partial" file and then
 * renaming that file over the target. The source must be a regular file. A target with the
 * source's device and inode counts as already copied. On any failure the partial file is unlinked.
 */
#include "store/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/files.h"

namespace snaphound {

bool is_same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

bool copy_stream(std::FILE* in, std::FILE* out) {
    char block[65536];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
        if (std::fwrite(block, 1, n, out) != n)
            return false;
    }
    // Reaching end of file ends the loop normally, so only a read error, as opposed to a short
    // final block, makes the copy fail.
    return !std::ferror(in);
}

bool is_regular_file(std::FILE* file) {
    struct stat st {};
    return ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool copy_file_replacing(const std::string& from, const std::string& to) {
    if (is_same_file(from, to))
        return true;
    FileHandle in = open_file(from, "rb");
    if (!in || !is_regular_file(in.get()))
        return false;

    const std::string partial = to + ".partial";
    FileHandle out = open_file(partial, "wb");
    if (!out)
        return false;
    const bool copied = copy_stream(in.get(), out.get());
    // The output is closed before the rename so its buffered bytes reach the file, and a failed
    // close counts as a failed copy.
    const bool closed = std::fclose(out.release()) == 0;
    if (!copied || !closed || std::rename(partial.c_str(), to.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace snaphound
