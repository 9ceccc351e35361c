#pragma once
// File tests and small file operations.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace snaphound {

bool file_exists(const std::string& path);
// Size in bytes; -1 when the file cannot be examined.
std::int64_t file_size(const std::string& path);

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle open_file(const std::string& path, const char* mode);

}  // namespace snaphound
