#pragma once
// Shared pieces of the benchmark programs: crawl-shaped addresses, heap and
// peak-memory figures, and a reporter that prints ratios of two benchmarks'
// times after the usual table. Benchmarks report figures; none asserts a time.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace snaphound::bench {

// A small deterministic generator (64-bit LCG, high bits out): the same
// addresses on every machine and every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : next() % n; }

private:
    std::uint64_t state_;
};

// Addresses as a hunt collects them: a few hundred sites, each with its own
// directory tree a few levels deep, pages and pictures inside, numbered the
// way galleries number them. Every address is distinct. With `per_page` above
// 1 they come in the order a hunt writes them: runs of that many links found
// on one page, sharing its site and mostly its directory; otherwise every
// address picks its site afresh.
inline std::vector<std::string> crawl_addresses(std::size_t count, std::uint64_t seed = 1,
                                                std::uint32_t per_page = 1) {
    static const char* const words[] = {
        "gallery", "pics", "boats", "images", "archive", "2003", "2004", "thumbs",
        "members", "photos", "sailing", "yachts", "harbour", "regatta", "albums", "big",
        "small", "catalogue", "fleet", "news", "old", "new", "wallpapers", "docs"};
    static const char* const pages[] = {"page%u.htm", "img_%04u.jpg", "DSC%05u.JPG",
                                        "index%u.html", "pic%u.gif", "view.php?id=%u",
                                        "photo-%u.jpg", "thread%u.htm"};
    constexpr std::uint32_t SITES = 400;
    constexpr std::uint32_t DIRECTORIES_PER_SITE = 60;
    Random random(seed);
    std::vector<std::string> out;
    out.reserve(count);
    std::unordered_set<std::string> seen;
    seen.reserve(count * 2);
    char buffer[256];
    std::uint32_t site = 0;
    std::uint32_t directory = 0;
    std::uint32_t on_page = 0;
    while (out.size() < count) {
        if (on_page++ % per_page == 0) {
            // A few large sites hold most addresses, as on the real web.
            site = random.below(random.below(SITES) + 1);
            directory = random.below(DIRECTORIES_PER_SITE);
        }
        std::string address;
        std::snprintf(buffer, sizeof buffer, "http://www.%s-%u.com/", words[site % 24], site);
        address = buffer;
        // Most links of a page stay in its directory; some lead elsewhere on the site.
        const bool elsewhere = per_page > 1 && random.below(4) == 0;
        Random tree(site * 977 +
                    (elsewhere ? random.below(DIRECTORIES_PER_SITE) : directory));
        const std::uint32_t depth = 1 + tree.below(3);
        for (std::uint32_t d = 0; d < depth; ++d) {
            address += words[tree.below(24)];
            address += '/';
        }
        std::snprintf(buffer, sizeof buffer, pages[random.below(8)], random.below(5000));
        address += buffer;
        if (seen.insert(address).second)
            out.push_back(std::move(address));
    }
    return out;
}

// Bytes the heap has handed out and not taken back.
inline std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The process's peak resident size in bytes (VmHWM), 0 when unknown.
inline std::size_t peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// The console table, then for each registered pair "A / B" the ratio of the
// two benchmarks' CPU times per iteration (CPU time: the machine may be shared).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void add_ratio(std::string label, std::string numerator, std::string denominator) {
        ratios_.push_back({std::move(label), std::move(numerator), std::move(denominator)});
    }

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(reports);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& r : ratios_) {
            const auto a = times_.find(r.numerator);
            const auto b = times_.find(r.denominator);
            if (a == times_.end() || b == times_.end() || b->second <= 0)
                continue;
            std::printf("ratio %-40s %8.3f   (%s / %s)\n", r.label.c_str(), a->second / b->second,
                        r.numerator.c_str(), r.denominator.c_str());
        }
        std::fflush(stdout);
    }

private:
    struct Ratio {
        std::string label, numerator, denominator;
    };
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
};

}  // namespace snaphound::bench
