#pragma once

namespace snaphound {

struct AppState;

// Reset Project: rebuilds the body through "shound.tmp", dropping bad,
// unrelated, reserved and duplicate lines and making every other link pending
// again. The project is left unchanged when the scratch copy or the new file
// cannot be opened.
bool reset_hunt_file(AppState& app);

}  // namespace snaphound
