/*
 * Thin wrappers over stat and fopen: existence and size each take one stat call, and open_file
 * hands the FILE pointer to a FileHandle so that FileCloser closes it.
 */
#include "support/files.h"

#include <sys/stat.h>

namespace snaphound {

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::int64_t file_size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

FileHandle open_file(const std::string& path, const char* mode) {
    return FileHandle(std::fopen(path.c_str(), mode));
}

}  // namespace snaphound
