// The reports as a browser sees them: headless Chromium loads each written
// file from disk and dumps its document, so the rows and links are checked as
// parsed HTML, and a page title holding a script is checked to stay text.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "reports/report_fixture.h"
#include "reports/report_writer.h"
#include "shell/app_state.h"
#include "support/files.h"

namespace snaphound::testing {
namespace {

constexpr const char* CHROMIUM = "/usr/bin/chromium";

// Sets the body's class when it runs; its text, shown as text, does not.
constexpr const char* SCRIPT_TITLE = "<script>document.body.className='ran'</script>";
constexpr const char* RAN_MARK = "class=\"ran\"";

std::string working_directory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The document Chromium builds from a file of the working directory. Only
// file: addresses are loaded and the browser's own network features are off.
std::string dump_dom(const std::string& file) {
    const std::string cwd = working_directory();
    const std::string command = std::string(CHROMIUM) +
                                " --headless --no-sandbox --disable-gpu"
                                " --disable-background-networking --disable-component-update"
                                " --disable-sync --no-first-run --user-data-dir='" +
                                cwd + "/chromium-profile' --dump-dom 'file://" + cwd + "/" + file +
                                "' 2>/dev/null";
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    ::pclose(pipe);
    return out;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ReportsInABrowser : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!file_exists(CHROMIUM))
            GTEST_SKIP() << "chromium is not installed";
    }
};

TEST_F(ReportsInABrowser, TheHarnessSeesAScriptThatRuns) {
    // Without this, a dump that never shows a run script would prove nothing.
    write_file("control.htm",
               std::string("<html><body><pre>") + SCRIPT_TITLE + "</pre></body></html>");
    const std::string dom = dump_dom("control.htm");
    ASSERT_FALSE(dom.empty());
    EXPECT_NE(dom.find(RAN_MARK), std::string::npos) << dom;
}

TEST_F(ReportsInABrowser, RowsAndLinksAreThereAndInjectedMarkupStaysText) {
    std::vector<FixtureLine> lines = golden_lines();
    lines.push_back({SCRIPT_TITLE, "http://127.0.0.1/s.html", 4, 4, 0, 0, "http://127.0.0.1/"});
    lines.push_back({SCRIPT_TITLE,
                     "http://127.0.0.1/x\"><script>document.body.className='ran'</script>.jpg",
                     4104, 0, 640, 480, "http://127.0.0.1/\"><b>bold</b>"});
    write_file("p.hnt", project_text(lines));
    RecordingUi ui;
    AppState app(ui);
    app.project_path = "p.hnt";
    ASSERT_TRUE(write_reports(app, ReportMode::Full));

    const std::string links = dump_dom("links.htm");
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.find(RAN_MARK), std::string::npos) << links;
    EXPECT_EQ(links.find("<script"), std::string::npos) << links;
    EXPECT_NE(links.find("&lt;script&gt;document.body.className='ran'&lt;/script&gt;"),
              std::string::npos);
    // Three rows: each links its address, and two link their source page.
    EXPECT_NE(links.find("<a href=\"http://127.0.0.1/\">Beach home</a>"), std::string::npos);
    EXPECT_NE(links.find("<a href=\"http://127.0.0.1/s.html\">"), std::string::npos);
    EXPECT_EQ(count_of(links, ">source</a>"), 2u);

    const std::string pictures = dump_dom("pic.htm");
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.find(RAN_MARK), std::string::npos) << pictures;
    EXPECT_EQ(pictures.find("<script"), std::string::npos);
    EXPECT_EQ(pictures.find("<b>"), std::string::npos);
    EXPECT_NE(pictures.find(">holiday-beach-01.jpg</a>"), std::string::npos);
    // Four picture rows, each with its address link and its source link.
    EXPECT_EQ(count_of(pictures, ">source</a>"), 4u);
    EXPECT_EQ(count_of(pictures, "<a href="), 8u);

    const std::string index = dump_dom("shound.htm");
    EXPECT_NE(index.find("<a href=\"pic.htm\">Misc. Images</a>"), std::string::npos);
    EXPECT_NE(index.find("<td>4</td><td><a href=\"pic.htm\">"), std::string::npos);
    EXPECT_NE(index.find("<td>3</td><td><a href=\"links.htm\">"), std::string::npos);
}

}  // namespace
}  // namespace snaphound::testing
