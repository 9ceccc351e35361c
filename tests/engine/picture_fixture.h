#pragma once
// A Hound in the middle of fetching a picture, for the verification and
// saving tests: an open project, a slot with a socket on the fake platform,
// and a response buffer filled by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/hunt_file_ops.h"
#include "links/link_line.h"
#include "shell/app_state.h"
#include "support/fake_platform.h"
#include "support/files.h"
#include "support/link_lines.h"
#include "support/test_support.h"

namespace snaphound::testing {

inline std::string picture_fixture(const std::string& name) {
    return read_file(std::string(SNAPHOUND_SOURCE_DIR) + "/tests/data/pictures/" + name);
}

inline std::string http_response(const std::string& body,
                                 const std::string& status = "HTTP/1.0 200 OK") {
    return status + "\r\nContent-Type: image/jpeg\r\n\r\n" + body;
}

class PictureSlotTest : public TempDirTest {
protected:
    static constexpr int SLOT = 0;

    void SetUp() override {
        TempDirTest::SetUp();
        app.platform = &platform;
        app.project.updatelib = 0;
        ASSERT_TRUE(open_hunt_file(app));
    }
    void TearDown() override {
        close_hunt_file(app);
        TempDirTest::TearDown();
    }

    // Puts a picture link into the slot with an open socket. With `stored`
    // the link has a line in the project file; else it is a queued picture.
    LinkRecord& fetch(const std::string& url, bool stored = true, int width = 0, int height = 0) {
        HoundSlot& hound = slot();
        hound.link = std::make_unique<LinkRecord>();
        LinkRecord& link = *hound.link;
        link.title = "A picture";
        link.url = url;
        link.source = "http://127.0.0.1/gallery.htm";
        link.kind = LINK_KIND_PICTURE;
        link.width = width;
        link.height = height;
        if (stored)
            link.offset = append_link_line(app, link);
        int error = 0;
        hound.socket = platform.create_socket(error);
        hound.state = HoundState::Receiving;
        return link;
    }

    // The response as received so far; the buffer is larger, zero-filled
    // behind it, as the transfer keeps it.
    void receive(const std::string& bytes) {
        HoundSlot& hound = slot();
        hound.buffer.assign(bytes.size() + 300, '\0');
        std::copy(bytes.begin(), bytes.end(), hound.buffer.begin());
        hound.received = bytes.size();
    }

    HoundSlot& slot() { return app.slots[SLOT]; }
    LinkRecord& link() { return *slot().link; }
    bool slot_closed() { return slot().socket == 0; }
    int wakes() const {
        int n = 0;
        for (const std::string& call : platform.calls) n += call == "post_wake";
        return n;
    }
    std::string last_status() const {
        return ui.statuses.empty() ? std::string() : ui.statuses.back().second;
    }

    // Every link line of the project file, in file order.
    std::vector<LinkRecord> link_lines() {
        fflush(app.hunt_file.file.get());
        return testing::link_lines(app.project_path);
    }

    RecordingUi ui;
    FakePlatform platform;
    AppState app{ui};
};

}  // namespace snaphound::testing
