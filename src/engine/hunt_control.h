#pragma once
// Stopping a running hunt from the project operations (Clear, Reset).

namespace snaphound {

struct AppState;

// Stops the running hunt: the Hounds are closed and `running` is cleared.
// Callers that rebuild the project file raise the scheduler's halt flag
// around the call so that no Hound takes a new link meanwhile.
void stop_hunt(AppState& app);

}  // namespace snaphound
