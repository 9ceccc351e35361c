/*
 * Checks PosixLauncher from the outside. start_detached must return false for programs that cannot
 * run. For programs that can, it must leave no child of this process and pass their arguments
 * unchanged, with standard input on /dev/null and a session of their own. program_exists must
 * accept only executable files named by path or found on PATH. Every test runs inside a
 * TempDirTest, so relative names such as ./report.sh refer to a fresh directory.
 */
#include "platform/posix_launcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/test_support.h"

namespace snaphound {
namespace {

using testing::read_file;
using testing::TempDirTest;
using testing::write_file;

class PosixLauncherTest : public TempDirTest {
protected:
    // A started program runs on its own; this waits (with a generous
    // deadline) for the file it writes last.
    static bool wait_for_file(const std::string& path) {
        // Twenty seconds is far above what a short script needs, and polling every 10 ms returns
        // soon after the file appears; false comes only once the deadline has passed with the file
        // still absent.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!file_exists(path)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // waitpid(-1, WNOHANG) returns -1 with ECHILD only when this process has no children at all. A
    // running child makes it return 0 and a zombie makes it return that child's pid, so either one
    // makes this false.
    static bool no_child_left() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }
    // The 0755 mode gives the file its execute bits; files made with write_file alone, like
    // ./plain.txt, are the non-executable cases.
    static void write_executable(const std::string& path, const std::string& text) {
        write_file(path, text);
        ::chmod(path.c_str(), 0755);
    }

    PosixLauncher launcher;
};

TEST_F(PosixLauncherTest, StartsAProgramWithoutLeavingAChildBehind) {
    EXPECT_TRUE(launcher.start_detached("/bin/true", {}));
    // A name without a slash is looked up on PATH; the extra argument is handed to true, which
    // ignores it.
    EXPECT_TRUE(launcher.start_detached("true", {"ignored"})) << "found on PATH";
    EXPECT_TRUE(no_child_left()) << "the program is not this process's child, so no zombie";
}

TEST_F(PosixLauncherTest, ProgramsThatCannotRunAreReported) {
    write_file("plain.txt", "not a program\n");
    write_executable("garbage.exe", std::string("\x7f"
                                                "ELF garbage",
                                                12));
    // A missing path, a name found nowhere on PATH, the empty string, a file without execute bits,
    // a directory and an executable file the system will not load: each must make start_detached
    // return false.
    const char* cases[] = {
        "/nonexistent/program", "snaphound-no-such-program", "", "./plain.txt", "/bin",
        "./garbage.exe",  // executable bit, but the system refuses to load it
    };
    for (const char* program : cases) EXPECT_FALSE(launcher.start_detached(program, {})) << program;
    // Failed starts must not leave a child or zombie behind either.
    EXPECT_TRUE(no_child_left());
}

TEST_F(PosixLauncherTest, ProgramRunsDetachedInTheWorkingDirectoryWithItsArguments) {
    // The script reports its arguments, its standard input, its parent and
    // its session; the file appears whole once everything is written.
    write_executable("report.sh",
                     "#!/bin/sh\n"
                     "{ printf '%s|%s\\n' \"$1\" \"$2\"; readlink /proc/$$/fd/0;"
                     " cut -d' ' -f4,6 /proc/$$/stat; } > report.tmp\n"
                     "mv report.tmp report.out\n");
    // The first argument holds a space and the second holds a printf directive and a semicolon, so
    // any splitting or reformatting on the way would show in the first report line.
    ASSERT_TRUE(launcher.start_detached("./report.sh", {"a b", "%s;x"}));
    ASSERT_TRUE(wait_for_file("report.out"));

    std::istringstream report(read_file("report.out"));
    std::string arguments, input;
    long parent = 0, session = 0;
    std::getline(report, arguments);
    std::getline(report, input);
    // Fields 4 and 6 of /proc/<pid>/stat are the parent pid and the session id; they follow the
    // two text lines and are read as numbers.
    report >> parent >> session;
    EXPECT_EQ(arguments, "a b|%s;x") << "arguments arrive unchanged, one word each";
    EXPECT_EQ(input, "/dev/null");
    EXPECT_NE(parent, static_cast<long>(::getpid())) << "not this process's child";
    EXPECT_NE(session, static_cast<long>(::getsid(0))) << "a session of its own";
}

TEST_F(PosixLauncherTest, ProgramExists) {
    write_file("plain.txt", "x");
    write_executable("tool", "#!/bin/sh\n");
    // sh has no slash, so it can only be found through PATH, while /bin/sh and ./tool are checked
    // as the paths given.
    EXPECT_TRUE(launcher.program_exists("sh"));
    EXPECT_TRUE(launcher.program_exists("/bin/sh"));
    EXPECT_TRUE(launcher.program_exists("./tool"));
    EXPECT_FALSE(launcher.program_exists("/bin")) << "a directory";
    EXPECT_FALSE(launcher.program_exists("./plain.txt")) << "not executable";
    EXPECT_FALSE(launcher.program_exists("snaphound-no-such-program"));
    EXPECT_FALSE(launcher.program_exists(""));
}

}  // namespace
}  // namespace snaphound
