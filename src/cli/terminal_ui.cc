#include "cli/terminal_ui.h"

#include <cstdio>

namespace snaphound {

void TerminalUi::message_box(const std::string& caption, const std::string& text) {
    (void)caption;
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Nobody is there to answer: every question gets the cautious answer.
bool TerminalUi::confirm(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s (answered No)\n", caption.c_str(), text.c_str());
    return false;
}

void TerminalUi::hound_status(int slot, const std::string& text) {
    if (slot < 0 || slot >= static_cast<int>(shown_status_.size()))
        return;
    if (shown_status_[slot] == text)
        return;
    shown_status_[slot] = text;
    std::printf("Hound %i:%s\n", slot + 1, text.c_str());
}

void TerminalUi::show_counters(const HuntCounters& counters, bool hunting) {
    (void)counters;
    (void)hunting;
}

}  // namespace snaphound
