#pragma once
// The Ui of snaphound-cli: message boxes become lines on standard error,
// questions are answered No (Yes where the command line has already given
// the answer), Hound status lines are printed when they change.
//
// During a hunt (between begin_hunt_display and end_hunt_display) a terminal
// gets a live display instead: the first `hounds` Hound lines and one counter
// line, redrawn in place by refresh_display(), which the front end calls a
// few times a second. Without a terminal every changed status line is still
// printed once, as "Hound N: text".

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/hunt_counters.h"
#include "platform/ui.h"

namespace snaphound {

class TerminalUi : public Ui {
public:
    // Standard output and error; live display when standard output is a terminal.
    TerminalUi();
    // For tests: where lines go, whether `out` is a terminal and its width.
    TerminalUi(std::FILE* out, std::FILE* err, bool terminal, int width);

    void message_box(const std::string& caption, const std::string& text) override;
    bool confirm(const std::string& caption, const std::string& text) override;
    void hound_status(int slot, const std::string& text) override;
    void show_counters(const HuntCounters& counters, bool hunting) override;
    void set_verified_label(const std::string& label) override;
    // Calls the handler given to on_hunt_finished, if any.
    void hunt_finished() override;
    // The vendor's BYE: leaves the hunt loop the same way, after which the
    // command shuts the hunt down and saves, as Quit does in the desktop.
    void request_exit() override;

    bool terminal() const { return terminal_; }
    // While set, questions are answered Yes without being shown.
    void set_answer_yes(bool yes) { answer_yes_ = yes; }
    void on_hunt_finished(std::function<void()> handler) { finished_handler_ = std::move(handler); }

    // The live display shows Hounds 1 to `hounds` (held to 1-20).
    void begin_hunt_display(int hounds);
    // Redraws the live display when something changed since the last redraw.
    void refresh_display();
    // Draws the live display one last time and leaves it.
    void end_hunt_display();

    // The line that the live display shows under the Hounds.
    static std::string counter_line(const HuntCounters& counters,
                                    const std::string& verified_label);

private:
    bool live() const { return terminal_ && hounds_shown_ > 0; }
    void redraw();
    std::string fit_width(const std::string& line) const;
    void flush_lines_now_and_then();

    std::FILE* out_;
    std::FILE* err_;
    bool terminal_;
    int width_;
    std::array<std::string, 20> shown_status_;
    HuntCounters counters_;
    std::string verified_label_ = "Verified:";
    std::function<void()> finished_handler_;
    int hounds_shown_ = 0;  // 0: no live display
    int lines_drawn_ = 0;   // lines of the live display above the cursor
    bool dirty_ = false;
    bool answer_yes_ = false;
    std::chrono::steady_clock::time_point last_flush_{};  // of printed status lines
};

// For its lifetime, the questions asked through `ui` are answered Yes when
// `ui` is snaphound-cli's TerminalUi: the command line is the answer (a
// --dir that does not exist is to be made; reset and clear do not ask).
// Other Uis answer as they always do.
class AnswerYes {
public:
    explicit AnswerYes(Ui& ui);
    ~AnswerYes();
    AnswerYes(const AnswerYes&) = delete;
    AnswerYes& operator=(const AnswerYes&) = delete;

private:
    TerminalUi* terminal_;
};

}  // namespace snaphound
