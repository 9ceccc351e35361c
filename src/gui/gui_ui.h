#pragma once
// The Ui of the desktop program: message boxes and questions as Qt message
// boxes over the main window, Hound lines and counters in the main window and
// in the Hunting Status dialog while it is open, the Loading and Working
// dialogs, and the wait cursor.

#include <QPointer>

#include <memory>

#include "gui/dialogs.h"
#include "platform/ui.h"

namespace snaphound {

class MainWindow;
class HuntingStatusDialog;
class LoadingDialog;
struct AppState;

class GuiUi : public Ui {
public:
    GuiUi();
    ~GuiUi() override;
    GuiUi(const GuiUi&) = delete;
    GuiUi& operator=(const GuiUi&) = delete;

    void message_box(const std::string& caption, const std::string& text) override;
    bool confirm(const std::string& caption, const std::string& text) override;
    void hound_status(int slot, const std::string& text) override;
    void show_counters(const HuntCounters& counters, bool hunting) override;
    void loading_progress(const HuntCounters& counters) override;
    // The first text opens the "Working......" dialog; it closes once the
    // event loop runs again, that is when the reports are written.
    void progress(const std::string& text) override;
    void set_wait_cursor(bool on) override;
    void set_main_window_state(MainWindowState state) override;
    void set_verified_label(const std::string& label) override;
    // The finished hunt's index page opens in the browser.
    void hunt_finished() override;
    // The main window is closed as by Quit, once the current event is done.
    void request_exit() override;

    // Wiring, done by the front end.
    void attach(AppState* app, MainWindow* window) {
        app_ = app;
        window_ = window;
    }
    void set_status_dialog(HuntingStatusDialog* dialog) { status_ = dialog; }
    void set_loading_dialog(LoadingDialog* dialog) { loading_ = dialog; }

    // For tests: questions are answered with `answer` instead of being asked.
    void answer_questions_with(bool answer) {
        scripted_ = true;
        scripted_answer_ = answer;
    }
    // For tests: message boxes are only counted.
    int messages_shown() const { return messages_; }

private:
    AppState* app_ = nullptr;
    MainWindow* window_ = nullptr;
    HuntingStatusDialog* status_ = nullptr;
    LoadingDialog* loading_ = nullptr;
    // Parented to the main window, which may go first.
    QPointer<WorkingDialog> working_;
    int wait_depth_ = 0;
    bool scripted_ = false;
    bool scripted_answer_ = false;
    int messages_ = 0;
};

}  // namespace snaphound
