// Until the hunt controller exists, stopping a hunt only marks it stopped.
// The definition is weak so that the controller's own replaces it.

#include "engine/hunt_control.h"

#include "shell/app_state.h"

namespace snaphound {

__attribute__((weak)) void stop_hunt(AppState& app) {
    app.running = false;
}

}  // namespace snaphound
