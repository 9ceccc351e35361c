#include "cli/terminal_ui.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "support/text.h"

namespace snaphound {

namespace {

constexpr int DEFAULT_WIDTH = 80;
constexpr int HOUND_LINES = 20;
// Printed status lines reach a file or pipe at most this often (and at the
// end of the hunt): a Hound changes its line on every 228-byte read.
constexpr auto LINE_FLUSH_INTERVAL = std::chrono::milliseconds(250);

// ANSI: cursor to the start of the line and the line erased; cursor up.
constexpr const char* ERASE_LINE = "\r\x1b[2K";

int terminal_width(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return DEFAULT_WIDTH;
}

// Status texts carry page titles and addresses: a control character from a
// page (an escape sequence, say) must not reach the terminal as one. The C1
// range counts too, since the texts are ISO 8859-1.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0))
            c = '?';
    }
    return out;
}

bool is_blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

std::string hound_line(int slot, const std::string& text) {
    return format_text("Hound %i:", slot + 1) + printable(text);
}

}  // namespace

TerminalUi::TerminalUi()
    : TerminalUi(stdout, stderr, ::isatty(STDOUT_FILENO) == 1, terminal_width(STDOUT_FILENO)) {}

TerminalUi::TerminalUi(std::FILE* out, std::FILE* err, bool terminal, int width)
    : out_(out), err_(err), terminal_(terminal), width_(width < 2 ? DEFAULT_WIDTH : width) {}

void TerminalUi::message_box(const std::string& caption, const std::string& text) {
    (void)caption;
    // Status lines held back go out first, so that a log of both streams
    // keeps the order in which things happened.
    std::fflush(out_);
    std::fprintf(err_, "%s\n", printable(text).c_str());
    std::fflush(err_);
    // The message now stands below the live display: the next redraw starts
    // a fresh block under it rather than overwriting it.
    if (live()) {
        lines_drawn_ = 0;
        dirty_ = true;
    }
}

// Nobody is there to answer: unless the command line has answered, every
// question gets the cautious answer.
bool TerminalUi::confirm(const std::string& caption, const std::string& text) {
    if (answer_yes_)
        return true;
    message_box(caption, caption + ": " + text + " (answered No)");
    return false;
}

void TerminalUi::hound_status(int slot, const std::string& text) {
    if (slot < 0 || slot >= static_cast<int>(shown_status_.size()))
        return;
    if (shown_status_[slot] == text)
        return;
    // A Hound that has shown nothing yet and is cleared (every Hound at the
    // start of a hunt, the retired ones) has nothing to print.
    const bool blank_to_blank = is_blank(shown_status_[slot]) && is_blank(text);
    shown_status_[slot] = text;
    if (blank_to_blank)
        return;
    if (live()) {
        dirty_ = true;
        return;
    }
    std::fprintf(out_, "%s\n", hound_line(slot, text).c_str());
    flush_lines_now_and_then();
}

void TerminalUi::flush_lines_now_and_then() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_flush_ < LINE_FLUSH_INTERVAL)
        return;
    std::fflush(out_);
    last_flush_ = now;
}

void TerminalUi::show_counters(const HuntCounters& counters, bool hunting) {
    (void)hunting;
    counters_ = counters;
    dirty_ = true;
}

void TerminalUi::set_verified_label(const std::string& label) {
    verified_label_ = label;
    dirty_ = true;
}

void TerminalUi::request_exit() {
    if (finished_handler_)
        finished_handler_();
}

void TerminalUi::hunt_finished() {
    if (finished_handler_)
        finished_handler_();
}

void TerminalUi::begin_hunt_display(int hounds) {
    hounds_shown_ = std::clamp(hounds, 1, HOUND_LINES);
    lines_drawn_ = 0;
    dirty_ = true;
}

void TerminalUi::refresh_display() {
    if (live() && dirty_)
        redraw();
}

void TerminalUi::end_hunt_display() {
    if (live())
        redraw();
    else
        std::fflush(out_);
    hounds_shown_ = 0;
    lines_drawn_ = 0;
}

std::string TerminalUi::counter_line(const HuntCounters& c, const std::string& verified_label) {
    return format_text("Pics: %li  Movies: %li  Links: %li  Visited Links: %li  ",
                       c.shown_pictures() < 0 ? 0L : c.shown_pictures(), c.movies, c.links,
                       c.shown_visited()) +
           verified_label +
           format_text(" %li  Bad Links: %li  Total Bytes: %lli  Pending Links: %li", c.verified,
                       c.badLinks, static_cast<long long>(c.totalBytes), c.shown_pending());
}

// A line longer than the terminal would wrap and throw the cursor-up count off.
std::string TerminalUi::fit_width(const std::string& line) const {
    const std::size_t room = static_cast<std::size_t>(width_ - 1);
    return line.size() > room ? line.substr(0, room) : line;
}

void TerminalUi::redraw() {
    std::string block;
    if (lines_drawn_ > 0)
        block += format_text("\x1b[%iA", lines_drawn_);
    for (int slot = 0; slot < hounds_shown_; ++slot) {
        block += ERASE_LINE;
        block += fit_width(hound_line(slot, shown_status_[slot]));
        block += '\n';
    }
    block += ERASE_LINE;
    block += fit_width(counter_line(counters_, verified_label_));
    block += '\n';
    std::fwrite(block.data(), 1, block.size(), out_);
    std::fflush(out_);
    lines_drawn_ = hounds_shown_ + 1;
    dirty_ = false;
}

AnswerYes::AnswerYes(Ui& ui) : terminal_(dynamic_cast<TerminalUi*>(&ui)) {
    if (terminal_ != nullptr)
        terminal_->set_answer_yes(true);
}

AnswerYes::~AnswerYes() {
    if (terminal_ != nullptr)
        terminal_->set_answer_yes(false);
}

}  // namespace snaphound
