// Damaged files in the working directory: truncated, binary and huge
// "shound.ini", "engines.dat", "shound.idx", URL library and project files.
// The built snaphound-cli must start on each, never crash, fall back to the
// defaults, and keep every good line it can read. Hunts go only to a refused
// port on 127.0.0.1.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "links/link_line.h"
#include "links/link_record.h"
#include "store/project_file.h"
#include "support/fixture_server_process.h"
#include "support/test_support.h"

namespace snaphound::testing {
namespace {

// Path of the built command-line program inside the build tree, run with whatever directory the
// test is in as its working directory.
const std::string CLI = std::string(SNAPHOUND_BINARY_DIR) + "/src/cli/snaphound-cli";

struct CliResult {
    bool crashed = false;  // ended by a signal
    int exit_code = -1;
    std::string output;  // standard output and error together
};

CliResult run_cli(const std::string& arguments) {
    CliResult result;
    // The program path is single-quoted for the shell, and both output streams go to a file in the
    // current directory that is read back afterwards.
    const int raw = std::system(("'" + CLI + "' " + arguments + " >cli-output.txt 2>&1").c_str());
    // system gives -1 when no shell could be started; that, or any end other than a normal exit
    // such as death by a signal, counts as a crash.
    result.crashed = raw == -1 || !WIFEXITED(raw);
    // exit_code stays -1 when there was no normal exit, so a crash also fails the exit-code check.
    result.exit_code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = read_file("cli-output.txt");
    return result;
}

// Bytes of every value but the ones that would make a line look like a key
// the readers know: no letters at all, so no "REQ=", "BODY=" or setting name.
std::string binary_junk(std::size_t size) {
    std::string junk;
    junk.reserve(size);
    // A fixed seed and a linear congruential step give the same bytes on every run, so a failing
    // case repeats exactly.
    unsigned state = 12345;
    while (junk.size() < size) {
        state = state * 1103515245u + 12345u;
        const char c = static_cast<char>((state >> 16) & 0xFF);
        // Letters are skipped rather than replaced, so the loop goes on until `size` non-letter
        // bytes have been kept.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            continue;
        junk += c;
    }
    return junk;
}

// One formatted link line with a fixed title and no source page, used to build project bodies by
// hand.
std::string link_line(const std::string& url, std::uint32_t kind, std::uint32_t status) {
    LinkRecord record;
    record.title = "Boat page";
    record.url = url;
    record.source = NO_SOURCE;
    record.kind = kind;
    record.status = status;
    return format_link_line(record);
}

// A whole project header whose start address is on the loopback host, with the keyword "boat".
std::string header() {
    ProjectSettings settings;
    settings.url = "http://127.0.0.1:9/boats.htm";
    settings.keywords = "boat";
    return format_project_header(settings);
}

// Every line of the body either parses or is a fragment no reader takes.
int parsed_body_lines(const std::string& project) {
    int parsed = 0;
    // The body starts right after the fixed-size header; each LF-ended slice is offered to
    // parse_link_line, and a last slice without an LF runs to the end of the text.
    std::size_t at = PROJECT_HEADER_SIZE;
    while (at < project.size()) {
        std::size_t end = project.find('\n', at);
        if (end == std::string::npos)
            end = project.size();
        LinkRecord record;
        // The bool result of parse_link_line adds 1 for each accepted line and 0 for a fragment.
        parsed += parse_link_line(std::string_view(project).substr(at, end - at), record);
        at = end + 1;
    }
    return parsed;
}

std::string value_of(const std::string& settings, const std::string& key) {
    // The caller puts an LF in front of the text, so the first line also matches "\nkey="; a
    // missing key gives an empty string.
    const std::size_t at = settings.find("\n" + key + "=");
    if (at == std::string::npos)
        return "";
    // The +2 skips the LF and the "="; for key "maxx" the value starts 6 bytes after the LF.
    const std::size_t start = at + key.size() + 2;
    // A value on the last line without an LF makes find return npos, and substr then takes
    // everything to the end.
    return settings.substr(start, settings.find('\n', start) - start);
}

class BadFilesTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A loopback port expected to have no listener, so every connection to it is refused at
        // once.
        refused_ = unused_loopback_port();
    }
    std::string refused_url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(refused_) + path;
    }
    // A hunt that can only fail fast: its start address is a refused port.
    CliResult hunt(const std::string& extra = "") {
        return run_cli("hunt --url " + refused_url("/start.htm") +
                       " --query boat --no-search --timeout 100 --hounds 2 " + extra);
    }
    // Checks no signal and exit status 0, printing the program's output on failure.
    void expect_clean_run(const CliResult& run, const char* what) {
        EXPECT_FALSE(run.crashed) << what << "\n" << run.output;
        EXPECT_EQ(run.exit_code, 0) << what << "\n" << run.output;
    }

    int refused_ = 0;
};

TEST_F(BadFilesTest, DamagedSettingsFallBackToDefaultsAndSettleAfterOneSave) {
    struct Case {
        const char* name;
        std::string text;
        const char* packcount;  // as written back after a hunt
        const char* maxx;
    };
    // A 4 MiB line, far longer than one LINE_PIECE_MAX piece, ahead of the numeric settings.
    const std::string long_line = "proxy=" + std::string(4 * 1024 * 1024, 'x') + "\n";
    // Each case gives the packcount and maxx expected once the hunt writes the file back: cut or
    // missing values turn into defaults and out-of-range ones are clamped, as in packcount 99
    // becoming 20 and -4 becoming 1.
    const std::vector<Case> cases = {
        {"truncated mid-value", "packcount=3\nexclude=ads.example\nmaxx=45", "3", "45"},
        {"truncated mid-key", "packcount=4\nmax", "4", "300"},
        {"binary", binary_junk(64 * 1024), "10", "300"},
        {"binary with NUL inside values", std::string("packcount=5\0x\nmaxx=\0\n", 21), "5", "0"},
        {"huge, with out-of-range numbers",
         long_line + "packcount=99\nmaxx=123456\n" + binary_junk(3 * 1024 * 1024), "20", "9999"},
        {"huge, negative numbers", std::string(2 * 1024 * 1024, '\n') + "packcount=-4\nmaxx=-7\n",
         "1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("shound.ini", c.text);
        // Without a project, status must report it missing, and the hunt that follows starts a new
        // one.
        std::remove("default.hnt");
        // Loading the damaged file for status must not crash; its exit status is not checked here,
        // since the project is missing.
        const CliResult status = run_cli("status");
        EXPECT_FALSE(status.crashed) << status.output;
        EXPECT_NE(status.output.find("Unable to open file 'default.hnt'"), std::string::npos)
            << status.output;
        // No --hounds: the Hound count comes from the file; the new project
        // starts from the file's options.
        const CliResult run = run_cli("hunt --url " + refused_url("/start.htm") +
                                      " --query boat --no-search --timeout 100");
        expect_clean_run(run, "hunt");
        // The LF in front lets value_of find a key on the first line.
        const std::string written = "\n" + read_file("shound.ini");
        EXPECT_EQ(value_of(written, "packcount"), c.packcount);
        EXPECT_EQ(value_of(written, "maxx"), c.maxx);
        // The --timeout 100 of the command line is expected in the saved file as well.
        EXPECT_EQ(value_of(written, "timeout"), "100");
        // The written file reads back as itself.
        const std::string first = read_file("shound.ini");
        expect_clean_run(run_cli("status"), "status after save");
        // The Hound count passed equals the saved packcount, so the command line changes nothing
        // in the file.
        expect_clean_run(hunt("--hounds " + std::string(c.packcount)), "second hunt");
        EXPECT_EQ(read_file("shound.ini"), first);
    }
}

TEST_F(BadFilesTest, DamagedEngineFilesSeedOnlyTheirWholeEntries) {
    // Every entry that can be read points at the refused port, so the search
    // seeds stay on this machine.
    const std::string req = "REQ=" + refused_url("/search?q=$KEYWORD") + "\n";
    // A 3 MiB entry line pointing at the refused port, read in many pieces or not at all.
    const std::string huge_entry =
        "REQ=" + refused_url("/") + std::string(3 * 1024 * 1024, 'q') + "\n";
    std::string many;
    // Twenty-five whole entries after the huge one.
    for (int i = 0; i < 25; ++i) many += req;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated entry", req + req.substr(0, 20)},
        {"binary", binary_junk(32 * 1024) + "\n" + req + binary_junk(1024)},
        {"huge line and 25 entries", huge_entry + many + binary_junk(2 * 1024 * 1024)},
        {"empty", ""},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        write_file("engines.dat", text);
        std::remove("default.hnt");
        // The flag comes after hunt()'s own --no-search, so the command line carries both, with
        // --search last.
        const CliResult run = hunt("--search");
        expect_clean_run(run, "hunt");
        // The hunt must still reach its end when every seed it could read is refused.
        EXPECT_NE(run.output.find("Hound 1: Hunt Complete"), std::string::npos) << run.output;
    }
}

TEST_F(BadFilesTest, DamagedSnippetFilesKeepOnlyClosedBlocks) {
    // A block that ends in a line holding only "|"; the truncated case lacks that line after its
    // second block.
    const std::string good = "%%*01\n<p>KEPT-SNIPPET</p>\n|\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated block", good + "%%*02\n<p>LOST-SNIPPET</p>\n"},
        {"binary around a block", binary_junk(16 * 1024) + "\n" + good + binary_junk(16 * 1024)},
        {"huge", std::string(3 * 1024 * 1024, 'z') + "\n" + good + "%%*99\nLOST-SNIPPET\n|\n" +
                     "%%$04\n" + std::string(1024 * 1024, 'w') + "\n|\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        write_file("shound.idx", text);
        // A project with one page link, so status and report have a project to load.
        write_file("default.hnt", header() + link_line("http://127.0.0.1:9/a.htm", KIND_PAGE, 0));
        expect_clean_run(run_cli("status"), "status");
        // report is expected to write shound.htm, which must hold the kept snippet and none of the
        // lost ones.
        expect_clean_run(run_cli("report"), "report");
        const std::string index = read_file("shound.htm");
        EXPECT_NE(index.find("KEPT-SNIPPET"), std::string::npos);
        EXPECT_EQ(index.find("LOST-SNIPPET"), std::string::npos);
    }
}

TEST_F(BadFilesTest, DamagedLibraryGivesOnlyItsWholeEntriesToTheHunt) {
    // A library entry whose address is on the refused port, so its link can be found in the
    // project after the hunt.
    const std::string entry =
        "Library page                                      <1>" + refused_url("/lib.htm") +
        "<2>    0<3>   64<4>    0<5>    0<6>******<7>2<8>0<9>0<10>5<11>12/12/26 10:00:00<12>2048"
        "<13>\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated entry", entry + entry.substr(0, 70)},
        {"binary", binary_junk(32 * 1024) + "\n" + entry + binary_junk(1024)},
        {"huge", std::string(3 * 1024 * 1024, '<') + "\n" + entry + binary_junk(2 * 1024 * 1024)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        write_file("default.lib", text);
        std::remove("default.hnt");
        // The hunt reads the library but does not update it, so only the project shows what was
        // taken from it.
        expect_clean_run(hunt("--uselib --no-updatelib"), "hunt");
        const std::string project = read_file("default.hnt");
        // The whole entry became a link line, and nothing else did.
        EXPECT_NE(project.find(refused_url("/lib.htm")), std::string::npos);
        // Exactly one body line parses: nothing else, not the fragments and not the junk, may turn
        // into a link line.
        EXPECT_EQ(parsed_body_lines(project), 1);
    }
}

TEST_F(BadFilesTest, DamagedProjectsLoadTheirReadableLinesTheSameTwice) {
    const std::string good = link_line("http://127.0.0.1:9/a.htm", KIND_PAGE, 0) +
                             link_line("http://127.0.0.1:9/b.htm", KIND_PAGE, STATUS_VISITED) +
                             link_line("http://127.0.0.1:9/c.htm", KIND_PAGE, STATUS_BAD);
    // 2000 page lines, with 1000 junk bytes and an LF after every hundredth (i = 0, 100, ...,
    // 1900), so 20 junk lines lie among them.
    std::string huge_body;
    for (int i = 0; i < 2000; ++i) {
        huge_body += link_line("http://127.0.0.1:9/p" + std::to_string(i) + ".htm", KIND_PAGE,
                               STATUS_VISITED);
        if (i % 100 == 0)
            huge_body += binary_junk(1000) + "\n";
    }
    struct Case {
        const char* name;
        std::string text;
        const char* links;  // the "Links:" line of status
    };
    const std::vector<Case> cases = {
        {"header cut short", header().substr(0, 400), "Links: 0"},
        {"last line cut", header() + good + good.substr(0, 60), "Links: 3"},
        {"binary", binary_junk(200 * 1024), "Links: 0"},
        {"binary body between lines", header() + binary_junk(4096) + "\n" + good, "Links: 3"},
        {"huge", header() + std::string(2 * 1024 * 1024, 'y') + "\n" + huge_body, "Links: 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("default.hnt", c.text);
        std::remove("default.lib");
        const CliResult first = run_cli("status");
        expect_clean_run(first, "status");
        // The LF after the count keeps "Links: 3" from matching "Links: 30" or "Links: 300".
        EXPECT_NE(first.output.find(std::string(c.links) + "\n"), std::string::npos)
            << first.output;
        // Loading must not change what a second load shows.
        EXPECT_EQ(run_cli("status").output, first.output);

        expect_clean_run(hunt("--no-uselib --no-updatelib"), "hunt");
        const std::string after = read_file("default.hnt");
        // The hunt rewrote the project, so it holds at least a whole header, which must end in
        // "BODY=\n".
        ASSERT_GE(after.size(), PROJECT_HEADER_SIZE);
        EXPECT_EQ(after.substr(PROJECT_HEADER_SIZE - 6, 6), "BODY=\n");
        // reset and a later status must also survive the rewritten project.
        expect_clean_run(run_cli("reset"), "reset");
        expect_clean_run(run_cli("status"), "status after reset");
    }
}

}  // namespace
}  // namespace snaphound::testing
