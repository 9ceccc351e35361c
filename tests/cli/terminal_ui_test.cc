// What snaphound-cli shows: status lines printed once each without a
// terminal, a display redrawn in place on one.

#include "cli/terminal_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace snaphound::testing {
namespace {

// A FILE* whose bytes the test can read back.
class Capture {
public:
    Capture() : file_(std::tmpfile()) {}
    ~Capture() {
        if (file_)
            std::fclose(file_);
    }
    std::FILE* file() { return file_; }
    std::string text() {
        std::fflush(file_);
        std::string out;
        std::rewind(file_);
        char block[1024];
        std::size_t n = 0;
        while ((n = std::fread(block, 1, sizeof block, file_)) > 0) out.append(block, n);
        return out;
    }

private:
    std::FILE* file_;
};

TEST(TerminalUiLines, EachChangedStatusIsPrintedOnce) {
    Capture out, err;
    TerminalUi ui(out.file(), err.file(), false, 80);
    ui.begin_hunt_display(3);
    ui.hound_status(0, " ");  // cleared before anything was shown
    ui.hound_status(0, " Contacting 127.0.0.1");
    ui.hound_status(0, " Contacting 127.0.0.1");
    ui.hound_status(2, " Reading: 228");
    ui.hound_status(20, " out of range");
    ui.hound_status(0, " ");  // cleared after something was shown
    ui.refresh_display();
    ui.end_hunt_display();
    EXPECT_EQ(out.text(), "Hound 1: Contacting 127.0.0.1\nHound 3: Reading: 228\nHound 1: \n");

    ui.message_box("Error", "Unable to open file 'x.hnt'");
    EXPECT_FALSE(ui.confirm("Confirm", "Proceed?"));
    EXPECT_EQ(err.text(), "Unable to open file 'x.hnt'\nConfirm: Proceed? (answered No)\n");
}

// A question the command line has answered is answered Yes without a line;
// afterwards the cautious answer is back.
TEST(TerminalUiLines, QuestionsAreAnsweredYesOnlyWhileTheCommandLineAnswers) {
    Capture out, err;
    TerminalUi ui(out.file(), err.file(), false, 80);
    {
        const AnswerYes answered(ui);
        EXPECT_TRUE(ui.confirm("Confirmation", "Create It?"));
    }
    EXPECT_FALSE(ui.confirm("Confirm", "Proceed?"));
    EXPECT_EQ(err.text(), "Confirm: Proceed? (answered No)\n");
    EXPECT_EQ(out.text(), "");
}

// Page titles and addresses reach the status lines: their control
// characters must not reach the terminal.
TEST(TerminalUiLines, ControlCharactersAreNotPassedOn) {
    Capture out, err;
    TerminalUi ui(out.file(), err.file(), false, 80);
    ui.hound_status(0,
                    " Downloading \x1b]0;owned\x07 \x9b"
                    "2J caf\xE9");
    ui.message_box("Error", "Unable to write to \x1b[2Jpic.jpg");
    EXPECT_EQ(out.text(), "Hound 1: Downloading ?]0;owned? ?2J caf\xE9\n");
    EXPECT_EQ(err.text(), "Unable to write to ?[2Jpic.jpg\n");
}

TEST(TerminalUiLive, RedrawsTheHoundsAndCountersInPlace) {
    Capture out, err;
    TerminalUi ui(out.file(), err.file(), true, 28);
    ui.begin_hunt_display(2);
    ui.hound_status(0, " Contacting 127.0.0.1");
    // Nothing is drawn until the display is refreshed.
    EXPECT_EQ(out.text(), "");

    HuntCounters c;
    c.pictures = 5;
    c.failedVerify = 1;
    c.links = 3;
    c.pagesVisited = 4;  // more visited than links: pending shows 0
    ui.show_counters(c, true);
    ui.refresh_display();
    const std::string first = out.text();
    EXPECT_EQ(first,
              "\r\x1b[2KHound 1: Contacting 127.0.0\n"  // cut to the width less one
              "\r\x1b[2KHound 2:\n"
              "\r\x1b[2KPics: 4  Movies: 0  Links: \n");

    // Nothing changed: no redraw.
    ui.refresh_display();
    EXPECT_EQ(out.text(), first);

    // A change redraws the whole block over the old one.
    ui.hound_status(1, " Hunt Complete");
    ui.end_hunt_display();
    EXPECT_EQ(out.text().substr(first.size()),
              "\x1b[3A\r\x1b[2KHound 1: Contacting 127.0.0\n"
              "\r\x1b[2KHound 2: Hunt Complete\n"
              "\r\x1b[2KPics: 4  Movies: 0  Links: \n");

    // After the hunt, status lines are printed as lines again.
    ui.hound_status(0, " Hunt Cancelled");
    EXPECT_NE(out.text().find("Hound 1: Hunt Cancelled\n"), std::string::npos);
}

TEST(TerminalUiLive, AMessageStartsAFreshBlockBelowIt) {
    Capture out, err;
    TerminalUi ui(out.file(), err.file(), true, 80);
    ui.begin_hunt_display(1);
    ui.refresh_display();
    const std::size_t drawn = out.text().size();
    ui.message_box("Error", "Unable to write to pics/a.jpg");
    ui.refresh_display();
    // Redrawn below the message, not over it.
    const std::string again = out.text().substr(drawn);
    EXPECT_EQ(again.find("\x1b[2A"), std::string::npos) << again;
    EXPECT_EQ(again.rfind("\r\x1b[2KHound 1:\n", 0), 0u) << again;
}

TEST(TerminalUiLive, CounterLineUsesTheStatusWindowLabels) {
    HuntCounters c;
    c.pictures = 7;
    c.movies = 3;
    c.links = 29;
    c.pagesVisited = 26;
    c.badLinks = 1;
    c.unrelated = 1;
    c.verified = 7;
    c.totalBytes = 123456;
    EXPECT_EQ(TerminalUi::counter_line(c, "Downloaded:"),
              "Pics: 7  Movies: 3  Links: 29  Visited Links: 28  Downloaded: 7  Bad Links: 1  "
              "Total Bytes: 123456  Pending Links: 1");
}

TEST(TerminalUiFinish, HuntFinishedCallsTheHandler) {
    Capture out, err;
    TerminalUi ui(out.file(), err.file(), false, 80);
    ui.hunt_finished();  // no handler: nothing happens
    int calls = 0;
    ui.on_hunt_finished([&calls] { ++calls; });
    ui.hunt_finished();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace snaphound::testing
