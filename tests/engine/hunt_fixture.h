#pragma once
// A hunt driven through the fake platform: a project file in a fresh working
// directory, the engine's event sink registered, and helpers that script one
// Hound's way from lookup to the server's last byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/hunt_control.h"
#include "engine/hunt_events.h"
#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "links/link_record.h"
#include "shell/app_state.h"
#include "support/fake_platform.h"
#include "support/test_support.h"

namespace snaphound::testing {

class HuntUi : public RecordingUi {
public:
    void hunt_finished() override { ++finished; }
    int finished = 0;
};

class HuntFixture : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        app.platform = &platform;
        platform.set_events(&events);
        app.settings.packcount = 1;
        app.project.search = 0;
    }
    void TearDown() override {
        platform.set_events(nullptr);
        close_hunt_file(app);
        TempDirTest::TearDown();
    }

    // Makes `path` the project, so that a table row starts from an empty
    // link list (the hunt must be stopped).
    void fresh_project(const std::string& path) {
        close_hunt_file(app);
        app.project_path = path;
    }

    // Appends a link line to the project file; returns its offset.
    std::int64_t add_link(const std::string& url, std::uint32_t kind = LINK_KIND_PAGE,
                          const std::string& title = "Page", std::int32_t width = 0,
                          std::int32_t height = 0) {
        EXPECT_TRUE(open_hunt_file(app));
        LinkRecord record;
        record.title = title;
        record.url = url;
        record.source = NO_SOURCE;
        record.kind = kind;
        record.width = width;
        record.height = height;
        const std::int64_t offset = append_link_line(app, record);
        EXPECT_GT(offset, 0);
        return offset;
    }

    // The link line stored at `offset`, as read back from the file.
    LinkRecord line_at(std::int64_t offset) {
        const std::string text = read_file(app.project_path);
        const std::size_t start = static_cast<std::size_t>(offset);
        LinkRecord record;
        EXPECT_TRUE(parse_link_line(text.substr(start, text.find('\n', start) - start), record));
        return record;
    }

    void start() {
        begin_hunt(app);
        platform.pump();
    }
    void time_out_ticks(int count) {
        for (int i = 0; i < count; ++i) {
            platform.tick(TIMER_TIMEOUT_TICK);
            platform.pump();
        }
    }

    HoundSlot& hound(int slot) { return app.slots[static_cast<std::size_t>(slot)]; }
    int socket_of(int slot) { return hound(slot).socket; }
    FakePlatform::FakeSocket& socket_state(int slot) { return platform.sockets[socket_of(slot)]; }
    std::string status(int slot) { return hound(slot).statusText; }
    // Every status line shown for the Hound, in order, without the leading blank.
    std::vector<std::string> statuses_of(int slot) {
        std::vector<std::string> out;
        for (const auto& [s, text] : ui.statuses)
            if (s == slot)
                out.push_back(text.substr(1));
        return out;
    }
    bool was_shown(int slot, const std::string& text) {
        for (const std::string& shown : statuses_of(slot))
            if (shown == text)
                return true;
        return false;
    }
    bool called(const std::string& call) {
        for (const std::string& c : platform.calls)
            if (c == call)
                return true;
        return false;
    }

    // The Hound's lookup answers with the loopback address and its connect
    // completes; the request is sent.
    void connect(int slot) {
        ASSERT_TRUE(platform.finish_lookup(slot, ipv4("127.0.0.1")));
        platform.pump();
        ASSERT_TRUE(platform.finish_connect(socket_of(slot)));
        platform.pump();
    }
    // The server answers with `bytes`; with `close` it then closes.
    void serve(int slot, const std::string& bytes, bool close = true) {
        const int socket = socket_of(slot);
        platform.arrive(socket, bytes);
        if (close)
            platform.close_by_peer(socket);
        platform.pump();
    }

    HuntUi ui;
    AppState app{ui};
    FakePlatform platform;
    HuntEvents events{app};
};

inline const std::string PAGE_RESPONSE =
    "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><title>Boats</title>sailing</html>";

}  // namespace snaphound::testing
