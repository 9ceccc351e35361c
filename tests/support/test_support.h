/*
 * Declares fixtures shared by the tests. TempDirTest gives each test its own temporary working
 * directory, and the two helpers read and write whole files. RecordingUi is a Ui with no logic
 * beyond recording. Messages, confirmations, statuses and progress texts are appended in call
 * order. The counter callbacks keep only their latest values and count how often they were called.
 * confirm answers with whatever confirm_answer holds.
 */
#pragma once
// Shared test fixtures: a temporary working directory and a recording Ui.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/hunt_counters.h"
#include "platform/ui.h"

namespace snaphound::testing {

// Creates a fresh directory, makes it the working directory for the test and
// removes it afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // dir() stays empty until SetUp has created the directory.
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    // old_cwd_ stays empty when getcwd fails, and TearDown then skips changing back.
    std::string old_cwd_;
};

// Whole-file helpers.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Records everything the core shows; answers confirmations from a script.
class RecordingUi : public Ui {
public:
    void message_box(const std::string& caption, const std::string& text) override {
        messages.emplace_back(caption, text);
    }
    bool confirm(const std::string& caption, const std::string& text) override {
        confirmations.emplace_back(caption, text);
        // The question is recorded before answering. Because confirm_answer defaults to true, a
        // test that never sets it sees every confirmation accepted.
        return confirm_answer;
    }
    void hound_status(int slot, const std::string& text) override {
        statuses.emplace_back(slot, text);
    }
    // Only the latest counters survive, so counter_refreshes is what shows how many times they
    // were displayed.
    void show_counters(const HuntCounters& c, bool hunting) override {
        last_counters = c;
        last_hunting = hunting;
        ++counter_refreshes;
    }
    void loading_progress(const HuntCounters& c) override {
        last_loading = c;
        ++loading_refreshes;
    }
    void progress(const std::string& text) override { progress_texts.push_back(text); }
    void set_main_window_state(MainWindowState s) override { window_state = s; }
    void set_verified_label(const std::string& label) override { verified_label = label; }

    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::pair<std::string, std::string>> confirmations;
    std::vector<std::pair<int, std::string>> statuses;
    std::vector<std::string> progress_texts;
    HuntCounters last_counters;
    HuntCounters last_loading;
    bool last_hunting = false;
    int counter_refreshes = 0;
    int loading_refreshes = 0;
    bool confirm_answer = true;
    // window_state reads Idle until set_main_window_state is first called.
    MainWindowState window_state = MainWindowState::Idle;
    std::string verified_label;
};

}  // namespace snaphound::testing
