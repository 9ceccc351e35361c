#pragma once
// The hunt controller: the hunt's life (begin, stop, cancel, shutdown), the
// Hound slots' housekeeping, the two ticks and the end-of-hunt decision. All
// on the event-loop thread; the platform is `app.platform`.

namespace snaphound {

struct AppState;

inline constexpr int TIMER_TIMEOUT_TICK = 1434;  // period: settings `timeout`
inline constexpr int TIMER_FAST_TICK = 1102;
inline constexpr int FAST_TICK_MS = 50;
inline constexpr int MAX_STEP_DEPTH = 20;
inline constexpr int TICKS_RETRY = 10;
inline constexpr int TICKS_ABORT = 20;

// The Hounds that take part in routing and ticks: `packcount` held to 1-20.
int hounds_in_use(const AppState& app);
// Pictures are downloaded in this run: the project's `download` flag or a
// download run.
bool downloading(const AppState& app);

// Starts a hunt in `app.hunt_mode` with the current settings. Without a
// platform it shows "ERROR: Failed to initialize Winsock" and does not begin.
// The front end must have registered a HuntEvents sink with the platform.
void begin_hunt(AppState& app);
// Stops the running hunt: ticks stopped, every slot closed, hunt file closed.
// Callers that rebuild the project file raise the scheduler's halt flag
// around the call so that no Hound takes a new link meanwhile.
void stop_hunt(AppState& app);
// The user's Cancel: stop flag, stop, "Hunt Cancelled" on every Hound.
void cancel_hunt(AppState& app);
// The program is closing: stop, save the project header and the settings,
// release every slot.
void shutdown_hunt(AppState& app);

// Idle, no ticks, socket closed and a pending lookup forgotten; the buffer
// stays until the slot's next Idle step.
void close_slot(AppState& app, int slot);
// Releases slots `count`..19 (after `packcount` was lowered).
void retire_slots(AppState& app, int count);
// The slot's link failed: STATUS_BAD, counted in a hunt run, line rewritten.
void mark_bad(AppState& app, int slot);
// Posts the wake event (never runs a step directly).
void wake(AppState& app);

// Both ticks do nothing while no hunt runs (a tick queued before the stop
// may still arrive).
void time_out_tick(AppState& app);
void fast_tick(AppState& app);
// Called by the Idle step when the scheduler has nothing: second sweep or
// "Hunt Complete".
void check_end_of_hunt(AppState& app);

}  // namespace snaphound
