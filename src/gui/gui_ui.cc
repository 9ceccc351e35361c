/*
 * Implements the engine's Ui over Qt. Questions and message boxes become modal message boxes
 * parented to the main window. Hound lines and counters go to the main window and to the Hunting
 * Status dialog, each only while its pointer is set. Progress text goes to a Working dialog that
 * lives only until the event loop runs again. The pointers set by attach and the two setters may
 * be null, and then the matching call does nothing, so the front end must wire them before output
 * appears.
 */
#include "gui/gui_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#include "engine/hunt_counters.h"
#include "gui/dialogs.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "shell/app_state.h"
#include "shell/browser.h"

namespace snaphound {

GuiUi::GuiUi() = default;

GuiUi::~GuiUi() {
    // working_ is a QPointer, so it is already null if the main window deleted the dialog first.
    // The loop then pops one override cursor for each unmatched set_wait_cursor(true): a depth of
    // 2 gives two restores.
    delete working_;
    while (wait_depth_ > 0) set_wait_cursor(false);
}

void GuiUi::message_box(const std::string& caption, const std::string& text) {
    // The count rises before the scripted check, so tests see every box even though none is shown.
    ++messages_;
    if (scripted_)
        return;
    // "Error" boxes carry the stop sign; the rest (Find's "No keyword matches
    // found", the vendor's news) an exclamation mark.
    const QMessageBox::Icon icon =
        caption == "Error" ? QMessageBox::Critical : QMessageBox::Warning;
    QMessageBox box(icon, to_qt(caption), to_qt(text), QMessageBox::Ok, window_);
    box.exec();
}

bool GuiUi::confirm(const std::string& caption, const std::string& text) {
    if (scripted_)
        return scripted_answer_;
    QMessageBox box(QMessageBox::Question, to_qt(caption), to_qt(text),
                    QMessageBox::Yes | QMessageBox::No, window_);
    // With No as the default button, pressing Enter alone never confirms.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void GuiUi::hound_status(int slot, const std::string& text) {
    if (window_ != nullptr)
        window_->show_status(slot, text);
    if (status_ != nullptr)
        status_->show_status(slot, text);
}

void GuiUi::show_counters(const HuntCounters& counters, bool hunting) {
    (void)hunting;
    if (window_ != nullptr)
        window_->show_counters(counters);
    if (status_ != nullptr)
        status_->show_counters(counters);
}

void GuiUi::loading_progress(const HuntCounters& counters) {
    if (loading_ != nullptr)
        loading_->show_counters(counters);
}

void GuiUi::progress(const std::string& text) {
    if (working_ == nullptr) {
        working_ = new WorkingDialog(window_);
        working_->show();
        // The reports are written without a return to the event loop, so
        // this runs once they are done.
        QTimer::singleShot(0, working_, [this] {
            // This also covers the main window having deleted the dialog already, which the
            // QPointer reports as null.
            if (working_ != nullptr)
                working_->deleteLater();
            working_ = nullptr;
        });
    }
    working_->set_text(text);
}

void GuiUi::set_wait_cursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Qt stacks override cursors, so the depth records how many restores are still owed.
        ++wait_depth_;
    } else if (wait_depth_ > 0) {
        QApplication::restoreOverrideCursor();
        --wait_depth_;
    }
}

void GuiUi::set_main_window_state(MainWindowState state) {
    if (window_ != nullptr)
        window_->set_state(state);
}

void GuiUi::set_verified_label(const std::string& label) {
    if (window_ != nullptr)
        window_->set_verified_label(label);
}

void GuiUi::hunt_finished() {
    if (app_ != nullptr)
        open_report(*app_, "shound.htm");
}

void GuiUi::request_exit() {
    if (window_ != nullptr)
        QMetaObject::invokeMethod(window_, "close", Qt::QueuedConnection);
}

}  // namespace snaphound
