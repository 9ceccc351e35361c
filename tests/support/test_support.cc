/*
 * TempDirTest runs each test inside a fresh mkdtemp directory under the system temp path, then
 * returns to the old working directory and removes the temporary one. read_file and write_file
 * move whole files as raw bytes.
 */
#include "support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace snaphound::testing {

void TempDirTest::SetUp() {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
    // mkdtemp overwrites the XXXXXX in place, which is why pattern.data() is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "snaphound-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
}

void TempDirTest::TearDown() {
    // Leaving the directory before remove_all means it is not removed while in use. Any removal
    // error is swallowed through ec.
    if (!old_cwd_.empty()) (void)::chdir(old_cwd_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace snaphound::testing
