/*
 * Builds the main window and connects every menu item and button to a function from
 * shell/commands.h or to a modal dialog. Typing in the URL and query fields writes straight into
 * AppState's url_field and query_field. Engine state comes back through show_status,
 * show_counters, set_state and set_verified_label. Loading or opening a project happens inside a
 * LoadingDialog that GuiUi holds only while the load call runs, and the hunting status dialog is
 * registered with GuiUi the same way. closeEvent calls exit_command at most once, so every way of
 * closing the window shuts the application down through one place.
 */
#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "engine/hunt_counters.h"
#include "gui/dialogs.h"
#include "gui/gui_ui.h"
#include "gui/qt_text.h"
#include "shell/app_state.h"
#include "shell/commands.h"

namespace snaphound {

namespace {

// Limits on text: the URL field takes up to 128 characters and the query field up to 512. Only the
// first status label cuts its text, to 128 characters; the other three show the full text.
constexpr int URL_FIELD_MAX = 128;
constexpr int QUERY_FIELD_MAX = 512;
constexpr int FIRST_STATUS_MAX = 128;

// Negative counts show as zero, so -3 shows "0" while 42 shows "42".
QString shown_number(long long value) {
    return QString::number(value < 0 ? 0 : value);
}

// A path the file dialog gave, relative to the working directory when it
// lies inside it, as the title and "shound.ini" show it.
std::string project_path_from_dialog(const QString& chosen) {
    // A cancelled file dialog gives an empty string, and it comes back empty so callers can stop
    // there.
    if (chosen.isEmpty())
        return {};
    // A path outside the working directory comes out starting with "..", so the absolute path is
    // kept instead. With /home/u/p as the working directory, /home/u/p/a.hnt becomes "a.hnt", but
    // /tmp/b.hnt stays "/tmp/b.hnt".
    const QString relative = QDir::current().relativeFilePath(chosen);
    return from_qt(relative.startsWith(QStringLiteral("..")) ? chosen : relative);
}

}  // namespace

// The order matters: build_fields creates cancel_ and url_, and build_menus creates copy_ and
// paste_. Both must run before the steps at the end of the constructor touch those pointers.
MainWindow::MainWindow(AppState& app, GuiUi& ui, const std::string& data_directory)
    : app_(app), ui_(ui) {
    setObjectName(QStringLiteral("main_window"));
    const QString data = to_qt(data_directory);
    setWindowIcon(QIcon(data + QStringLiteral("/snaphound.png")));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* banner = new QLabel(central);
    banner->setPixmap(QPixmap(data + QStringLiteral("/banner.png")));
    banner->setAlignment(Qt::AlignHCenter);
    layout->addWidget(banner);
    layout->addWidget(build_fields());
    layout->addWidget(build_counters());
    // Four status labels named status1 to status4; status slot i shows in hounds_[i].
    for (std::size_t i = 0; i < hounds_.size(); ++i) {
        hounds_[i] = new QLabel(central);
        hounds_[i]->setObjectName(QStringLiteral("status%1").arg(i + 1));
        hounds_[i]->setFrameShape(QFrame::StyledPanel);
        hounds_[i]->setMinimumWidth(520);
        layout->addWidget(hounds_[i]);
    }
    setCentralWidget(central);
    build_menus();

    // Escape goes through close(), so it reaches closeEvent like every other way out.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Each clipboard change re-checks whether Paste can be used.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { update_paste(); });

    // No hunt runs yet, so Cancel starts disabled.
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setEnabled(false);
    // This must come after build_menus, because update_paste writes to paste_. Copy stays disabled
    // until the URL field's text first changes.
    update_paste();
    copy_->setEnabled(false);
    setWindowTitle(to_qt(main_window_title(app_)));
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::build_fields() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    url_ = new QLineEdit(box);
    url_->setObjectName(QStringLiteral("url"));
    url_->setMaxLength(URL_FIELD_MAX);
    query_ = new QLineEdit(box);
    query_->setObjectName(QStringLiteral("query"));
    query_->setMaxLength(QUERY_FIELD_MAX);
    grid->addWidget(new QLabel(QStringLiteral("URL:"), box), 0, 0);
    grid->addWidget(url_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Query:"), box), 1, 0);
    grid->addWidget(query_, 1, 1);

    // Every button of the row is a child of the fields box and carries an object name.
    auto button = [box](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(text), box);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    start_ = button("Start", "start");
    QPushButton* view = button("View", "view");
    QPushButton* library = button("Library", "library");
    QPushButton* find = button("Find", "find");
    cancel_ = button("Cancel", "cancel");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {start_, view, library, find, cancel_}) buttons->addWidget(b);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // The fields are the address and query the commands take.
    connect(url_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each edit copies the URL into the application state at once. Copy is enabled only while
        // the field holds text.
        app_.url_field = from_qt(text);
        copy_->setEnabled(!text.isEmpty());
    });
    connect(query_, &QLineEdit::textChanged, this,
            [this](const QString& text) { app_.query_field = from_qt(text); });
    // Start and Cancel go through member functions, so tests can call them directly through the
    // public interface.
    connect(start_, &QPushButton::clicked, this, [this] { start_clicked(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel_clicked(); });
    connect(view, &QPushButton::clicked, this,
            [this] { open_report_link(app_, ReportLink::MainReport); });
    // Each dialog lives on the stack and exec() blocks until it closes. The dialog is destroyed
    // when the lambda returns.
    connect(library, &QPushButton::clicked, this, [this] {
        LibraryDialog dialog(app_, this);
        dialog.exec();
    });
    connect(find, &QPushButton::clicked, this, [this] {
        FindDialog dialog(app_, this);
        dialog.exec();
    });
    return box;
}

// Each counter caption is a button that opens the report page for its ReportLink.
QPushButton* MainWindow::counter_button(const char* text, ReportLink link) {
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    connect(button, &QPushButton::clicked, this, [this, link] { open_report_link(app_, link); });
    return button;
}

QWidget* MainWindow::build_counters() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    // verified_button_ is kept so that set_verified_label can rename the caption later.
    verified_button_ = counter_button("Verified:", ReportLink::Verified);
    verified_button_->setObjectName(QStringLiteral("verified_label"));
    // The buttons and the names below run in the same order as counter_values_: verified, pics,
    // movies, links, pending. show_counters writes to indices 0 to 4 by that order.
    QPushButton* buttons[] = {verified_button_, counter_button("Pics:", ReportLink::Pictures),
                              counter_button("Movies:", ReportLink::Movies),
                              counter_button("Links:", ReportLink::Links),
                              counter_button("Pending:", ReportLink::Pending)};
    const char* names[] = {"verified", "pics", "movies", "links", "pending"};
    for (std::size_t i = 0; i < counter_values_.size(); ++i) {
        counter_values_[i] = new QLabel(QStringLiteral("0"), box);
        counter_values_[i]->setObjectName(QString::fromLatin1(names[i]));
        counter_values_[i]->setMinimumWidth(60);
        row->addWidget(buttons[i]);
        row->addWidget(counter_values_[i]);
    }
    return box;
}

void MainWindow::build_menus() {
    // The helper adds an item and connects it to the handler. The auto parameter lets each lambda
    // keep its own type.
    auto action = [this](QMenu* menu, const char* text, auto handler) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    // Open lets the user pick only an existing .hnt file. New uses a save dialog that does not ask
    // before overwriting.
    open_ = action(file, "&Open", [this] { choose_project("Open Project", true); });
    new_ = action(file, "&New", [this] { choose_project("New Project", false); });
    action(file, "&Save", [this] { save_command(app_); });
    action(file, "Save &As", [this] { save_as(); });
    // The view is refreshed only when delete_command returns true.
    delete_ = action(file, "&Delete", [this] {
        if (delete_command(app_))
            refresh_project_view();
    });
    file->addSeparator();
    action(file, "&Upgrade", [this] { upgrade_command(app_); });
    // The text after the tab is what the menu shows at the right of the item.
    QAction* quit = action(file, "&Quit\tALT+F4", [this] { close(); });
    quit->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Copy and Paste act only on the URL field, never on the query field.
    copy_ = action(edit, "&Copy", [this] { url_->copy(); });
    paste_ = action(edit, "&Paste", [this] { url_->paste(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    action(view, "&Find", [this] {
        FindDialog dialog(app_, this);
        dialog.exec();
    });
    action(view, "&Status", [this] { open_status(); });
    action(view, "Search &Results", [this] { open_report_link(app_, ReportLink::MainReport); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    action(options, "&Preferences", [this] {
        PreferencesDialog dialog(app_, this);
        dialog.exec();
    });
    action(options, "&Exclude List", [this] {
        ExcludeListDialog dialog(app_, this);
        dialog.exec();
    });
    options->addSeparator();
    verify_ = action(options, "&Verify Image Links", [this] { verify_image_links(); });
    download_ = action(options, "&Download Image Links", [this] { download_image_links(); });
    options->addSeparator();
    reset_ = action(options, "Reset Project", [this] { reset_command(app_); });
    clear_ = action(options, "&Clear Project", [this] { clear_command(app_); });
    action(options, "&Rebuild Reports", [this] { rebuild_reports_command(app_); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    action(help, "&About...", [this] {
        AboutDialog dialog(app_, this);
        dialog.exec();
    });
    action(help, "&Query Syntax", [this] {
        QuerySyntaxDialog dialog(this);
        dialog.exec();
    });
    // The three help items differ only in the page constant they pass to open_page_command.
    action(help, "&Manual", [this] { open_page_command(app_, HELP_MANUAL); });
    action(help, "&FAQ", [this] { open_page_command(app_, VENDOR_FAQ_PAGE); });
    action(help, "&Home Page", [this] { open_page_command(app_, VENDOR_HOME_PAGE); });
}

// ---- What the Ui passes on ----

void MainWindow::show_status(int slot, const std::string& text) {
    // A slot outside 0 to 3 is ignored, so slot 4 or -1 changes nothing.
    if (slot < 0 || slot >= static_cast<int>(hounds_.size()))
        return;
    QString shown = to_qt(text);
    // Only slot 0 is cut: a 200-character text shows just its first 128 characters.
    if (slot == 0)
        shown.truncate(FIRST_STATUS_MAX);
    hounds_[static_cast<std::size_t>(slot)]->setText(shown);
}

// Pictures and pending come from the counters' shown_pictures and shown_pending; the other three
// are read as fields. The Start caption is refreshed as well, since start_button_text reads the
// application state.
void MainWindow::show_counters(const HuntCounters& c) {
    counter_values_[0]->setText(shown_number(c.verified));
    counter_values_[1]->setText(shown_number(c.shown_pictures()));
    counter_values_[2]->setText(shown_number(c.movies));
    counter_values_[3]->setText(shown_number(c.links));
    counter_values_[4]->setText(shown_number(c.shown_pending()));
    start_->setText(to_qt(start_button_text(app_)));
}

void MainWindow::set_state(MainWindowState state) {
    // Any state other than Idle counts as running. Cancel is enabled, and the project-changing
    // actions, Copy, Paste and both fields are disabled.
    const bool idle = state == MainWindowState::Idle;
    start_->setText(to_qt(start_button_text(app_)));
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setEnabled(!idle);
    for (QAction* a : {open_, new_, delete_, reset_, clear_, verify_, download_})
        a->setEnabled(idle);
    if (idle) {
        // Paste is checked again, but Copy stays off until the URL text changes and its handler
        // enables it.
        update_paste();
        // Copy comes back with the address field's next change.
    } else {
        copy_->setEnabled(false);
        paste_->setEnabled(false);
    }
    url_->setEnabled(idle);
    query_->setEnabled(idle);
}

void MainWindow::set_verified_label(const std::string& label) {
    verified_button_->setText(to_qt(label));
}

void MainWindow::update_paste() {
    const QClipboard* clipboard = QApplication::clipboard();
    // Paste is offered only while no hunt runs and the clipboard holds non-empty text.
    paste_->setEnabled(!app_.running && clipboard != nullptr && !clipboard->text().isEmpty());
}

// ---- Projects ----

void MainWindow::load_project_view() {
    {
        // The braces limit the dialog's lifetime. GuiUi holds a pointer to it only during
        // load_current_project, and that pointer is cleared before the dialog is destroyed at the
        // closing brace.
        LoadingDialog loading(this);
        // The dialog starts with all counters at zero.
        loading.show_counters(HuntCounters{});
        loading.show();
        ui_.set_loading_dialog(&loading);
        load_current_project(app_);
        ui_.set_loading_dialog(nullptr);
    }
    refresh_project_view();
}

void MainWindow::refresh_project_view() {
    setWindowTitle(to_qt(main_window_title(app_)));
    // Setting the fields writes them back into the application state.
    const std::string url = app_.url_field;
    const std::string query = app_.query_field;
    url_->setText(to_qt(url));
    query_->setText(to_qt(query));
    // Only the first status slot is restored from the project.
    show_status(0, app_.slots[0].statusText);
    show_counters(app_.counters);
    set_verified_label(verified_counter_label(app_));
}

void MainWindow::choose_project(const char* title, bool existing_only) {
    // While a hunt runs, Open and New do nothing.
    if (app_.running)
        return;
    const QString caption = QString::fromLatin1(title);
    const QString filter = QStringLiteral("*.hnt");
    const QString chosen =
        existing_only ? QFileDialog::getOpenFileName(this, caption, QDir::currentPath(), filter)
                      : QFileDialog::getSaveFileName(this, caption, QDir::currentPath(), filter,
                                                     nullptr, QFileDialog::DontConfirmOverwrite);
    const std::string path = project_path_from_dialog(chosen);
    // A cancelled dialog stops here and nothing is opened.
    if (path.empty())
        return;
    {
        // This uses the same scoped loading-dialog pattern as load_project_view, around
        // open_project_command.
        LoadingDialog loading(this);
        loading.show();
        ui_.set_loading_dialog(&loading);
        open_project_command(app_, path);
        ui_.set_loading_dialog(nullptr);
    }
    refresh_project_view();
}

void MainWindow::save_as() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Project"), QDir::currentPath(), QStringLiteral("*.hnt"));
    // A cancelled dialog passes an empty path to save_as_command. The title changes only when that
    // command returns true.
    if (save_as_command(app_, project_path_from_dialog(chosen)))
        setWindowTitle(to_qt(main_window_title(app_)));
}

// ---- The hunt ----

void MainWindow::start_clicked() {
    // Pressing Start while a hunt runs opens the status dialog instead of starting again.
    if (app_.running) {
        open_status();
        return;
    }
    // The fields are taken into the run settings before the parameters dialog opens. The run
    // begins only if that dialog is accepted.
    take_start_fields(app_);
    SearchParametersDialog dialog(app_, this);
    if (dialog.exec() == QDialog::Accepted)
        begin_run(app_);
}

void MainWindow::cancel_clicked() {
    cancel_command(app_);
}

void MainWindow::open_status() {
    // GuiUi can reach the status dialog only while exec() runs. The pointer is cleared once the
    // dialog closes and before it is destroyed.
    HuntingStatusDialog dialog(app_, this);
    ui_.set_status_dialog(&dialog);
    dialog.exec();
    ui_.set_status_dialog(nullptr);
}

void MainWindow::run_picture_dialog(bool download) {
    // Nothing opens unless picture_run_allowed agrees.
    if (!picture_run_allowed(app_))
        return;
    // The result stays Rejected unless the chosen dialog is accepted, and only Accepted begins a
    // run.
    int result = QDialog::Rejected;
    if (download) {
        DownloadDialog dialog(app_, this);
        result = dialog.exec();
    } else {
        VerifyImagesDialog dialog(app_, this);
        result = dialog.exec();
    }
    if (result == QDialog::Accepted)
        begin_run(app_);
}

void MainWindow::verify_image_links() {
    run_picture_dialog(false);
}

void MainWindow::download_image_links() {
    run_picture_dialog(true);
}

// ---- Exit ----

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every way out (Quit, the close box, Escape, the vendor's BYE) ends here.
    if (!shut_down_) {
        // The flag is set before exit_command, so a second close event skips the shutdown command.
        shut_down_ = true;
        exit_command(app_);
    }
    // The event is always accepted, so the window closes whatever exit_command did.
    event->accept();
}

}  // namespace snaphound
