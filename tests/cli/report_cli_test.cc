// snaphound-cli report and find on a hand-made project in a temporary
// directory: the files written, what is printed, and what "shound.ini" keeps.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/cli_process.h"
#include "reports/report_fixture.h"
#include "store/project_file.h"
#include "support/files.h"

namespace snaphound::testing {
namespace {

// Runs the built CLI through the shell with -C pointing at dir. stderr goes to a file in dir,
// which is read into run.err and then removed so it does not show up in later file checks.
CliRun run_cli(const std::string& dir, const std::string& args) {
    const std::string err_path = dir + "/cli-stderr.txt";
    CliRun run = run_shell(quoted_cli() + " -C '" + dir + "' " + args + " 2>'" + err_path + "'");
    run.err = read_file(err_path);
    std::remove(err_path.c_str());
    return run;
}

std::string working_directory() {
    char buffer[4096];
    // Returns an empty string if getcwd fails.
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

class ReportCli : public TempDirTest {
protected:
    // Builds golden.hnt from a project header, the fixture link lines and the extra body.
    // shound.ini points at it with modrep=1.
    void SetUp() override {
        TempDirTest::SetUp();
        ProjectSettings settings;
        settings.directory = "pics/";
        std::string text = format_project_header(settings);
        for (const FixtureLine& l : golden_lines()) text += link_line_text(l);
        write_file("golden.hnt", text + golden_extra_body());
        write_file("shound.ini", "project=golden.hnt\nmodrep=1\n");
        // cwd is taken after the files were written by relative path, so it names the directory
        // that holds them.
        cwd = working_directory();
    }
    std::string cwd;
};

TEST_F(ReportCli, ReportRebuildsEveryReportAndSavesTheSettings) {
    const CliRun run = run_cli(cwd, "report");
    ASSERT_EQ(run.status, 0) << run.err;
    // report prints only the absolute path of the index page.
    EXPECT_EQ(run.out, cwd + "/shound.htm\n");
    for (const char* name : {"pic.htm", "verified.htm", "movie.htm", "download.htm", "links.htm",
                             "pending.htm", "bad.htm", "other.htm", "shound.htm"})
        EXPECT_EQ(read_file(name), read_file(golden_path(name))) << name;
    const std::string ini = read_file("shound.ini");
    // Rebuilding the reports clears modrep from 1 to 0.
    EXPECT_NE(ini.find("\nmodrep=0\n"), std::string::npos) << ini;
}

TEST_F(ReportCli, SnippetNumbersGoOnFromOneRunToTheNext) {
    // The template prints each snippet's running number in place of $COUNT, and next=99 seeds the
    // counter.
    write_file("shound.idx", "%%*00\n[n=$COUNT]\n|\n");
    write_file("shound.ini", "project=golden.hnt\nnext=99\n");
    // Snippet 0 goes into eight report heads and the index page: 99, then 1-8.
    ASSERT_EQ(run_cli(cwd, "report").status, 0);
    EXPECT_NE(read_file("pic.htm").find("ALINK=\"#000000\">[n=99]\n\n<font"), std::string::npos);
    EXPECT_NE(read_file("shound.htm").find("<ul>\n[n=8]\n\n<font"), std::string::npos);
    // The number after the last one used, 8, is saved as next=9.
    EXPECT_NE(read_file("shound.ini").find("\nnext=9\n"), std::string::npos);

    ASSERT_EQ(run_cli(cwd, "report").status, 0);
    // The second run picks up 9 from the settings.
    EXPECT_NE(read_file("pic.htm").find("[n=9]"), std::string::npos);
}

TEST_F(ReportCli, FindWritesTheFindReportAndRemembersTheKeywords) {
    // The pre-existing reports hold "old", to show that find rewrites only find.htm.
    for (const char* name : {"pic.htm", "shound.htm"}) write_file(name, "old");
    // Unquoted words are one list, as typed.
    const CliRun run = run_cli(cwd, "find sunset, beach");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, cwd + "/find.htm\n");
    EXPECT_EQ(read_file("find.htm"), read_file(golden_path("find.htm")));
    EXPECT_EQ(read_file("pic.htm"), "old");
    EXPECT_EQ(read_file("shound.htm"), "old");
    const std::string ini = read_file("shound.ini");
    EXPECT_NE(ini.find("\nlastfind=sunset, beach\n"), std::string::npos) << ini;
    // find leaves modrep as it was.
    EXPECT_NE(ini.find("\nmodrep=1\n"), std::string::npos) << ini;
}

TEST_F(ReportCli, FindWithoutMatchesFailsAndStillRemembersTheKeywords) {
    // "home" matches only a page, which the find report never lists.
    const CliRun run = run_cli(cwd, "find 'zebra,home'");
    // No matches gives exit status 1, nothing on stdout and the message on stderr.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "No keyword matches found\n");
    EXPECT_NE(read_file("shound.ini").find("\nlastfind=zebra,home\n"), std::string::npos);

    const std::string long_list(200, 'k');
    // A keyword list of 200 characters is saved cut to 127.
    EXPECT_EQ(run_cli(cwd, "find " + long_list).status, 1);
    EXPECT_NE(read_file("shound.ini").find("\nlastfind=" + std::string(127, 'k') + "\n"),
              std::string::npos);
}

TEST_F(ReportCli, AMissingProjectIsNotCreated) {
    write_file("shound.ini", "project=absent.hnt\n");
    for (const char* command : {"report", "find beach"}) {
        const CliRun run = run_cli(cwd, command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, "Unable to open file 'absent.hnt'\n") << command;
    }
    // Neither command creates the project or any report when the project file is missing.
    EXPECT_FALSE(file_exists("absent.hnt"));
    EXPECT_FALSE(file_exists("shound.htm"));
    // Usage mistakes exit with 2: find with no keywords, and report with an extra argument.
    EXPECT_EQ(run_cli(cwd, "find").status, 2);
    EXPECT_EQ(run_cli(cwd, "report extra").status, 2);
}

TEST_F(ReportCli, OpenShowsTheReportInTheConfiguredBrowser) {
    // A stand-in browser that records what it was asked to open.
    write_file("browser.sh",
               "#!/bin/sh\nprintf '%s\\n' \"$@\" > opened.tmp && mv opened.tmp opened.txt\n");
    // The script writes opened.tmp and then renames it, so the poll below never reads a
    // half-written opened.txt. chmod makes the script executable so it can run.
    ASSERT_EQ(::chmod("browser.sh", 0755), 0);
    // The browser is given as the absolute path of the script.
    write_file("shound.ini", "project=golden.hnt\nbrowser=" + cwd + "/browser.sh\n");

    const CliRun run = run_cli(cwd, "report --open");
    ASSERT_EQ(run.status, 0) << run.err;
    // With --open, the report path is not printed on stdout.
    EXPECT_EQ(run.out, "");
    // The browser runs detached: wait (bounded) for its record to appear.
    for (int i = 0; i < 200 && !file_exists("opened.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The poll gives up after 200 waits of 50 ms, about 10 seconds.
    ASSERT_TRUE(file_exists("opened.txt"));
    EXPECT_EQ(read_file("opened.txt"), cwd + "/shound.htm\n");
}

}  // namespace
}  // namespace snaphound::testing
