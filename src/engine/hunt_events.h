#pragma once
// Routes the platform's events to the Hounds. The front end registers one
// with `app.platform->set_events()` before a hunt begins; it must outlive the
// registration.

#include <cstdint>

#include "platform/platform.h"

namespace snaphound {

struct AppState;

class HuntEvents final : public EngineEvents {
public:
    explicit HuntEvents(AppState& app) : app_(app) {}

    // For the Hound (among the first `packcount`) whose connect is under way
    // on `socket`: Connected and its step, or the failure in its status line
    // and its link marked bad. Any other socket is ignored.
    void connect_done(int socket, int error) override;
    // For the Hound transferring on `socket`: Receiving and its step, or the
    // error in its status line and its link marked bad. Idle Hounds and
    // unknown sockets are ignored.
    void data_readable(int socket, int error) override;
    // Runs the step of the first idle Hound, while a hunt runs.
    void wake() override;
    void lookup_done(int slot, std::uint32_t address, int error) override;
    // The fast tick (1102) or the time-out tick (any other id).
    void timer(int id) override;

private:
    // The index of the Hound in use whose socket is `socket`, or -1.
    int slot_of_socket(int socket) const;

    AppState& app_;
};

}  // namespace snaphound
