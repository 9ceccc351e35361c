#include "engine/hunt_display.h"

#include "shell/app_state.h"

namespace snaphound {

namespace {

void show_one(AppState& app, int slot, const std::string& line) {
    HoundSlot& hound = app.slots[static_cast<std::size_t>(slot)];
    hound.statusText = line;
    app.ui.hound_status(slot, line);
}

int hounds_in_use(const AppState& app) {
    int count = app.settings.packcount;
    if (count < 1)
        return 1;
    if (count > HOUND_SLOTS)
        return HOUND_SLOTS;
    return count;
}

}  // namespace

void hound_status(AppState& app, int slot, const std::string& text) {
    if (slot < -1 || slot >= HOUND_SLOTS)
        return;
    // The status lines are one row wide: the blank separates the text from the
    // line's left edge and is not counted in the 79.
    std::string line = " ";
    line.append(text, 0, HOUND_STATUS_MAX);
    if (slot >= 0) {
        show_one(app, slot, line);
        return;
    }
    const int count = hounds_in_use(app);
    for (int i = 0; i < count; ++i) show_one(app, i, line);
}

void refresh_counters(AppState& app) {
    app.ui.show_counters(app.counters, app.running);
}

}  // namespace snaphound
