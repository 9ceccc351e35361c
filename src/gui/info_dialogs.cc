// Hunting Status, Loading Project, Working, About and Query Syntax.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/hunt_counters.h"
#include "gui/dialogs.h"
#include "gui/qt_text.h"
#include "shell/app_state.h"
#include "shell/commands.h"

namespace snaphound {

namespace {

// Negative counter values are shown as 0: -3 displays "0".
QString number(long long value) {
    return QString::number(value < 0 ? 0 : value);
}

// The object name lets tests find the value. The minimum width keeps the columns from shifting as
// the numbers grow.
QLabel* counter_value(const char* name, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(70);
    return label;
}

// As the default button it takes Enter, and its click accepts the dialog.
QPushButton* ok_button(QDialog* dialog) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return ok;
}

}  // namespace

// ---- Hunting Status ----

HuntingStatusDialog::HuntingStatusDialog(AppState& app, QWidget* parent)
    : QDialog(parent), app_(app) {
    setWindowTitle(QStringLiteral("Hunting Status"));
    auto* layout = new QVBoxLayout(this);
    auto* hounds = new QGridLayout;
    for (int i = 0; i < HOUND_SLOTS; ++i) {
        // Each line starts with the slot's last status text but stays greyed until show_status
        // first writes to it.
        HoundSlot& slot = app_.slots[static_cast<std::size_t>(i)];
        hounds->addWidget(new QLabel(QStringLiteral("Hound %1:").arg(i + 1), this), i, 0);
        QLabel*& line = lines_[static_cast<std::size_t>(i)];
        line = new QLabel(to_qt(slot.statusText), this);
        line->setObjectName(QStringLiteral("hound%1").arg(i + 1));
        line->setMinimumWidth(480);
        line->setEnabled(false);
        // Clearing statusShown makes the first show_status after this dialog opens enable the
        // line.
        slot.statusShown = false;
        hounds->addWidget(line, i, 1);
    }
    layout->addLayout(hounds);

    // Each counter that has a report is a button opening it.
    auto* counters = new QGridLayout;
    // Counters are packed four to a grid row, with the caption in an even column and its value
    // just right of it. Bad Links is cell 5, so it lands on row 1 in columns 2 and 3.
    int cell = 0;
    auto add = [&](const char* text, QLabel*& value, const char* name, bool has_report,
                   ReportLink link) {
        QWidget* caption;
        if (has_report) {
            auto* button = new QPushButton(QString::fromLatin1(text), this);
            // Without autoDefault, Enter reaches the OK button instead of opening a report.
            button->setAutoDefault(false);
            // The link is captured by value because the click arrives long after add has returned.
            connect(button, &QPushButton::clicked, this,
                    [this, link] { open_report_link(app_, link); });
            caption = button;
        } else {
            caption = new QLabel(QString::fromLatin1(text), this);
        }
        value = counter_value(name, this);
        counters->addWidget(caption, cell / 4, (cell % 4) * 2);
        counters->addWidget(value, cell / 4, (cell % 4) * 2 + 1);
        ++cell;
    };
    add("Pics:", pictures_, "pics", true, ReportLink::Pictures);
    add("Movies:", movies_, "movies", true, ReportLink::Movies);
    add("Links:", links_, "links", true, ReportLink::StatusLinks);
    add("Visited Links:", visited_, "visited", true, ReportLink::VisitedLinks);
    add("Verified:", verified_, "verified", true, ReportLink::Verified);
    add("Bad Links:", bad_, "bad", true, ReportLink::BadLinks);
    // Total Bytes has no report, so the link passed here is never used.
    add("Total Bytes:", bytes_, "bytes", false, ReportLink::MainReport);
    add("Pending Links:", pending_, "pending", true, ReportLink::Pending);
    layout->addLayout(counters);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_button(this));
    layout->addLayout(row);
    // Fills the counters at once so they are current before the first show_counters call.
    show_counters(app_.counters);
}

void HuntingStatusDialog::show_status(int slot, const std::string& text) {
    // Slots outside 0..HOUND_SLOTS-1 are ignored instead of indexing past lines_.
    if (slot < 0 || slot >= HOUND_SLOTS)
        return;
    QLabel* line = lines_[static_cast<std::size_t>(slot)];
    line->setText(to_qt(text));
    HoundSlot& hound = app_.slots[static_cast<std::size_t>(slot)];
    // Only the first text for a slot enables its line, and the flag records that so later texts
    // only change the text.
    if (!hound.statusShown) {
        line->setEnabled(true);
        hound.statusShown = true;
    }
}

void HuntingStatusDialog::show_counters(const HuntCounters& c) {
    // Pictures, Visited and Pending use the counters' shown_ values, while the Loading dialog
    // shows the raw pictures count.
    pictures_->setText(number(c.shown_pictures()));
    movies_->setText(number(c.movies));
    links_->setText(number(c.links));
    visited_->setText(number(c.shown_visited()));
    verified_->setText(number(c.verified));
    bad_->setText(number(c.badLinks));
    bytes_->setText(number(c.totalBytes));
    pending_->setText(number(c.shown_pending()));
}

// ---- Loading Project ----

LoadingDialog::LoadingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Loading Project. Please Wait..........."));
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto add = [&](const char* text, QLabel*& value, const char* name) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), this), row, 0);
        value = counter_value(name, this);
        grid->addWidget(value, row, 1);
        ++row;
    };
    add("Verified Images:", verified_, "verified");
    add("Movies:", movies_, "movies");
    add("Misc. Images:", pictures_, "pictures");
    add("Links:", links_, "links");
    // "Related Pages" displays pagesVisited.
    add("Related Pages:", related_, "related");
    add("Gallery Pages:", gallery_, "gallery");
    add("Unrelated Links:", unrelated_, "unrelated");
    add("Bad Links:", bad_, "bad");
}

void LoadingDialog::show_counters(const HuntCounters& c) {
    verified_->setText(number(c.verified));
    movies_->setText(number(c.movies));
    pictures_->setText(number(c.pictures));
    links_->setText(number(c.links));
    related_->setText(number(c.pagesVisited));
    gallery_->setText(number(c.galleryPages));
    unrelated_->setText(number(c.unrelated));
    bad_->setText(number(c.badLinks));
    // repaint() paints at once, unlike update(), so each new set of numbers appears even if the
    // event loop does not run between calls.
    repaint();
}

// ---- Working ----

WorkingDialog::WorkingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Working......"));
    line_ = new QLabel(this);
    line_->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line_);
}

void WorkingDialog::set_text(const std::string& text) {
    line_->setText(to_qt(text));
    // The reports are written without returning to the event loop.
    repaint();
}

// ---- About ----

AboutDialog::AboutDialog(AppState& app, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Snaphound"));
    auto* layout = new QGridLayout(this);
    // The two heading labels span both grid columns. The rows below put a caption in column 0 and
    // a button in column 1.
    layout->addWidget(new QLabel(QStringLiteral("%1 version %2")
                                     .arg(QString::fromLatin1(PRODUCT_NAME),
                                          QString::fromLatin1(PRODUCT_VERSION)),
                                 this),
                      0, 0, 1, 2);
    layout->addWidget(
        new QLabel(QStringLiteral("Build: ") + QString::fromLatin1(PRODUCT_BUILD), this), 1, 0, 1,
        2);
    // Each row is a caption and a ">>" button that opens the given page through open_page_command.
    auto link_row = [&](int row, const char* text, const char* page) {
        layout->addWidget(new QLabel(QString::fromLatin1(text), this), row, 0);
        auto* open = new QPushButton(QStringLiteral(">>"), this);
        open->setAutoDefault(false);
        connect(open, &QPushButton::clicked, this, [&app, page] { open_page_command(app, page); });
        layout->addWidget(open, row, 1);
    };
    link_row(2, "Home page", VENDOR_HOME_PAGE);
    link_row(3, "Support", VENDOR_SUPPORT_PAGE);
    layout->addWidget(ok_button(this), 4, 1);
}

// ---- Query Syntax ----

QuerySyntaxDialog::QuerySyntaxDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Query Syntax"));
    auto* text = new QLabel(
        QStringLiteral("A query is a list of keywords separated by commas, for example:\n"
                       "    sailing, yacht, schooner\n"
                       "A page is related when it contains at least one of them.\n\n"
                       "+word   the page must contain the word\n"
                       "-word   the page must not contain the word\n"
                       "a AND b   the same as a,+b\n"
                       "a OR b    the same as a,b\n"
                       "a NOT b   the same as a,-b\n\n"
                       "Keywords are looked for anywhere in the page as received (tags\n"
                       "and addresses included) and in its title, without regard to\n"
                       "case and without word boundaries: sail also finds sailing."),
        this);
    // The help text can be selected with the mouse, so its examples can be copied.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_button(this));
    layout->addLayout(row);
}

}  // namespace snaphound
