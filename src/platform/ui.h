#pragma once
// What the core needs from a front end: messages, confirmations, status lines,
// counters and progress. The GUI implements it with widgets, the CLI on a
// terminal, the tests with a recorder. Called on the event-loop thread only.

#include <string>

namespace snaphound {

struct HuntCounters;

enum class MainWindowState { Idle, Hunting };

class Ui {
public:
    virtual ~Ui() = default;

    // A message box; caption is "Error" for failures.
    virtual void message_box(const std::string& caption, const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const std::string& caption, const std::string& text) = 0;
    // One Hound's status line (slot 0-19), already cut and with its leading blank.
    virtual void hound_status(int slot, const std::string& text) = 0;
    // The counters changed; `verified_label` is "Verified:" or "Downloaded:".
    virtual void show_counters(const HuntCounters& counters, bool hunting) = 0;
    // The loading dialog's counters while a project loads.
    virtual void loading_progress(const HuntCounters& counters) { (void)counters; }
    // Progress of long work ("Writing Reports. Please Wait....", lines done).
    virtual void progress(const std::string& text) { (void)text; }
    virtual void set_wait_cursor(bool on) { (void)on; }
    virtual void set_main_window_state(MainWindowState state) { (void)state; }
    virtual void set_verified_label(const std::string& label) { (void)label; }
    // The hunt has ended ("Hunt Complete" shown, reports written); the CLI
    // leaves its loop here, the desktop opens the index page.
    virtual void hunt_finished() {}
    // The program must end as after Quit (the vendor's BYE).
    virtual void request_exit() {}
};

// A Ui that shows nothing and answers No; for tools and tests that do not care.
class NullUi : public Ui {
public:
    void message_box(const std::string&, const std::string&) override {}
    bool confirm(const std::string&, const std::string&) override { return false; }
    void hound_status(int, const std::string&) override {}
    void show_counters(const HuntCounters&, bool) override {}
};

}  // namespace snaphound
