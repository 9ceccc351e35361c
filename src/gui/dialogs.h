#pragma once
// The desktop program's dialogs. Each reads the settings into its widgets
// when it is built and, on its confirming button, hands the widgets' values
// to the rules of shell/dialog_rules.h or the commands of shell/commands.h;
// the widgets hold no logic of their own. They are shown with exec(), whose
// nested event loop keeps a running hunt going. Widgets that tests reach
// carry object names.

#include <QDialog>

#include <array>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace snaphound {

struct AppState;
struct HuntCounters;
struct SearchParametersForm;
struct LibraryEditorFields;

// "Search Parameters", shown by Start. Accepted when GO stored everything.
class SearchParametersDialog : public QDialog {
    Q_OBJECT
public:
    SearchParametersDialog(AppState& app, QWidget* parent = nullptr);

private:
    void update_enabling();
    void go();
    SearchParametersForm read_form() const;

    AppState& app_;
    QCheckBox* uselib_;
    QCheckBox* updatelib_;
    QCheckBox* search_;
    QCheckBox* recurse_;
    QCheckBox* limit_;
    QCheckBox* pic_;
    QCheckBox* movie_;
    QLineEdit* maxx_;
    QLineEdit* maxy_;
    QWidget* sizes_;
    QRadioButton* verify_yes_;
    QRadioButton* verify_no_;
    QRadioButton* verify_download_;
    QRadioButton* skip_;
    QRadioButton* overwrite_;
    QRadioButton* rename_;
    QLineEdit* directory_;
    QWidget* download_group_;
    bool search_possible_ = true;
    bool limit_possible_ = true;
};

// "Download", shown by Download Image Links.
class DownloadDialog : public QDialog {
    Q_OBJECT
public:
    DownloadDialog(AppState& app, QWidget* parent = nullptr);

private:
    void go();

    AppState& app_;
    QLineEdit* maxx_;
    QLineEdit* maxy_;
    QRadioButton* skip_;
    QRadioButton* overwrite_;
    QRadioButton* rename_;
    QLineEdit* directory_;
};

// "Verify Images", shown by Verify Image Links.
class VerifyImagesDialog : public QDialog {
    Q_OBJECT
public:
    VerifyImagesDialog(AppState& app, QWidget* parent = nullptr);

private:
    AppState& app_;
    QLineEdit* maxx_;
    QLineEdit* maxy_;
};

// "Snaphound Preferences".
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    PreferencesDialog(AppState& app, QWidget* parent = nullptr);

private:
    void ok();

    AppState& app_;
    QComboBox* browser_;
    QLineEdit* packcount_;
    QLineEdit* proxy_;
    QLineEdit* port_;
    QLineEdit* timeout_;
    QRadioButton* existing_window_;
    QRadioButton* new_window_;
};

// "Exclude List:". OK and Cancel (and the close box) alike store the text.
class ExcludeListDialog : public QDialog {
    Q_OBJECT
public:
    ExcludeListDialog(AppState& app, QWidget* parent = nullptr);
    void done(int result) override;

private:
    AppState& app_;
    QPlainTextEdit* text_;
    bool stored_ = false;
};

// "Find".
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(AppState& app, QWidget* parent = nullptr);

private:
    AppState& app_;
    QLineEdit* keywords_;
    QPushButton* ok_;
};

// "Hunting Status": the 20 Hounds and the counters, kept current by the Ui
// while it is open.
class HuntingStatusDialog : public QDialog {
    Q_OBJECT
public:
    HuntingStatusDialog(AppState& app, QWidget* parent = nullptr);
    void show_status(int slot, const std::string& text);
    void show_counters(const HuntCounters& counters);

private:
    AppState& app_;
    std::array<QLabel*, 20> lines_{};
    QLabel* pictures_;
    QLabel* movies_;
    QLabel* links_;
    QLabel* visited_;
    QLabel* verified_;
    QLabel* bad_;
    QLabel* bytes_;
    QLabel* pending_;
};

// "Loading Project. Please Wait...........": the counters while a project loads.
class LoadingDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoadingDialog(QWidget* parent = nullptr);
    void show_counters(const HuntCounters& counters);

private:
    QLabel* verified_;
    QLabel* movies_;
    QLabel* pictures_;
    QLabel* links_;
    QLabel* related_;
    QLabel* gallery_;
    QLabel* unrelated_;
    QLabel* bad_;
};

// "Working......": one line of progress while the reports are written.
class WorkingDialog : public QDialog {
    Q_OBJECT
public:
    explicit WorkingDialog(QWidget* parent = nullptr);
    void set_text(const std::string& text);

private:
    QLabel* line_;
};

// "About Snaphound".
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(AppState& app, QWidget* parent = nullptr);
};

// The static help on the query syntax.
class QuerySyntaxDialog : public QDialog {
    Q_OBJECT
public:
    explicit QuerySyntaxDialog(QWidget* parent = nullptr);
};

// "URL Library": 16 entries a page from the project's library.
class LibraryDialog : public QDialog {
    Q_OBJECT
public:
    LibraryDialog(AppState& app, QWidget* parent = nullptr);
    void done(int result) override;

private:
    struct Row {
        QLabel* date;
        QLabel* pictures;
        QLabel* movies;
        QLabel* links;
        QLabel* title;
        QPushButton* open;
        QPushButton* remove;
        QPushButton* edit;
    };
    void show_page();
    void open_editor(int entry);

    AppState& app_;
    std::array<Row, 16> rows_{};
    QLabel* count_;
    QPushButton* ok_;
    QPushButton* clear_all_;
    int first_ = 0;
};

// "URL Library Editor": one entry of the library dialog's chain at a time.
class LibraryEditorDialog : public QDialog {
    Q_OBJECT
public:
    LibraryEditorDialog(AppState& app, int entry, QWidget* parent = nullptr);

private:
    LibraryEditorFields read_fields() const;
    void show_entry();

    AppState& app_;
    int current_;
    QLineEdit* title_;
    QLineEdit* url_;
    QLineEdit* pictures_;
    QLineEdit* movies_;
    QLineEdit* links_;
    QLineEdit* scanned_;
    QLineEdit* updated_;
    QLineEdit* size_;
    QLabel* number_;
};

}  // namespace snaphound
