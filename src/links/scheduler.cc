#include "links/scheduler.h"

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/hunt_display.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "links/link_record.h"
#include "links/search_engines.h"
#include "page/keyword_query.h"
#include "shell/app_state.h"
#include "support/line_reader.h"

namespace snaphound {

namespace {

constexpr const char* SERVICE_TITLE = "Upgrade Server";
constexpr const char* START_SEED_TITLE = "Start";
constexpr const char* EMPTY_TITLE = "No Title";

LinkRecord& slot_record(AppState& app, int slot) {
    auto& link = app.slots[static_cast<std::size_t>(slot)].link;
    if (!link)
        link = std::make_unique<LinkRecord>();
    return *link;
}

void fill_service_fetch(LinkRecord& record, const std::string& url, std::uint32_t kind) {
    empty_link_record(record);
    record.title = SERVICE_TITLE;
    record.url = url;
    record.kind = kind;
}

// The vendor's message service is asked once per program run, by whichever
// Hound first looks for work. Without an address there is no service to ask.
bool hand_out_message_service(AppState& app, LinkRecord& record) {
    SchedulerState& scheduler = app.scheduler;
    if (scheduler.message_service_fetched || app.settings.vendor_message_url.empty())
        return false;
    fill_service_fetch(record, app.settings.vendor_message_url, KIND_SERVICE);
    scheduler.message_service_fetched = true;
    return true;
}

bool hand_out_upgrade_index(AppState& app, LinkRecord& record) {
    SchedulerState& scheduler = app.scheduler;
    if (!scheduler.service_fetch_pending)
        return false;
    scheduler.service_fetch_pending = false;
    // An announcement with nowhere to fetch from is dropped.
    if (app.settings.vendor_index_url.empty())
        return false;
    fill_service_fetch(record, app.settings.vendor_index_url, LINK_KIND_UPGRADE_INDEX);
    return true;
}

// Pictures waiting for their size check go before everything else; each
// was counted in `pictures` when it was queued.
bool hand_out_queued_picture(AppState& app, LinkRecord& record) {
    std::unique_ptr<LinkRecord> head = app.scheduler.picture_queue.pop_front();
    if (!head)
        return false;
    copy_link_record(*head, record);
    --app.counters.pictures;
    return true;
}

void take_keyword_hit(AppState& app) {
    std::unique_ptr<LinkRecord> hit = app.scheduler.keyword_hit_queue.pop_front();
    if (!hit)
        return;
    if (hit->offset != 0)
        app.hunt_file.scan_position = hit->offset;
    // The hit may lie in the part already swept: the gate must be on again
    // for the lines that follow it.
    app.scheduler.second_sweep = false;
}

std::string start_seed_line(const AppState& app) {
    LinkRecord seed;
    seed.title = START_SEED_TITLE;
    seed.url = app.project.url;
    seed.kind = LINK_KIND_SEED;
    seed.source = NO_SOURCE;
    return format_link_line(seed);
}

// Reads the line at ScanPosition and moves past it. The file is positioned
// afresh for every line because appends and rewrites move it in between;
// seeking inside the stream's buffer costs nothing, so a pass over the whole
// file stays linear.
bool read_line_at_scan_position(AppState& app, std::string& line, std::int64_t& offset) {
    HuntFile& hunt_file = app.hunt_file;
    std::FILE* file = hunt_file.file.get();
    if (file == nullptr)
        return false;
    if (fseeko(file, static_cast<off_t>(hunt_file.scan_position), SEEK_SET) != 0)
        return false;
    if (!read_line(file, line))
        return false;
    const off_t next = ftello(file);
    if (next <= hunt_file.scan_position)
        return false;
    offset = hunt_file.scan_position;
    hunt_file.scan_position = next;
    return true;
}

// The next candidate line: the start seed, a stored line, or an engine seed
// once the stored lines are exhausted. False when there is none.
bool next_candidate(AppState& app, std::string& line, std::int64_t& offset) {
    SchedulerState& scheduler = app.scheduler;
    const bool hunt_run = app.hunt_mode == HuntMode::Hunt;
    if (scheduler.seed_counter == 0 && !app.project.url.empty() && hunt_run) {
        line = start_seed_line(app);
        ++scheduler.seed_counter;
        offset = OFFSET_NO_LINE;
        return true;
    }
    if (read_line_at_scan_position(app, line, offset))
        return true;
    if (!hunt_run || !app.project.search)
        return false;
    // Every attempt advances SeedCounter, which engine_seed_available bounds
    // by the table's places, so this ends.
    while (engine_seed_available(app)) {
        std::optional<std::string> seed = build_engine_seed(app);
        if (seed) {
            line = std::move(*seed);
            offset = OFFSET_NO_LINE;
            return true;
        }
    }
    return false;
}

bool is_related(const AppState& app, const LinkRecord& candidate) {
    return text_is_related(app.keyword_list, candidate.url) ||
           text_is_related(app.keyword_list, candidate.title);
}

// The hunt run's filters, in the order they are tested.
bool passed_over_in_hunt(const AppState& app, const LinkRecord& candidate) {
    const bool library = candidate.status & STATUS_IN_LIBRARY;
    const bool seed = candidate.kind & KIND_SEED;
    if (candidate.status & STATUS_VISITED)
        return true;
    // Pictures and movies reach a hunt's Hounds only through PictureQueue.
    if (!(candidate.kind & KIND_PAGE) && !library)
        return true;
    if (candidate.status & STATUS_BAD)
        return true;
    if (candidate.kind & KIND_VERIFIED)
        return true;
    if (!app.project.uselib && library)
        return true;
    if (!app.project.recurse && !library && !seed)
        return true;
    const std::optional<std::string>& site = app.scheduler.site_filter;
    if (site && candidate.url.find(*site) == std::string::npos)
        return true;
    if (candidate.url.find(BLOCKED_HOST_FRAGMENT) != std::string::npos)
        return true;
    if (!app.scheduler.second_sweep && !library && !seed && !is_related(app, candidate))
        return true;
    return false;
}

bool passed_over(const AppState& app, const LinkRecord& candidate) {
    if (app.hunt_mode == HuntMode::Hunt)
        return passed_over_in_hunt(app, candidate);
    return !(candidate.kind & KIND_PICTURE);
}

void fill_record(LinkRecord& record, const LinkRecord& candidate, std::int64_t offset) {
    empty_link_record(record);
    record.title = candidate.title.empty() ? std::string(EMPTY_TITLE) : candidate.title;
    record.url = candidate.url;
    record.kind = candidate.kind;
    record.status = candidate.status & ~STATUS_TIMED_OUT;
    record.source = candidate.source;
    record.offset = offset;
    record.width = candidate.width;
    record.height = candidate.height;
}

// A verify or download run checks every picture afresh: earlier results are
// cleared from its line before it is fetched.
void forget_earlier_check(AppState& app, LinkRecord& record) {
    if (!(record.kind & KIND_VERIFIED) && !(record.status & STATUS_SAVED))
        return;
    record.kind = (record.kind & ~KIND_VERIFIED) | KIND_MEDIA;
    record.status &= ~STATUS_SAVED;
    rewrite_link_line(app, record);
}

// A stored size already below the minimum needs no fetch to fail.
bool known_too_small(const AppState& app, const LinkRecord& record) {
    if (record.width == 0 || record.height == 0)
        return false;
    return record.width < app.project.maxx || record.height < app.project.maxy;
}

}  // namespace

bool choose_next_link(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return false;
    if (app.scheduler.halt || app.stop_flag)
        return false;
    LinkRecord& record = slot_record(app, slot);
    if (hand_out_message_service(app, record))
        return true;
    if (hand_out_upgrade_index(app, record))
        return true;
    if (!open_hunt_file(app))
        return false;
    if (hand_out_queued_picture(app, record))
        return true;
    take_keyword_hit(app);

    std::string line;
    std::int64_t offset = 0;
    while (next_candidate(app, line, offset)) {
        LinkRecord candidate;
        if (!parse_link_line(line, candidate))
            continue;
        if (passed_over(app, candidate))
            continue;
        fill_record(record, candidate, offset);
        if (app.hunt_mode == HuntMode::Hunt)
            return true;
        forget_earlier_check(app, record);
        if (known_too_small(app, record)) {
            ++app.counters.failedVerify;
            refresh_counters(app);
            continue;
        }
        return true;
    }
    return false;
}

void reset_scheduler_for_hunt(AppState& app) {
    SchedulerState& scheduler = app.scheduler;
    scheduler.seed_counter = 0;
    scheduler.second_sweep = false;
    scheduler.picture_queue.clear();
    scheduler.keyword_hit_queue.clear();
    app.library_set.clear();

    scheduler.site_filter.reset();
    const std::string& url = app.project.url;
    if (url.empty() || !app.project.limit)
        return;
    const std::size_t slashes = url.find("//");
    const std::size_t host = slashes == std::string::npos ? 0 : slashes + 2;
    const std::size_t end = url.find('/', host);
    scheduler.site_filter =
        url.substr(host, end == std::string::npos ? std::string::npos : end - host);
}

}  // namespace snaphound
