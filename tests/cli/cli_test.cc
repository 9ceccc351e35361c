// Runs the built snaphound-cli on hand-made projects in a temporary directory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "links/link_line.h"
#include "links/link_record.h"
#include "store/project_file.h"
#include "support/files.h"
#include "support/test_support.h"

namespace snaphound::testing {
namespace {

// Standard output and standard error together in `out`.
CliRun run_cli(const std::string& args) {
    // The 2>&1 after the arguments sends standard error into the same pipe, so usage messages
    // reach `out`.
    return run_shell(quoted_cli() + " " + args + " 2>&1");
}

// A record with title "T" and no source page; the caller picks address, kind and status.
LinkRecord line(const std::string& url, std::uint32_t kind, std::uint32_t status) {
    LinkRecord r;
    r.title = "T";
    r.url = url;
    r.kind = kind;
    r.status = status;
    r.source = NO_SOURCE;
    return r;
}

void write_sample_project(const std::string& path) {
    // A header of default settings ahead of the link lines.
    std::string text = format_project_header(ProjectSettings{});
    for (const LinkRecord& r : {
             // Eight lines, one address twice; the counters expected in StatusPrintsTheCounters
             // and ResetAndClearChangeTheProject come from these kinds and statuses.
             line("http://127.0.0.1/a.html", KIND_PAGE | KIND_GALLERY, STATUS_VISITED),
             line("http://127.0.0.1/b.html", KIND_PAGE, STATUS_BAD | STATUS_VISITED),
             line("http://127.0.0.1/c.html", KIND_PAGE, STATUS_VISITED | STATUS_UNRELATED),
             line("http://127.0.0.1/d.html", KIND_PAGE, 0),
             line("http://127.0.0.1/d.html", KIND_PAGE, 0),
             line("http://127.0.0.1/v.jpg", LINK_KIND_PICTURE | KIND_VERIFIED, 0),
             line("http://127.0.0.1/p.jpg", LINK_KIND_PICTURE, 0),
             line("http://127.0.0.1/m.mpg", LINK_KIND_MOVIE, 0),
         }) {
        text += format_link_line(r);
    }
    write_file(path, text);
}

using Cli = TempDirTest;

TEST_F(Cli, StatusPrintsTheCounters) {
    write_sample_project("cars.hnt");
    write_file("shound.ini", "project=cars.hnt\n");
    // -C puts the program in the temporary directory, where shound.ini names cars.hnt as the
    // project, since no --project is given.
    const CliRun run = run_cli("-C '" + dir() + "' status");
    EXPECT_EQ(run.status, 0) << run.out;
    // The whole output is compared, so the order of the counters and the absence of any other line
    // are checked as well.
    EXPECT_EQ(run.out,
              "Verified: 1\nPics: 1\nMovies: 1\nLinks: 5\nPending: 2\nRelated Pages: 1\n"
              "Gallery Pages: 1\nUnrelated Links: 1\nBad Links: 1\n");
}

TEST_F(Cli, ResetAndClearChangeTheProject) {
    write_sample_project("p.hnt");
    CliRun run = run_cli("-C '" + dir() + "' --project p.hnt reset");
    EXPECT_EQ(run.status, 0) << run.out;
    // Searching for three lines at once checks their order as well as their values.
    EXPECT_NE(run.out.find("Links: 2\nPending: 2\nRelated Pages: 0\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Pics: 2\n"), std::string::npos) << run.out;

    run = run_cli("-C '" + dir() + "' --project p.hnt clear");
    EXPECT_EQ(run.status, 0) << run.out;
    // clear leaves a project of just the header: the file is exactly PROJECT_HEADER_SIZE bytes.
    EXPECT_EQ(file_size(dir() + "/p.hnt"), static_cast<std::int64_t>(PROJECT_HEADER_SIZE));
}

TEST_F(Cli, MistakesAndMissingProjects) {
    struct Case {
        std::string args;
        int status;
        std::string output_part;
    };
    // Exit status 1 for a project that cannot be opened, 2 for a mistake in the command line, an
    // empty one included.
    const std::vector<Case> cases = {
        {"status", 1, "Unable to open file 'default.hnt'"},
        {"--project none.hnt status", 1, "Unable to open file 'none.hnt'"},
        {"frobnicate", 2, "usage: snaphound-cli"},
        {"--bogus status", 2, "usage: snaphound-cli"},
        {"status extra", 2, "usage: snaphound-cli"},
        {"--project", 2, "usage: snaphound-cli"},
        {"", 2, "usage: snaphound-cli"},
    };
    for (const Case& c : cases) {
        const CliRun run = run_cli("-C '" + dir() + "' " + c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.output_part), std::string::npos) << c.args << "\n" << run.out;
    }
    // Looking at a project never creates one.
    EXPECT_FALSE(file_exists(dir() + "/default.hnt"));
    EXPECT_FALSE(file_exists(dir() + "/none.hnt"));
}

}  // namespace
}  // namespace snaphound::testing
