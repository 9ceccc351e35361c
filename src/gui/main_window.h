#pragma once
// The main window: menus, the address and query fields, the buttons, the
// five counters, Hounds 1 to 4 and the banner. Every command forwards to
// shell/commands.h; the window only shows dialogs and the state it is told.

#include <QMainWindow>

#include <array>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace snaphound {

struct AppState;
struct HuntCounters;
class GuiUi;
enum class ReportLink;
enum class MainWindowState;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `data_directory` holds the icon and the banner.
    MainWindow(AppState& app, GuiUi& ui, const std::string& data_directory);
    ~MainWindow() override;

    // What the Ui passes on.
    void show_status(int slot, const std::string& text);
    void show_counters(const HuntCounters& counters);
    void set_state(MainWindowState state);
    void set_verified_label(const std::string& label);

    // The internal load command: the loading dialog loads the project, then
    // the title, fields and counters show it.
    void load_project_view();

    // The commands, for the menus, the buttons and the tests.
    void start_clicked();
    void cancel_clicked();
    void open_status();
    void verify_image_links();
    void download_image_links();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_menus();
    QWidget* build_fields();
    QWidget* build_counters();
    void refresh_project_view();
    void choose_project(const char* title, bool existing_only);
    void save_as();
    void update_paste();
    void run_picture_dialog(bool download);
    QPushButton* counter_button(const char* text, ReportLink link);

    AppState& app_;
    GuiUi& ui_;
    bool shut_down_ = false;

    QLineEdit* url_;
    QLineEdit* query_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* verified_button_;
    std::array<QLabel*, 5> counter_values_{};  // verified, pictures, movies, links, pending
    std::array<QLabel*, 4> hounds_{};

    // Disabled while a hunt runs.
    QAction* open_;
    QAction* new_;
    QAction* delete_;
    QAction* reset_;
    QAction* clear_;
    QAction* verify_;
    QAction* download_;
    QAction* copy_;
    QAction* paste_;
};

}  // namespace snaphound
