// UrlSet against std::unordered_set<std::string> on 1,000,000 crawl-shaped
// addresses: heap bytes held by each set, insert time, and the time of
// lookups that hit (every stored address, shuffled; and sorted, as the links
// of one page share site and directories) and that miss (stored addresses
// with one more character, the usual near miss of a crawl). Ratios use CPU
// time.
//
//   url_set_bench [--addresses N] [google benchmark flags]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench_support.h"
#include "links/url_set.h"

namespace {

using snaphound::UrlSet;
using snaphound::bench::heap_in_use;
using StdSet = std::unordered_set<std::string>;

// Every entry of hits and grouped is a stored address; no generated address ends in 'x', so no
// miss is stored, which the miss benchmark checks by expecting zero finds.
struct Data {
    std::vector<std::string> addresses;  // insertion order
    std::vector<std::string> hits;       // the same, shuffled
    std::vector<std::string> misses;     // each with one character more
    std::vector<std::string> grouped;    // sorted: a page's links share site and directory
};

Data make_data(std::size_t count) {
    Data d;
    d.addresses = snaphound::bench::crawl_addresses(count);
    d.hits = d.addresses;
    snaphound::bench::Random random(7);
    // Shuffles in place with a fixed seed: from the end down, position i-1 swaps with a random
    // position 0 to i-1, giving the same order on every run.
    for (std::size_t i = d.hits.size(); i > 1; --i)
        std::swap(d.hits[i - 1], d.hits[random.below(static_cast<std::uint32_t>(i))]);
    d.misses.reserve(count);
    for (const std::string& a : d.hits) d.misses.push_back(a + "x");
    d.grouped = d.addresses;
    // Sorting puts one site's addresses, and within it one directory's, next to each other.
    std::sort(d.grouped.begin(), d.grouped.end());
    return d;
}

void fill(UrlSet& set, const std::vector<std::string>& addresses) {
    // Each address gets a distinct increasing value: 680 for the first, then the previous value
    // plus its length plus 90, so a 40-character first address makes the second 810.
    std::int64_t offset = 680;
    for (const std::string& a : addresses) {
        set.insert(a, offset);
        offset += static_cast<std::int64_t>(a.size()) + 90;
    }
}

// The standard set stores only the text and takes no value.
void fill(StdSet& set, const std::vector<std::string>& addresses) {
    for (const std::string& a : addresses) set.insert(a);
}

// Heap bytes one filled set holds, measured on a set of its own.
template <typename Set>
std::size_t heap_bytes_of(const std::vector<std::string>& addresses) {
    // Heap growth is read while the set is still alive; the set is destroyed at the end of the
    // block, and the result is 0 under an allocator that keeps no glibc figures.
    const std::size_t before = heap_in_use();
    std::size_t held = 0;
    {
        Set set;
        fill(set, addresses);
        held = heap_in_use() - before;
        benchmark::DoNotOptimize(set);
    }
    return held;
}

template <typename Set>
void register_set(const char* name, const Data& d) {
    // Google Benchmark adds "/iterations:3" or "/min_time:1.000" to these names, so the ratio
    // labels in main must carry the same suffixes.
    benchmark::RegisterBenchmark((std::string(name) + "/insert").c_str(),
                                 [&d](benchmark::State& state) {
                                     for (auto _ : state) {
                                         // Each iteration builds a new set from empty; destroying
                                         // it happens outside the timed part.
                                         Set set;
                                         fill(set, d.addresses);
                                         benchmark::DoNotOptimize(set);
                                         state.PauseTiming();  // freeing is not inserting
                                         { Set gone = std::move(set); }
                                         state.ResumeTiming();
                                     }
                                     state.SetItemsProcessed(state.iterations() *
                                                             d.addresses.size());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);

    // The set is filled once, outside the timed loop. The data and keys are held by reference, so
    // they must outlive the benchmark runs, as main's `data` does.
    auto lookups = [&d](const char* what, const std::vector<std::string>& keys) {
        return [&d, &keys, what](benchmark::State& state) {
            Set set;
            fill(set, d.addresses);
            std::size_t found = 0;
            for (auto _ : state) {
                for (const std::string& k : keys) found += set.contains(k) ? 1 : 0;
            }
            benchmark::DoNotOptimize(found);
            // A hit benchmark expects every key found on every iteration and a miss benchmark
            // none; a wrong count marks the run as an error, and the ratio reporter then leaves
            // that time out.
            const bool want = std::strcmp(what, "hit") == 0;
            if (found != (want ? state.iterations() * keys.size() : 0))
                state.SkipWithError("wrong lookup answers");
            state.SetItemsProcessed(state.iterations() * keys.size());
        };
    };
    benchmark::RegisterBenchmark((std::string(name) + "/lookup_hit").c_str(),
                                 lookups("hit", d.hits))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark((std::string(name) + "/lookup_grouped").c_str(),
                                 lookups("hit", d.grouped))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark((std::string(name) + "/lookup_miss").c_str(),
                                 lookups("miss", d.misses))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = 1000000;
    std::vector<char*> rest;
    // The loop starts at 0 so argv[0] stays first in rest, where benchmark::Initialize expects the
    // program name; --addresses and its value are removed first.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--addresses") == 0 && i + 1 < argc) {
            count = std::strtoul(argv[++i], nullptr, 10);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());

    const Data data = make_data(count);
    std::size_t text_bytes = 0;
    for (const std::string& a : data.addresses) text_bytes += a.size();

    // Both memory figures are taken before any benchmark runs, each on a set of its own.
    const std::size_t trie = heap_bytes_of<UrlSet>(data.addresses);
    const std::size_t hashed = heap_bytes_of<StdSet>(data.addresses);
    std::printf("addresses %zu, %zu bytes of address text (%.1f a address)\n", count, text_bytes,
                static_cast<double>(text_bytes) / static_cast<double>(count));
    std::printf("heap UrlSet                       %12zu bytes  %6.1f a address\n", trie,
                static_cast<double>(trie) / static_cast<double>(count));
    std::printf("heap unordered_set<string>        %12zu bytes  %6.1f a address\n", hashed,
                static_cast<double>(hashed) / static_cast<double>(count));
    // A replaced allocator (a sanitizer's) keeps no glibc heap figures.
    if (hashed > 0) {
        std::printf("ratio memory UrlSet / unordered_set   %8.3f   (target at most 0.5)\n",
                    static_cast<double>(trie) / static_cast<double>(hashed));
    } else {
        std::printf("ratio memory UrlSet / unordered_set   unknown (no heap figures)\n");
    }

    register_set<UrlSet>("UrlSet", data);
    register_set<StdSet>("unordered_set", data);

    // A ratio is printed only when both names match a registered benchmark exactly and the
    // denominator's time is above zero.
    snaphound::bench::RatioReporter reporter;
    reporter.add_ratio("lookup hit UrlSet / unordered_set", "UrlSet/lookup_hit/min_time:1.000",
                       "unordered_set/lookup_hit/min_time:1.000");
    reporter.add_ratio("lookup miss UrlSet / unordered_set", "UrlSet/lookup_miss/min_time:1.000",
                       "unordered_set/lookup_miss/min_time:1.000");
    reporter.add_ratio("lookup grouped UrlSet / unordered_set",
                       "UrlSet/lookup_grouped/min_time:1.000",
                       "unordered_set/lookup_grouped/min_time:1.000");
    reporter.add_ratio("insert UrlSet / unordered_set", "UrlSet/insert/iterations:3",
                       "unordered_set/insert/iterations:3");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
