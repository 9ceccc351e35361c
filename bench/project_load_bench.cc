// Project scale: a generated project of 1,000,000 link lines is loaded (the
// UrlSet and the counters rebuilt, as opening a project does) and compared
// with the time `wc -l` needs for the same file; the loading process's peak
// resident size is taken from VmHWM in a child process of its own. Then a
// hunt's scheduler pass (choose_next_link until nothing is left) over
// projects of 250,000, 500,000 and 1,000,000 lines shows whether the cost per
// line stays flat.
//
//   project_load_bench [--lines N] [--dir DIR] [--keep]
//   project_load_bench --load FILE      (child: load once, print figures)
//   project_load_bench --pass FILE      (child: load, then one scheduler pass)
//
// Each measurement is the best of three runs, with the file in the page cache.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "links/link_line.h"
#include "links/link_record.h"
#include "links/scheduler.h"
#include "platform/ui.h"
#include "shell/app_state.h"
#include "store/project_file.h"

namespace {

using namespace snaphound;
using Clock = std::chrono::steady_clock;

// Each time below is the smallest of this many runs, so one run slowed by other work on the
// machine does not count; the peak memory figure takes the largest of the runs instead.
constexpr int RUNS = 3;

// Uses the steady clock, so a change of the system time during a run cannot make a figure negative
// or jump.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Link lines as a long hunt leaves them: mostly pictures (some verified,
// some saved), pages in every state, a few movies.
LinkRecord generated_link(const std::string& url, const std::string& source, std::uint32_t roll) {
    LinkRecord link;
    link.url = url;
    link.source = source;
    const std::size_t slash = url.rfind('/');
    // The title is the last path segment, e.g. "img_0042.jpg"; an address without a slash becomes
    // its own title.
    link.title = url.substr(slash == std::string::npos ? 0 : slash + 1);
    // The roll picks the kind and the flags. For example, roll 3500 gives 3500 % 100 = 0, a
    // picture; 3500 % 7 = 0, verified; 3500 % 23 = 4, not saved; width 300 + 800 = 1100 and height
    // 300 + 0 = 300.
    if (roll % 100 < 55) {
        link.kind = LINK_KIND_PICTURE;
        if (roll % 7 == 0)
            link.kind |= KIND_VERIFIED;
        if (roll % 23 == 0)
            link.status |= STATUS_SAVED;
        link.width = 300 + static_cast<std::int32_t>(roll % 900);
        link.height = 300 + static_cast<std::int32_t>(roll % 700);
    } else if (roll % 100 < 60) {
        link.kind = LINK_KIND_MOVIE;
    } else {
        link.kind = LINK_KIND_PAGE;
        // Among pages, two remainders of five are visited, one is visited and unrelated, one is
        // bad and not found, and one stays pending.
        switch (roll % 5) {
            case 0:
            case 1:
                link.status = STATUS_VISITED;
                break;
            case 2:
                link.status = STATUS_VISITED | STATUS_UNRELATED;
                break;
            case 3:
                link.status = STATUS_BAD | STATUS_NOT_FOUND;
                break;
            default:
                break;  // pending
        }
        if (roll % 11 == 0)
            link.kind |= KIND_GALLERY;
    }
    return link;
}

bool generate_project(const std::string& path, std::size_t lines) {
    // Returns false when the file cannot be opened or closing it fails.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const std::string header = format_project_header(ProjectSettings{});
    std::fwrite(header.data(), 1, header.size(), out);
    // Written in the order a hunt appends them: a page's dozen links together.
    const std::vector<std::string> urls = bench::crawl_addresses(lines, 3, 12);
    bench::Random random(11);
    for (std::size_t i = 0; i < urls.size(); ++i) {
        // Each source is an earlier address (below(i) gives 0 to i-1), so every source already
        // appears above its link; the first line names itself. With fixed seeds the file is the
        // same on every run.
        const std::string& source = urls[i > 0 ? random.below(static_cast<std::uint32_t>(i)) : 0];
        const std::string line = format_link_line(generated_link(urls[i], source, random.next()));
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0;
}

// A project loaded from `path` in its directory; false when it failed.
bool load(AppState& app, const std::string& path) {
    const std::filesystem::path p(path);
    // The working directory becomes the project's directory and the path is cut to its file name,
    // because load_project is given only app.project_path; the directory change lasts for the rest
    // of the process.
    if (::chdir(p.parent_path().c_str()) != 0)
        return false;
    app.project_path = p.filename().string();
    return load_project(app);
}

// Prints one line of seven fields (loaded flag, seconds, peak resident bytes, addresses in the
// UrlSet, page links, pictures plus verified, movies), which run parses with a matching sscanf.
// Being a fresh process, its VmHWM covers only this load.
int child_load(const std::string& path) {
    NullUi ui;
    AppState app(ui);
    const Clock::time_point start = Clock::now();
    const bool loaded = load(app, path);
    const double took = seconds_since(start);
    std::printf("%d %.6f %zu %zu %ld %ld %ld\n", loaded ? 1 : 0, took,
                bench::peak_resident_bytes(), app.url_set.size(), app.counters.links,
                app.counters.pictures + app.counters.verified, app.counters.movies);
    return loaded ? 0 : 1;
}

int child_pass(const std::string& path) {
    NullUi ui;
    AppState app(ui);
    if (!load(app, path))
        return 1;
    // The app is set up as a hunt with no search and no start address, the scheduler is reset, and
    // the scan is rewound to the first link line; then only the loop that asks choose_next_link
    // until it returns false is timed.
    app.hunt_mode = HuntMode::Hunt;
    app.project.search = 0;
    app.project.url.clear();
    reset_scheduler_for_hunt(app);
    app.hunt_file.scan_position = app.hunt_file.body_start;
    const Clock::time_point start = Clock::now();
    long handed_out = 0;
    while (choose_next_link(app, 0)) ++handed_out;
    std::printf("%.6f %ld\n", seconds_since(start), handed_out);
    return 0;
}

// Returns everything the child wrote to standard output; when popen fails the empty result fails
// the caller's sscanf, which reports the run as failed.
std::string run_child(const std::string& self, const char* mode, const std::string& file) {
    const std::string command = "'" + self + "' " + mode + " '" + file + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char buffer[512] = {};
    std::string out;
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

// Returns 0 when wc fails; the ratio printed later is then 0 rather than a division by zero.
double best_wc_seconds(const std::string& file) {
    const std::string command = "wc -l '" + file + "' > /dev/null";
    double best = 1e9;
    for (int i = 0; i < RUNS; ++i) {
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0)
            return 0;
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// For example, dir "/tmp/x" and 250000 lines give "/tmp/x/lines-250000.hnt".
std::string path_of(const std::string& dir, std::size_t lines) {
    return dir + "/lines-" + std::to_string(lines) + ".hnt";
}

int run(const std::string& self, std::size_t lines, const std::string& dir) {
    // With the default 1,000,000 lines these are 250000, 500000 and 1000000; main keeps lines at
    // least 4, so the smallest is at least 1.
    const std::vector<std::size_t> pass_sizes = {lines / 4, lines / 2, lines};
    for (std::size_t n : pass_sizes) {
        const std::string file = path_of(dir, n);
        // A file already present under that name is used as it is, not generated again.
        if (!std::filesystem::exists(file) && !generate_project(file, n)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const std::string big = path_of(dir, lines);
    const double file_mb = static_cast<double>(std::filesystem::file_size(big)) / 1e6;
    // The first call's time is discarded: it reads the file so the timed call finds it in the page
    // cache.
    best_wc_seconds(big);  // into the page cache
    const double wc = best_wc_seconds(big);

    double best_load = 1e9;
    std::size_t peak = 0;
    std::string figures;
    // Every load runs in a new child process, so its peak resident size excludes the file
    // generation and the earlier loads done here.
    for (int i = 0; i < RUNS; ++i) {
        const std::string out = run_child(self, "--load", big);
        int ok = 0;
        double took = 0;
        std::size_t hwm = 0, addresses = 0;
        long links = 0, pictures = 0, movies = 0;
        if (std::sscanf(out.c_str(), "%d %lf %zu %zu %ld %ld %ld", &ok, &took, &hwm, &addresses,
                        &links, &pictures, &movies) != 7 ||
            !ok) {
            std::fprintf(stderr, "load failed: %s\n", out.c_str());
            return 1;
        }
        best_load = std::min(best_load, took);
        peak = std::max(peak, hwm);
        // Overwritten on each run; the last run's counts are printed.
        figures = std::to_string(addresses) + " addresses, " + std::to_string(links) +
                  " page links, " + std::to_string(pictures) + " pictures, " +
                  std::to_string(movies) + " movies";
    }
    std::printf("project: %zu lines, %.1f MB (%s)\n", lines, file_mb, figures.c_str());
    std::printf("wc -l                 %8.3f s\n", wc);
    std::printf("load_project          %8.3f s   %6.0f ns a line\n", best_load,
                best_load * 1e9 / static_cast<double>(lines));
    std::printf("peak resident (load)  %8.1f MB\n", static_cast<double>(peak) / 1e6);
    std::printf("ratio load time / wc -l time          %8.2f   (target at most 3)\n",
                wc > 0 ? best_load / wc : 0.0);
    std::printf("ratio peak memory / 250 MB            %8.2f   (target at most 1)\n",
                static_cast<double>(peak) / 250e6);

    std::vector<double> per_line;
    for (std::size_t n : pass_sizes) {
        double best = 1e9;
        long handed_out = 0;
        for (int i = 0; i < RUNS; ++i) {
            const std::string out = run_child(self, "--pass", path_of(dir, n));
            double took = 0;
            if (std::sscanf(out.c_str(), "%lf %ld", &took, &handed_out) != 2) {
                std::fprintf(stderr, "scheduler pass failed: %s\n", out.c_str());
                return 1;
            }
            best = std::min(best, took);
        }
        // Nanoseconds per line: for example, 0.5 s over 1,000,000 lines gives 500 ns.
        per_line.push_back(best * 1e9 / static_cast<double>(n));
        std::printf("scheduler pass %8zu lines  %8.3f s  %6.0f ns a line  %ld pages handed out\n",
                    n, best, per_line.back(), handed_out);
    }
    // Compares the largest project with the smallest: 400 ns a line at 250,000 lines and 480 ns at
    // 1,000,000 give 1.2.
    std::printf("ratio pass cost a line, %zu / %zu lines %8.2f   (linear: about 1)\n", lines,
                lines / 4, per_line.front() > 0 ? per_line.back() / per_line.front() : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The child modes are recognised only with exactly two arguments, before any option parsing.
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return child_load(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--pass") == 0)
        return child_pass(argv[2]);

    std::size_t lines = 1000000;
    std::string dir;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
            // A value that is not a number reads as 0 and is raised to 4 when run is called.
            lines = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dir = argv[++i];
        } else if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: %s [--lines N] [--dir DIR] [--keep]\n", argv[0]);
            return 2;
        }
    }
    // Without --dir a fresh directory is made under /tmp and removed at the end unless --keep is
    // given; a directory named by --dir is never removed.
    const bool own_dir = dir.empty();
    if (own_dir) {
        char pattern[] = "/tmp/snaphound-load-bench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return 1;
        dir = pattern;
    }
    std::filesystem::create_directories(dir);
    // The directory is made absolute so the file paths handed to the children and printed in the
    // report do not depend on the working directory.
    dir = std::filesystem::absolute(dir).string();
    // The children are started from this same executable, found through /proc/self/exe, whatever
    // argv[0] says.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const int status = run(self, std::max<std::size_t>(lines, 4), dir);
    if (own_dir && !keep)
        std::filesystem::remove_all(dir);
    return status;
}
