// Search Parameters, Download, Verify Images, Preferences, Exclude List and Find.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs.h"
#include "gui/qt_text.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/dialog_rules.h"

namespace snaphound {

namespace {

// Creates a check box with an object name and a starting state taken from the form.
QCheckBox* check_box(const char* text, const char* name, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

QRadioButton* radio(const char* text, const char* name, QWidget* parent) {
    auto* button = new QRadioButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLineEdit* line_edit(const std::string& text, const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(to_qt(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// With autoDefault off, Enter does not press whichever button has focus. Only the button that
// button_row makes default responds to Enter.
QPushButton* push_button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The two size rows: "Minimum Width:" ... "Pixels" and "Minimum Height:" ... "Pixels".
QWidget* size_rows(QLineEdit* maxx, QLineEdit* maxy, QWidget* parent) {
    // Takes the caller's two edits and lays them out with their labels. maxx sits on the Minimum
    // Width row and maxy on the Minimum Height row.
    auto* sizes = new QWidget(parent);
    auto* grid = new QGridLayout(sizes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Minimum Width:"), sizes), 0, 0);
    grid->addWidget(maxx, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pixels"), sizes), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Minimum Height:"), sizes), 1, 0);
    grid->addWidget(maxy, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pixels"), sizes), 1, 2);
    // Four characters cap each size at 9999 as typed.
    maxx->setMaxLength(4);
    maxy->setMaxLength(4);
    return sizes;
}

// The "Existing Files" radio group.
QGroupBox* existing_files_group(QRadioButton*& skip, QRadioButton*& overwrite,
                                QRadioButton*& rename, ExistingFilesOption checked,
                                QWidget* parent) {
    // The three radios are created through the reference parameters, so the caller's members point
    // at them. Sharing the group box as parent makes them exclusive.
    auto* group = new QGroupBox(QStringLiteral("Existing Files"), parent);
    skip = radio("Skip", "skip", group);
    overwrite = radio("Overwrite", "overwrite", group);
    rename = radio("Rename", "rename", group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(skip);
    layout->addWidget(overwrite);
    layout->addWidget(rename);
    (checked == ExistingFilesOption::Skip        ? skip
     : checked == ExistingFilesOption::Overwrite ? overwrite
                                                 : rename)
        ->setChecked(true);
    return group;
}

// Rename is never read directly. It is chosen whenever neither Skip nor Overwrite is checked.
ExistingFilesOption existing_choice(const QRadioButton* skip, const QRadioButton* overwrite) {
    if (skip->isChecked())
        return ExistingFilesOption::Skip;
    if (overwrite->isChecked())
        return ExistingFilesOption::Overwrite;
    return ExistingFilesOption::Rename;
}

// GO and Cancel (and Help when `help` is given) in a row at the bottom.
QHBoxLayout* button_row(QDialog* dialog, const char* confirm_text, const char* confirm_name,
                        QPushButton** confirm, QPushButton** help) {
    // The confirm button is created through the out-pointer, and the caller must connect its click
    // after this returns. Cancel rejects the dialog, and Help is added only when a pointer is
    // passed.
    auto* row = new QHBoxLayout;
    row->addStretch();
    *confirm = push_button(confirm_text, confirm_name, dialog);
    (*confirm)->setDefault(true);
    auto* cancel = push_button("Cancel", "cancel", dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(*confirm);
    row->addWidget(cancel);
    // Download, Verify Images, Exclude List and Find pass nullptr here and get no Help button.
    if (help != nullptr) {
        *help = push_button("Help", "help", dialog);
        row->addWidget(*help);
    }
    return row;
}

}  // namespace

// ---- Search Parameters ----

SearchParametersDialog::SearchParametersDialog(AppState& app, QWidget* parent)
    : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("Search Parameters"));
    // The dialog opens with the values that open_search_parameters gives.
    const SearchParametersForm form = open_search_parameters(app_);
    const SearchParametersEnabling enabling = search_parameters_enabling(form, app_);
    search_possible_ = enabling.search;
    limit_possible_ = enabling.limit;

    auto* then =
        new QGroupBox(QStringLiteral("Snaphound will search the specified URL and then:"), this);
    uselib_ = check_box("Search All Library Links", "uselib", form.uselib, then);
    updatelib_ = check_box("Update Library with new Links", "updatelib", form.updatelib, then);
    search_ = check_box("Use Search Engines to locate Links", "search", form.search, then);
    recurse_ = check_box("Recurse into all Links", "recurse", form.recurse, then);
    limit_ = check_box("Limit Search to Specified site", "limit", form.limit, then);
    auto* then_layout = new QVBoxLayout(then);
    // The casts give the list one element type, QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(uselib_), static_cast<QWidget*>(updatelib_),
                       static_cast<QWidget*>(search_), static_cast<QWidget*>(recurse_),
                       static_cast<QWidget*>(limit_)})
        then_layout->addWidget(w);

    auto* search_for = new QGroupBox(QStringLiteral("Search For:"), this);
    pic_ = check_box("Images <", "pic", form.pic, search_for);
    movie_ = check_box("Movies", "movie", form.movie, search_for);
    maxx_ = line_edit(form.maxx, "maxx", search_for);
    maxy_ = line_edit(form.maxy, "maxy", search_for);
    sizes_ = size_rows(maxx_, maxy_, search_for);
    auto* for_layout = new QVBoxLayout(search_for);
    for_layout->addWidget(pic_);
    for_layout->addWidget(sizes_);
    for_layout->addWidget(movie_);

    auto* verify = new QGroupBox(QStringLiteral("Verify Image Links:"), this);
    verify_yes_ = radio("Yes", "verify_yes", verify);
    verify_no_ = radio("No", "verify_no", verify);
    // Exactly one radio is checked from form.verify. Any value other than Download or Yes checks
    // No.
    verify_download_ = radio("Download <", "verify_download", verify);
    (form.verify == VerifyOption::Download ? verify_download_
     : form.verify == VerifyOption::Yes    ? verify_yes_
                                           : verify_no_)
        ->setChecked(true);
    // The existing-files radios and the directory sit in one widget, so update_enabling can turn
    // them on or off together.
    download_group_ = new QWidget(verify);
    download_group_->setObjectName(QStringLiteral("download_group"));
    QGroupBox* existing =
        existing_files_group(skip_, overwrite_, rename_, form.existing, download_group_);
    directory_ = line_edit(form.directory, "directory", download_group_);
    // The download directory takes up to 159 characters here and in the Download dialog.
    directory_->setMaxLength(159);
    auto* download_layout = new QGridLayout(download_group_);
    download_layout->setContentsMargins(0, 0, 0, 0);
    download_layout->addWidget(existing, 0, 0, 1, 2);
    download_layout->addWidget(new QLabel(QStringLiteral("Download Directory:"), download_group_),
                               1, 0);
    download_layout->addWidget(directory_, 1, 1);
    auto* verify_layout = new QVBoxLayout(verify);
    auto* radios = new QHBoxLayout;
    radios->addWidget(verify_yes_);
    radios->addWidget(verify_no_);
    radios->addWidget(verify_download_);
    verify_layout->addLayout(radios);
    verify_layout->addWidget(download_group_);

    QPushButton* go = nullptr;
    QPushButton* help = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(then);
    layout->addWidget(search_for);
    layout->addWidget(verify);
    layout->addLayout(button_row(this, "GO", "go", &go, &help));

    // Toggling Images or clicking any verify radio recomputes which parts can be used.
    connect(pic_, &QCheckBox::toggled, this, [this] { update_enabling(); });
    for (QRadioButton* r : {verify_yes_, verify_no_, verify_download_})
        connect(r, &QRadioButton::clicked, this, [this] { update_enabling(); });
    connect(go, &QPushButton::clicked, this, [this] { this->go(); });
    connect(help, &QPushButton::clicked, this,
            [this] { open_page_command(app_, HELP_SEARCH_PARAMETERS); });
    // Running the rules once at the end makes the first view match the loaded form.
    update_enabling();
    go->setFocus();
}

// Reads the current state of every widget into a fresh form. For the verify choice, Download wins,
// then Yes, and No is the fallback.
SearchParametersForm SearchParametersDialog::read_form() const {
    SearchParametersForm form;
    form.uselib = uselib_->isChecked();
    form.updatelib = updatelib_->isChecked();
    form.search = search_->isChecked();
    form.recurse = recurse_->isChecked();
    form.pic = pic_->isChecked();
    form.movie = movie_->isChecked();
    form.limit = limit_->isChecked();
    form.maxx = from_qt(maxx_->text());
    form.maxy = from_qt(maxy_->text());
    form.verify = verify_download_->isChecked() ? VerifyOption::Download
                  : verify_yes_->isChecked()    ? VerifyOption::Yes
                                                : VerifyOption::No;
    form.existing = existing_choice(skip_, overwrite_);
    form.directory = from_qt(directory_->text());
    return form;
}

void SearchParametersDialog::update_enabling() {
    // Which parts can be used is decided by search_parameters_enabling from the live widget
    // values, not from the form the dialog opened with.
    const SearchParametersEnabling enabling = search_parameters_enabling(read_form(), app_);
    search_->setEnabled(enabling.search);
    limit_->setEnabled(enabling.limit);
    sizes_->setEnabled(enabling.sizes);
    download_group_->setEnabled(enabling.download_group);
}

void SearchParametersDialog::go() {
    // If store_search_parameters returns false, the dialog stays open so the values can be
    // corrected.
    if (store_search_parameters(read_form(), app_))
        accept();
}

// ---- Download ----

DownloadDialog::DownloadDialog(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("Download"));
    // This dialog has no Help button and nothing in it changes which parts can be used.
    const DownloadForm form = open_download(app_);
    auto* filter = new QGroupBox(QStringLiteral("Image Filter:"), this);
    maxx_ = line_edit(form.maxx, "maxx", filter);
    maxy_ = line_edit(form.maxy, "maxy", filter);
    auto* filter_layout = new QVBoxLayout(filter);
    filter_layout->addWidget(size_rows(maxx_, maxy_, filter));
    // Here the existing-files group belongs to the dialog itself rather than to an inner widget.
    QGroupBox* existing = existing_files_group(skip_, overwrite_, rename_, form.existing, this);
    directory_ = line_edit(form.directory, "directory", this);
    directory_->setMaxLength(159);
    auto* directory_row = new QHBoxLayout;
    directory_row->addWidget(new QLabel(QStringLiteral("Download Directory:"), this));
    directory_row->addWidget(directory_);

    QPushButton* go = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(existing);
    layout->addLayout(directory_row);
    layout->addLayout(button_row(this, "GO", "go", &go, nullptr));
    connect(go, &QPushButton::clicked, this, [this] { this->go(); });
}

// The form is built from the widgets only when GO is pressed. The dialog closes only if
// store_download returns true.
void DownloadDialog::go() {
    DownloadForm form;
    form.maxx = from_qt(maxx_->text());
    form.maxy = from_qt(maxy_->text());
    form.existing = existing_choice(skip_, overwrite_);
    form.directory = from_qt(directory_->text());
    if (store_download(form, app_))
        accept();
}

// ---- Verify Images ----

VerifyImagesDialog::VerifyImagesDialog(AppState& app, QWidget* parent)
    : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("Verify Images"));
    const VerifyImagesForm form = open_verify_images(app_);
    auto* filter = new QGroupBox(QStringLiteral("Filter:"), this);
    maxx_ = line_edit(form.maxx, "maxx", filter);
    maxy_ = line_edit(form.maxy, "maxy", filter);
    auto* filter_layout = new QVBoxLayout(filter);
    filter_layout->addWidget(size_rows(maxx_, maxy_, filter));
    QPushButton* go = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addLayout(button_row(this, "GO", "go", &go, nullptr));
    connect(go, &QPushButton::clicked, this, [this] {
        // The two sizes are passed in the order width, height, and the dialog then closes as
        // Accepted.
        store_verify_images({from_qt(maxx_->text()), from_qt(maxy_->text())}, app_);
        accept();
    });
}

// ---- Preferences ----

PreferencesDialog::PreferencesDialog(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("Snaphound Preferences"));
    // The list of known browsers fills the combo box. It is editable, so a browser not in the list
    // can be typed.
    const PreferencesForm form = open_preferences(app_, known_browsers(app_));
    browser_ = new QComboBox(this);
    browser_->setObjectName(QStringLiteral("browser"));
    browser_->setEditable(true);
    for (const std::string& b : form.browsers) browser_->addItem(to_qt(b));
    // The stored browser shows as the edit text even when it is not one of the listed items.
    browser_->setEditText(to_qt(form.browser));
    packcount_ = line_edit(form.packcount, "packcount", this);
    proxy_ = line_edit(form.proxy, "proxy", this);
    port_ = line_edit(form.port, "port", this);
    timeout_ = line_edit(form.timeout, "timeout", this);
    // Whether Port can be used depends on the proxy text, both at open and on every edit.
    port_->setEnabled(preferences_port_enabled(form.proxy));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Browser:"), this), 0, 0);
    grid->addWidget(browser_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number of concurrent connections:"), this), 1, 0);
    grid->addWidget(packcount_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Proxy:"), this), 2, 0);
    grid->addWidget(proxy_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), this), 3, 0);
    grid->addWidget(port_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Timeout:"), this), 4, 0);
    grid->addWidget(timeout_, 4, 1);

    auto* report = new QGroupBox(QStringLiteral("Report"), this);
    existing_window_ = radio("Open in Existing Browser Window", "existing_window", report);
    new_window_ = radio("Open in New Browser Window", "new_window", report);
    (form.new_window ? new_window_ : existing_window_)->setChecked(true);
    auto* report_layout = new QVBoxLayout(report);
    report_layout->addWidget(existing_window_);
    report_layout->addWidget(new_window_);

    QPushButton* ok = nullptr;
    QPushButton* help = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(report);
    layout->addLayout(button_row(this, "OK", "ok", &ok, &help));

    connect(proxy_, &QLineEdit::textChanged, this, [this](const QString& text) {
        port_->setEnabled(preferences_port_enabled(from_qt(text)));
    });
    connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
    connect(help, &QPushButton::clicked, this,
            [this] { open_page_command(app_, HELP_PREFERENCES); });
    ok->setFocus();
}

void PreferencesDialog::ok() {
    PreferencesForm form;
    form.browser = from_qt(browser_->currentText());
    form.packcount = from_qt(packcount_->text());
    form.proxy = from_qt(proxy_->text());
    form.port = from_qt(port_->text());
    form.timeout = from_qt(timeout_->text());
    // new_window is true unless the existing-window radio is checked.
    form.new_window = !existing_window_->isChecked();
    // OK always closes the dialog after storing, whatever store_preferences did.
    store_preferences(form, app_);
    accept();
}

// ---- Exclude List ----

ExcludeListDialog::ExcludeListDialog(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("Exclude List:"));
    auto* explanation = new QLabel(QString::fromLatin1(EXCLUDE_LIST_EXPLANATION), this);
    explanation->setWordWrap(true);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("exclude"));
    // The field starts with the text from open_exclude_list.
    text_->setPlainText(to_qt(open_exclude_list(app_)));
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(text_);
    layout->addLayout(button_row(this, "OK", "ok", &ok, nullptr));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// done() is reached by OK, by Cancel and by the close box, so the list is stored on every exit.
// stored_ keeps it to a single store.
void ExcludeListDialog::done(int result) {
    // Cancel keeps the edits as well: the list is whatever the field holds.
    if (!stored_) {
        stored_ = true;
        store_exclude_list(from_qt(text_->toPlainText()), app_);
    }
    QDialog::done(result);
}

// ---- Find ----

FindDialog::FindDialog(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("Find"));
    // The field starts with the text from open_find and takes up to 127 characters.
    keywords_ = line_edit(open_find(app_), "keywords", this);
    keywords_->setMaxLength(127);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Enter a list of comma separated keywords:"), this));
    layout->addWidget(keywords_);
    layout->addLayout(button_row(this, "OK", "ok", &ok_, nullptr));
    // OK is enabled only when find_ok_enabled accepts the current text. This is checked at open
    // and after every edit.
    ok_->setEnabled(find_ok_enabled(from_qt(keywords_->text())));
    connect(keywords_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(find_ok_enabled(from_qt(text))); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        // OK passes the keywords as typed to find_command, then closes the dialog.
        find_command(app_, from_qt(keywords_->text()));
        accept();
    });
    keywords_->setFocus();
}

}  // namespace snaphound
