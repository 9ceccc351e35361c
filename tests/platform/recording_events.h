#pragma once
// An EngineEvents sink for the platform tests: writes each event as a line
// ("wake", "timer 5", "lookup 0 127.0.0.1 0", "connect 7 0", "readable 7 0")
// and lets a test react to an event from inside its handler.

#include <arpa/inet.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace snaphound::testing {

class RecordingEvents : public EngineEvents {
public:
    void connect_done(int socket, int error) override {
        record("connect " + std::to_string(socket) + " " + std::to_string(error));
    }
    void data_readable(int socket, int error) override {
        record("readable " + std::to_string(socket) + " " + std::to_string(error));
    }
    void wake() override { record("wake"); }
    void lookup_done(int slot, std::uint32_t address, int error) override {
        in_addr a{};
        a.s_addr = address;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &a, text, sizeof text);
        record("lookup " + std::to_string(slot) + " " + text + " " + std::to_string(error));
    }
    void timer(int id) override { record("timer " + std::to_string(id)); }

    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& e : events) {
            n += e == line ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> events;
    // Called after each event is recorded, with its line.
    std::function<void(const std::string&)> on_event;

private:
    void record(const std::string& line) {
        events.push_back(line);
        if (on_event) {
            on_event(line);
        }
    }
};

}  // namespace snaphound::testing
