// The hunt-file readers: a whole project file loaded (header and body), the
// scheduler reading its lines, and Reset Project rebuilding it. Loading the
// same file twice must give the same counters.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "links/hunt_file_ops.h"
#include "links/reset_project.h"
#include "links/scheduler.h"
#include "shell/app_state.h"
#include "store/project_file.h"

using namespace snaphound;

namespace {

constexpr const char* PROJECT = "load.hnt";

bool same_counters(const HuntCounters& a, const HuntCounters& b) {
    return a.verified == b.verified && a.pictures == b.pictures && a.movies == b.movies &&
           a.links == b.links && a.galleryPages == b.galleryPages &&
           a.binarySkipped == b.binarySkipped && a.pagesVisited == b.pagesVisited &&
           a.badLinks == b.badLinks && a.unrelated == b.unrelated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_directory();
    fuzz::write_input_file(PROJECT, fuzz::bytes_of(data, size));
    std::remove("load.lib");
    fuzz::SilentUi ui;
    AppState app(ui);
    app.project_path = PROJECT;
    if (!load_project(app))
        std::abort();
    const HuntCounters first = app.counters;
    close_hunt_file(app);
    if (!load_project(app))
        std::abort();
    fuzz::require(same_counters(first, app.counters), "a second load gives the same counters");

    for (int i = 0; i < 64 && choose_next_link(app, i % HOUND_SLOTS); ++i) {
    }
    reset_hunt_file(app);
    close_hunt_file(app);
    return 0;
}
