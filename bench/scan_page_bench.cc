// scan_page throughput on the sample site's pages: every page, with a
// response header in front, scanned as a Hound would scan it, over and over
// (after the first pass every link is known, as on a site a hunt revisits).
// Link admission runs as in a
// hunt, against a project in a scratch directory. Prints bytes per second.
//
//   scan_page_bench [google benchmark flags]

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "links/hunt_file_ops.h"
#include "page/keyword_query.h"
#include "page/tag_scanner.h"
#include "platform/ui.h"
#include "shell/app_state.h"

#ifndef SNAPHOUND_SAMPLE_SITE
#error "SNAPHOUND_SAMPLE_SITE must name data/sample-site"
#endif

namespace {

using namespace snaphound;

constexpr const char* RESPONSE_HEAD = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
constexpr const char* SITE = "http://127.0.0.1:8080/";

struct Page {
    std::string url;
    std::string text;  // response header and body
};

std::vector<Page> sample_pages() {
    namespace fs = std::filesystem;
    std::vector<Page> pages;
    const fs::path root(SNAPHOUND_SAMPLE_SITE);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".htm")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        pages.push_back({SITE + fs::relative(entry.path(), root).generic_string(),
                         RESPONSE_HEAD + body.str()});
    }
    std::sort(pages.begin(), pages.end(),
              [](const Page& a, const Page& b) { return a.url < b.url; });
    return pages;
}

// A hunt's state over a project in a scratch directory of its own.
class ScanSetup {
public:
    ScanSetup() {
        char pattern[] = "/tmp/snaphound-scan-bench.XXXXXX";
        if (::mkdtemp(pattern) != nullptr && ::chdir(pattern) == 0)
            directory_ = pattern;
        app.project_path = "bench.hnt";
        app.project.updatelib = 0;  // the library file is another benchmark's business
        build_keyword_list("boats", app.keyword_list);
        open_hunt_file(app);
    }
    ~ScanSetup() {
        close_hunt_file(app);
        if (!directory_.empty())
            std::filesystem::remove_all(directory_);
    }

    void scan(const Page& page) {
        auto& link = app.slots[0].link;
        if (!link)
            link = std::make_unique<LinkRecord>();
        link->url = page.url;
        link->title = "Page";
        link->kind = KIND_PAGE;
        link->status = 0;
        link->offset = 700;
        scan_page(app, 0, page.text);
    }

    NullUi ui;
    AppState app{ui};

private:
    std::string directory_;
};

void register_scans(const std::vector<Page>& pages) {
    std::size_t site_bytes = 0;
    for (const Page& p : pages) site_bytes += p.text.size();

    benchmark::RegisterBenchmark("scan_page/sample_site",
                                 [&pages, site_bytes](benchmark::State& state) {
                                     ScanSetup setup;
                                     for (const Page& p : pages) setup.scan(p);  // links now known
                                     for (auto _ : state)
                                         for (const Page& p : pages) setup.scan(p);
                                     state.SetBytesProcessed(state.iterations() * site_bytes);
                                     state.counters["pages"] = static_cast<double>(pages.size());
                                 })
        ->MinTime(2.0);

}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<Page> pages = sample_pages();
    std::size_t site_bytes = 0;
    for (const Page& p : pages) site_bytes += p.text.size();
    std::printf("sample site: %zu pages, %zu bytes\n", pages.size(), site_bytes);
    register_scans(pages);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
