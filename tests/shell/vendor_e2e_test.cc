// The vendor service through a real hunt: the built snaphound-cli asks a fake
// vendor (the fixture server on 127.0.0.1) for its messages, is told of a new
// upgrade index, fetches and saves it, and keeps the numbers in shound.ini.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/fixture_server_process.h"
#include "support/test_support.h"

extern char** environ;

namespace snaphound::testing {
namespace {

const std::string CLI = std::string(SNAPHOUND_BINARY_DIR) + "/src/cli/snaphound-cli";

// Runs the program to its end with its output in `output_path`; the exit
// status, or -1 when it could not run.
int run_to_end(std::vector<std::string> args, const std::string& output_path) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class VendorEndToEndTest : public TempDirTest {};

TEST_F(VendorEndToEndTest, HuntFetchesNewsAndTheAnnouncedIndex) {
    const std::string index = "%%*00\nHello from HQ $COUNT\n|\n";
    ASSERT_EQ(::mkdir("site", 0755), 0);
    ASSERT_EQ(::mkdir("site/cgi-bin", 0755), 0);
    ASSERT_EQ(::mkdir("work", 0755), 0);
    write_file("site/cgi-bin/news",
               "#NEWS=7,Snaphound news;\n"
               "#MESSAGEV=104,Not for this version;\n"
               "#UPGRADE=5\n");
    write_file("site/shound.idx", index);
    write_file("site/index.htm",
               "<html><head><title>Boats</title></head><body>boat</body></html>\n");

    FixtureServerProcess::Options options;
    options.root = dir() + "/site";
    FixtureServerProcess server(options);
    ASSERT_NE(server.port(), 0);
    write_file("work/shound.ini",
               "news=6\nupgrade=4\nupgradenew=4\n"
               "vendormsgaddr=" +
                   server.url("/cgi-bin/news") +
                   "\n"
                   "vendoridxaddr=" +
                   server.url("/shound.idx") + "\n");

    ASSERT_EQ(run_to_end({CLI, "-C", dir() + "/work", "hunt", "--url", server.url("/index.htm"),
                          "--query", "boat", "--timeout", "1000"},
                         dir() + "/output.txt"),
              0);

    const std::string output = read_file("output.txt");
    EXPECT_NE(output.find("Snaphound news"), std::string::npos) << output;
    EXPECT_EQ(output.find("Not for this version"), std::string::npos) << output;
    EXPECT_EQ(read_file("work/shound.idx"), index);
    const std::string settings = read_file("work/shound.ini");
    EXPECT_NE(settings.find("\nupgrade=5\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\nnews=7\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace snaphound::testing
