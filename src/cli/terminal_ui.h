#pragma once
// The Ui of snaphound-cli: message boxes become lines on standard error,
// questions are answered No, Hound status lines are printed when they change.

#include <array>
#include <string>

#include "platform/ui.h"

namespace snaphound {

class TerminalUi : public Ui {
  public:
    void message_box(const std::string& caption, const std::string& text) override;
    bool confirm(const std::string& caption, const std::string& text) override;
    void hound_status(int slot, const std::string& text) override;
    void show_counters(const HuntCounters& counters, bool hunting) override;

  private:
    std::array<std::string, 20> shown_status_;
};

}  // namespace snaphound
