// The URL Library dialog and its editor.

#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialogs.h"
#include "gui/qt_text.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/dialog_rules.h"

namespace snaphound {

namespace {

// autoDefault is off, so Enter never fires one of the many small buttons in these dialogs.
QPushButton* small_button(const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ---- URL Library ----

LibraryDialog::LibraryDialog(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("URL Library"));
    // Every way out of the dialog passes through done(), which ends this with store_library or
    // close_library.
    open_library(app_);

    auto* layout = new QVBoxLayout(this);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    layout->addWidget(count_);

    auto* grid = new QGridLayout;
    // A fixed-width font for the titles keeps them aligned from row to row.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < LIBRARY_PAGE_ROWS; ++i) {
        Row& row = rows_[static_cast<std::size_t>(i)];
        row.date = new QLabel(this);
        row.pictures = new QLabel(this);
        row.movies = new QLabel(this);
        row.links = new QLabel(this);
        row.title = new QLabel(this);
        row.title->setFont(fixed);
        row.open = small_button(">>", this);
        row.remove = small_button("X", this);
        row.edit = small_button("?", this);
        int column = 0;
        // The eight widgets of a row take columns 0 to 7, in the order they are listed.
        for (QWidget* w : {static_cast<QWidget*>(row.date), static_cast<QWidget*>(row.pictures),
                           static_cast<QWidget*>(row.movies), static_cast<QWidget*>(row.links),
                           static_cast<QWidget*>(row.title), static_cast<QWidget*>(row.open),
                           static_cast<QWidget*>(row.remove), static_cast<QWidget*>(row.edit)})
            grid->addWidget(w, i, column++);
        // Row buttons act on entry first_ + i, read at click time, so they follow paging. On a
        // page starting at 16, row 3 means entry 19.
        connect(row.open, &QPushButton::clicked, this, [this, i] {
            const LibraryRow shown = library_row(app_.library_lines, first_ + i);
            open_page_command(app_, shown.address);
        });
        connect(row.remove, &QPushButton::clicked, this, [this, i] {
            const std::size_t entry = static_cast<std::size_t>(first_ + i);
            // The bounds check ignores a click on a row past the end. Erasing shifts later entries
            // up, and show_page then redraws and pulls first_ back if the page became empty.
            if (entry < app_.library_lines.size())
                app_.library_lines.erase(app_.library_lines.begin() + static_cast<long>(entry));
            show_page();
        });
        connect(row.edit, &QPushButton::clicked, this, [this, i] { open_editor(first_ + i); });
    }
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    QPushButton* previous = small_button("< Prev", this);
    QPushButton* next = small_button("Next >", this);
    clear_all_ = small_button("Clear All", this);
    QPushButton* editor = small_button("Editor >", this);
    QPushButton* help = small_button("Help", this);
    ok_ = small_button("OK", this);
    ok_->setObjectName(QStringLiteral("ok"));
    QPushButton* cancel = small_button("Cancel", this);
    for (QPushButton* b : {previous, next, clear_all_, editor, help, ok_, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(previous, &QPushButton::clicked, this, [this] {
        // Paging arithmetic lives in dialog_rules. The next-page rule also gets the entry count so
        // it can know where the last page is.
        first_ = library_previous_page(first_);
        show_page();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        first_ = library_next_page(first_, app_.library_lines.size());
        show_page();
    });
    connect(clear_all_, &QPushButton::clicked, this, [this] {
        // The page resets to 0 only when the clear command reports that it cleared.
        if (clear_library_command(app_)) {
            first_ = 0;
            show_page();
        }
    });
    // The Editor button opens the editor at the first entry of the current page.
    connect(editor, &QPushButton::clicked, this, [this] { open_editor(first_); });
    connect(help, &QPushButton::clicked, this, [this] { open_page_command(app_, HELP_LIBRARY); });
    // OK and Cancel both end in the overridden done(), like the close box.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    show_page();
}

void LibraryDialog::show_page() {
    const std::size_t entries = app_.library_lines.size();
    // After removals, first_ may point at or past the end. With 16 entries and first_ at 16, it
    // steps back one page to show the last full page.
    if (first_ >= static_cast<int>(entries))
        first_ = library_previous_page(first_);
    count_->setText(QStringLiteral("%1 entries").arg(entries));
    const std::vector<LibraryRow> page = library_page(app_.library_lines, first_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        // Rows past the end of the page get an empty LibraryRow and hide their buttons. The Pics,
        // Flics and Links captions are left out, so those rows are entirely blank.
        const bool used = i < page.size();
        const LibraryRow shown = used ? page[i] : LibraryRow{};
        row.date->setText(to_qt(shown.date));
        row.pictures->setText(used ? QStringLiteral("Pics: ") + to_qt(shown.pictures) : QString());
        row.movies->setText(used ? QStringLiteral("Flics: ") + to_qt(shown.movies) : QString());
        row.links->setText(used ? QStringLiteral("Links: ") + to_qt(shown.links) : QString());
        row.title->setText(to_qt(shown.title));
        for (QWidget* w : {static_cast<QWidget*>(row.open), static_cast<QWidget*>(row.remove),
                           static_cast<QWidget*>(row.edit)})
            w->setVisible(used);
    }
    // Writing the library back while a hunt may be adding to it would lose entries.
    const bool changes = library_changes_allowed(app_);
    // OK leads to store_library in done(), so it is disabled under the same condition as Clear
    // All.
    ok_->setEnabled(changes);
    clear_all_->setEnabled(changes);
}

void LibraryDialog::open_editor(int entry) {
    // The editor needs an entry to show, so an empty library gains a blank line. That line stays
    // in library_lines after the editor closes. An index outside the chain falls back to entry 0.
    if (app_.library_lines.empty())
        app_.library_lines.emplace_back();
    if (entry < 0 || static_cast<std::size_t>(entry) >= app_.library_lines.size())
        entry = 0;
    LibraryEditorDialog editor(app_, entry, this);
    editor.exec();
    // The page is redrawn after the modal editor returns, because its steps may have changed,
    // added or removed lines.
    show_page();
}

void LibraryDialog::done(int result) {
    // Only an accepted dialog writes the library back. Cancel, Escape and the close box all go to
    // close_library.
    if (result == QDialog::Accepted)
        store_library(app_);
    else
        close_library(app_);
    QDialog::done(result);
}

// ---- URL Library Editor ----

LibraryEditorDialog::LibraryEditorDialog(AppState& app, int entry, QWidget* parent)
    : QDialog(parent), app_(app), current_(entry) {
    setWindowTitle(QStringLiteral("URL Library Editor"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Each field puts its label in column 0 and its edit in column 1 on the next row. URL
    // therefore sits on row 1, which is why the browse button is placed at row 1, column 2.
    auto field = [&](const char* label) {
        auto* edit = new QLineEdit(this);
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    title_ = field("URL Title");
    url_ = field("URL");
    pictures_ = field("Pics");
    movies_ = field("Movies");
    links_ = field("Links");
    scanned_ = field("Last Scanned");
    updated_ = field("Page Updated");
    size_ = field("Page Size");
    QPushButton* browse = small_button(">>>", this);
    grid->addWidget(browse, 1, 2);

    auto* moves = new QHBoxLayout;
    QPushButton* previous = small_button("< Prev", this);
    QPushButton* up = small_button("<", this);
    number_ = new QLabel(this);
    QPushButton* down = small_button(">", this);
    QPushButton* next = small_button("Next >", this);
    QPushButton* add = small_button("New", this);
    QPushButton* remove = small_button("Delete", this);
    QPushButton* help = small_button("Help", this);
    QPushButton* ok = small_button("OK", this);
    QPushButton* cancel = small_button("Cancel", this);
    moves->addWidget(previous);
    moves->addWidget(up);
    moves->addWidget(number_);
    moves->addWidget(down);
    moves->addWidget(next);
    moves->addWidget(add);
    moves->addWidget(remove);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(help);
    closing->addWidget(ok);
    closing->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(moves);
    layout->addLayout(closing);

    std::vector<std::string>& chain = app_.library_lines;
    // Each navigation step gets the lines, the current index and the values now on screen, and
    // returns the index to show next. show_entry then refills every field from that entry.
    auto move = [this](int (*step)(std::vector<std::string>&, int, const LibraryEditorFields&)) {
        current_ = step(app_.library_lines, current_, read_fields());
        show_entry();
    };
    connect(next, &QPushButton::clicked, this, [move] { move(library_editor_next); });
    connect(previous, &QPushButton::clicked, this, [move] { move(library_editor_previous); });
    connect(up, &QPushButton::clicked, this, [move] { move(library_editor_move_up); });
    connect(down, &QPushButton::clicked, this, [move] { move(library_editor_move_down); });
    connect(add, &QPushButton::clicked, this, [move] { move(library_editor_new); });
    // Delete does not read the fields, so edits on screen for the deleted entry are dropped.
    connect(remove, &QPushButton::clicked, this, [this, &chain] {
        current_ = library_editor_delete(chain, current_);
        show_entry();
    });
    // Browse opens the URL as typed in the field, not the stored one.
    connect(browse, &QPushButton::clicked, this,
            [this] { open_page_command(app_, from_qt(url_->text())); });
    connect(help, &QPushButton::clicked, this,
            [this] { open_page_command(app_, HELP_LIBRARY_EDITOR); });
    // OK stores the fields on screen into the current entry before accepting. Cancel stores
    // nothing from the screen, but whatever earlier steps did to the lines stays.
    connect(ok, &QPushButton::clicked, this, [this, &chain] {
        library_editor_store(chain, current_, read_fields());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    show_entry();
}

LibraryEditorFields LibraryEditorDialog::read_fields() const {
    LibraryEditorFields fields;
    fields.title = from_qt(title_->text());
    fields.url = from_qt(url_->text());
    fields.pictures = from_qt(pictures_->text());
    fields.movies = from_qt(movies_->text());
    fields.links = from_qt(links_->text());
    fields.last_scanned = from_qt(scanned_->text());
    fields.page_updated = from_qt(updated_->text());
    fields.page_size = from_qt(size_->text());
    return fields;
}

void LibraryEditorDialog::show_entry() {
    const std::vector<std::string>& chain = app_.library_lines;
    // If current_ falls outside the chain, every field is blanked and the number label is left
    // empty.
    const bool valid = current_ >= 0 && static_cast<std::size_t>(current_) < chain.size();
    const LibraryEditorFields fields =
        valid ? library_editor_fields(chain[static_cast<std::size_t>(current_)])
              : LibraryEditorFields{};
    title_->setText(to_qt(fields.title));
    url_->setText(to_qt(fields.url));
    pictures_->setText(to_qt(fields.pictures));
    movies_->setText(to_qt(fields.movies));
    links_->setText(to_qt(fields.links));
    scanned_->setText(to_qt(fields.last_scanned));
    updated_->setText(to_qt(fields.page_updated));
    size_->setText(to_qt(fields.page_size));
    // The number shown is 1-based: entry 0 shows "1".
    number_->setText(valid ? QString::number(current_ + 1) : QString());
}

}  // namespace snaphound
