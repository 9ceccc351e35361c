#pragma once
// A project opened in a temporary directory, with Hound 1 on a page, for the
// scanner and admission tests.

#include <cstdio>
#include <memory>
#include <string>

#include "links/hunt_file_ops.h"
#include "links/link_record.h"
#include "shell/app_state.h"
#include "support/link_lines.h"
#include "support/test_support.h"

namespace snaphound::testing {

inline constexpr const char* PAGE_URL = "http://gallery.example.com/cars/red/index.htm";

class ScannerTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        app.project_path = "scan.hnt";
        ASSERT_TRUE(open_hunt_file(app));
        std::fflush(app.hunt_file.file.get());
        body_start_ = read_file("scan.hnt").size();
        set_page(PAGE_URL);
    }
    void TearDown() override {
        close_hunt_file(app);
        TempDirTest::TearDown();
    }

    LinkRecord& set_page(const std::string& url, std::uint32_t kind = KIND_PAGE) {
        auto& link = app.slots[0].link;
        link = std::make_unique<LinkRecord>();
        link->title = "Page";
        link->url = url;
        link->kind = kind;
        link->offset = 700;
        return *link;
    }

    // Everything appended after the header.
    std::string body() {
        if (app.hunt_file.file)
            std::fflush(app.hunt_file.file.get());
        return read_file("scan.hnt").substr(body_start_);
    }

    // A link line, laid out independently of the production formatter.
    static std::string line(std::string title, const std::string& url, int kind, int status = 0,
                            int width = 0, int height = 0, const std::string& source = PAGE_URL) {
        return hand_made_link_line(std::move(title), url, kind, status, width, height, source);
    }

    RecordingUi ui;
    AppState app{ui};

  private:
    std::size_t body_start_ = 0;
};

}  // namespace snaphound::testing
