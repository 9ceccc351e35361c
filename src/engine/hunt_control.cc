/*
 * Runs a hunt's life and keeps the Hound slots in order. begin_hunt resets the per-hunt state,
 * starts the time-out and fast timers, and posts one time-out tick. From then on the ticks call
 * run_step for the Hounds in use; time_out_tick also counts each slot's ticks towards a retry at
 * 10 and abandonment past 20. A failed link goes through mark_bad or close_slot; close_slot makes
 * the slot Idle, cancels a pending lookup and closes its socket. Once no slot is busy,
 * check_end_of_hunt either starts a second sweep of the hunt file or calls finish_hunt, which uses
 * the same stop_hunt as cancel_hunt and shutdown_hunt.
 */
#include "engine/hunt_control.h"

#include <string>

#include "engine/hunt_display.h"
#include "engine/response_handling.h"
#include "engine/transfer.h"
#include "links/hunt_file_ops.h"
#include "links/scheduler.h"
#include "page/keyword_query.h"
#include "reports/report_writer.h"
#include "shell/app_state.h"
#include "store/project_file.h"
#include "store/settings_file.h"
#include "store/url_library.h"

namespace snaphound {

namespace {

HoundSlot& slot_at(AppState& app, int slot) {
    return app.slots[static_cast<std::size_t>(slot)];
}

// True in both Verify and Download runs.
bool verify_or_download_run(const AppState& app) {
    return app.hunt_mode != HuntMode::Hunt;
}

// Called after `running` is set and before the timers start, so the first tick already sees fresh
// queues and keywords.
void reset_per_hunt_state(AppState& app) {
    app.counters.totalBytes = 0;
    app.counters.failedVerify = 0;
    // Seeds, sweep flag, queues, LibrarySet and SiteFilter.
    reset_scheduler_for_hunt(app);
    load_library_into_hunt(app);
    build_keyword_list(app.project.keywords, app.keyword_list);
}

// Unlike close_slot, this also frees the buffer's memory.
void release_slot(AppState& app, int slot) {
    close_slot(app, slot);
    HoundSlot& hound = slot_at(app, slot);
    hound.buffer = {};
    hound.received = 0;
}

// The reports of a finished hunt are built between stopping the hunt and
// telling the front end that it is over, so the front end can open them.
void write_reports_for_finished_hunt(AppState& app) { write_reports(app, ReportMode::Full); }

void finish_hunt(AppState& app) {
    hound_status(app, -1, "Hunt Complete");
    // In this case hunt_finished is not called and the wait cursor is left untouched.
    if (app.scheduler.service_fetch_pending) {
        // The upgrade index is still to be fetched: the reports wait.
        stop_hunt(app);
        return;
    }
    app.ui.set_wait_cursor(true);
    stop_hunt(app);
    write_reports_for_finished_hunt(app);
    app.ui.hunt_finished();
    app.ui.set_wait_cursor(false);
}

// Step 3 of the time-out tick: a slot that made no progress for too long.
void abandon_slot(AppState& app, int slot) {
    // Resetting the ticks lets the slot start counting again from zero for its next link.
    HoundSlot& hound = slot_at(app, slot);
    hound.ticks = 0;
    hound_status(app, slot, "Timeout Error...(Abort)");
    // A slot that has data is judged on what it received instead of being marked bad.
    if (hound.received != 0) {
        close_slot(app, slot);
        // With verification on, a cut-off answer is not worth judging.
        if (!app.project.verify)
            handle_response(app, slot);
        return;
    }
    if (hound.link)
        hound.link->status |= STATUS_TIMED_OUT;
    mark_bad(app, slot);
    // The slot is now Idle, so its step can take the next link at once.
    run_step(app, slot);
}

}  // namespace

// For example, a packcount of 0 gives 1 and a packcount of 25 gives 20.
int hounds_in_use(const AppState& app) {
    const int count = app.settings.packcount;
    if (count < 1)
        return 1;
    if (count > HOUND_SLOTS)
        return HOUND_SLOTS;
    return count;
}

bool downloading(const AppState& app) {
    return app.project.download != 0 || app.hunt_mode == HuntMode::Download;
}

void begin_hunt(AppState& app) {
    // Verify and Download runs count verified pictures again from zero. Earlier ones go back into
    // `pictures`, and size_passed takes each newly verified one out again.
    if (verify_or_download_run(app)) {
        app.counters.pictures += app.counters.verified;
        app.counters.verified = 0;
        refresh_counters(app);
    }
    app.ui.set_verified_label(downloading(app) ? "Downloaded:" : "Verified:");
    if (app.platform == nullptr) {
        hound_status(app, 0, "ERROR: Failed to initialize Winsock");
        return;
    }
    refresh_counters(app);
    app.ui.set_wait_cursor(true);
    app.running = true;
    hound_status(app, -1, "");
    app.ui.set_main_window_state(MainWindowState::Hunting);
    app.stop_flag = false;
    reset_per_hunt_state(app);
    app.ui.set_wait_cursor(false);

    // A timeout setting of 0 or less becomes 1.
    const int period = app.settings.timeout < 1 ? 1 : app.settings.timeout;
    app.platform->start_timer(TIMER_TIMEOUT_TICK, period);
    app.platform->start_timer(TIMER_FAST_TICK, FAST_TICK_MS);
    // The first Hounds start at once instead of a whole period later.
    app.platform->post_timer(TIMER_TIMEOUT_TICK);
}

void stop_hunt(AppState& app) {
    // Clearing `running` first makes both tick loops stop acting, even for ticks that are already
    // queued.
    app.running = false;
    app.counters.failedVerify = 0;
    app.ui.set_wait_cursor(true);
    if (app.platform != nullptr) {
        app.platform->stop_timer(TIMER_TIMEOUT_TICK);
        app.platform->stop_timer(TIMER_FAST_TICK);
    }
    // All 20 slots are closed, not only those in use, because retired slots may still hold
    // sockets.
    for (int slot = 0; slot < HOUND_SLOTS; ++slot) close_slot(app, slot);
    close_hunt_file(app);
    app.ui.set_main_window_state(MainWindowState::Idle);
    app.ui.set_wait_cursor(false);
    refresh_counters(app);
    app.scheduler.service_fetch_pending = false;
}

void cancel_hunt(AppState& app) {
    // The stop flag is raised before the stop so that nothing taking part in it starts new work.
    app.stop_flag = true;
    stop_hunt(app);
    hound_status(app, -1, "Hunt Cancelled");
}

void shutdown_hunt(AppState& app) {
    app.stop_flag = true;
    stop_hunt(app);
    write_project_header(app);
    write_settings(app);
    // Release frees every slot's buffer, which a plain stop leaves in place.
    for (int slot = 0; slot < HOUND_SLOTS; ++slot) release_slot(app, slot);
    app.scheduler.picture_queue.clear();
    app.scheduler.keyword_hit_queue.clear();
}

void close_slot(AppState& app, int slot) {
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    HoundSlot& hound = slot_at(app, slot);
    // The link record is kept, so the status the link was given stays readable.
    hound.state = HoundState::Idle;
    hound.ticks = 0;
    // A lookup still under way would otherwise answer for a link the slot
    // has given up.
    if (hound.lookup_pending) {
        hound.lookup_pending = false;
        if (app.platform != nullptr)
            app.platform->cancel_lookup(slot);
    }
    if (hound.socket != 0) {
        if (app.platform != nullptr)
            app.platform->close_socket(hound.socket);
        hound.socket = 0;
    }
}

// Slots from `count` up to 19 lose their status line, socket and link record. A negative count
// releases all 20.
void retire_slots(AppState& app, int count) {
    if (count < 0)
        count = 0;
    for (int slot = count; slot < HOUND_SLOTS; ++slot) {
        hound_status(app, slot, "");
        close_slot(app, slot);
        slot_at(app, slot).link.reset();
    }
}

void mark_bad(AppState& app, int slot) {
    HoundSlot& hound = slot_at(app, slot);
    hound.state = HoundState::Idle;
    if (!hound.link)
        return;
    LinkRecord& link = *hound.link;
    link.status |= STATUS_BAD;
    // Seed and service links get STATUS_BAD but are neither counted nor rewritten.
    if ((link.kind & (KIND_SEED | KIND_SERVICE)) != 0)
        return;
    // Only hunt runs count bad links, and reserved links never count.
    if (app.hunt_mode == HuntMode::Hunt && (link.kind & KIND_RESERVED) == 0)
        ++app.counters.badLinks;
    refresh_counters(app);
    rewrite_link_line(app, link);
}

void wake(AppState& app) {
    if (app.platform != nullptr)
        app.platform->post_wake();
}

void time_out_tick(AppState& app) {
    const int count = hounds_in_use(app);
    // The loop also checks `running`, because a step can end the hunt partway through.
    for (int slot = 0; slot < count && app.running; ++slot) {
        HoundSlot& hound = slot_at(app, slot);
        ++hound.ticks;
        // At tick 10 the step runs once as a retry. In that same tick, an Idle or Receiving slot
        // runs its step again below.
        if (hound.ticks == TICKS_RETRY) {
            hound_status(app, slot, "Timeout Error...(Retry)");
            run_step(app, slot);
        }
        // At tick 21 the slot is abandoned, and abandon_slot sets its ticks back to 0.
        if (hound.ticks > TICKS_ABORT) {
            abandon_slot(app, slot);
        } else if (hound.state == HoundState::Idle || hound.state == HoundState::Receiving) {
            run_step(app, slot);
        }
    }
}

void fast_tick(AppState& app) {
    const int count = hounds_in_use(app);
    for (int slot = 0; slot < count && app.running; ++slot) {
        HoundSlot& hound = slot_at(app, slot);
        if (hound.state == HoundState::Receiving && hound.socket != 0) {
            // A second source of read notifications: a peer that has closed
            // shows up here even when no readable event comes.
            char chunk[READ_PIECE];
            // A peek that does not fail means data or a closed peer, so the Receiving step is run.
            if (!app.platform->peek(hound.socket, chunk, sizeof chunk).failed())
                run_step(app, slot);
        }
        if (hound.state == HoundState::Idle && app.running)
            run_step(app, slot);
    }
}

void check_end_of_hunt(AppState& app) {
    for (const HoundSlot& hound : app.slots)
        if (hound.state != HoundState::Idle)
            return;
    // When the time-out timer is no longer running, the hunt has already stopped, so nothing is
    // finished twice.
    if (app.platform == nullptr || !app.platform->timer_running(TIMER_TIMEOUT_TICK))
        return;
    // The second sweep happens only once per hunt, only in hunt runs, and only when the hunt file
    // opens; scanning then restarts from the top.
    if (app.hunt_mode == HuntMode::Hunt && open_hunt_file(app) && !app.scheduler.second_sweep) {
        // Lines passed over by the relevance gate get one more chance.
        app.scheduler.second_sweep = true;
        app.hunt_file.scan_position = 0;
        return;
    }
    finish_hunt(app);
}

}  // namespace snaphound
