#pragma once
// Shared pieces of the fuzz targets: a Ui that shows nothing, a private
// working directory for the readers that take their input from a file, and
// a way to hand the fuzzer's bytes to them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui.h"

namespace snaphound::fuzz {

class SilentUi : public Ui {
public:
    void message_box(const std::string&, const std::string&) override {}
    bool confirm(const std::string&, const std::string&) override { return true; }
    void hound_status(int, const std::string&) override {}
    void show_counters(const HuntCounters&, bool) override {}
};

// Removes the scratch directory and the files the readers left in it.
inline void remove_scratch_directory(const char* path) {
    if (DIR* dir = ::opendir(path)) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ::unlink((std::string(path) + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path);
}

// Moves the process into a fresh directory (once), in memory when /dev/shm is
// there, so that the readers' fixed file names never touch a real project.
// The directory goes when the fuzzer exits.
inline void enter_scratch_directory() {
    static char path[64] = {};
    if (path[0] != 0)
        return;
    struct stat shm = {};
    const bool in_memory = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode);
    std::snprintf(path, sizeof path, "%s/snaphound-fuzz-XXXXXX", in_memory ? "/dev/shm" : "/tmp");
    if (::mkdtemp(path) == nullptr || ::chdir(path) != 0) {
        std::perror("snaphound fuzz: scratch directory");
        std::abort();
    }
    std::atexit([] {
        if (::chdir("/") == 0)
            remove_scratch_directory(path);
    });
}

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Replaces `name` with exactly these bytes.
inline void write_input_file(const char* name, std::string_view bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr)
        std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
}

// Stops the fuzzer with a finding when a property the code promises fails.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

}  // namespace snaphound::fuzz
