// snaphound: the desktop front end. Works on the project and "shound.ini" of
// the working directory.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <string>

#include "engine/hunt_events.h"
#include "gui/gui_ui.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "platform/posix_launcher.h"
#include "platform/qt/qt_platform.h"
#include "shell/app_state.h"
#include "shell/commands.h"

namespace snaphound {

namespace {

// The installed data beside the program (bin/../share/snaphound), else where
// the build was configured to install it, else the source tree's data.
std::string data_directory() {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/snaphound");
    for (const QString& candidate : {beside, QStringLiteral(SNAPHOUND_INSTALL_DATA_DIR),
                                     QStringLiteral(SNAPHOUND_SOURCE_DATA_DIR)}) {
        if (QFileInfo::exists(candidate + QStringLiteral("/engines.dat")))
            return from_qt(QDir(candidate).canonicalPath());
    }
    return SNAPHOUND_SOURCE_DATA_DIR;
}

int run_desktop(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Snaphound"));

    GuiUi ui;
    AppState app(ui);
    PosixLauncher launcher;
    app.launcher = &launcher;
    QtPlatform platform;
    HuntEvents events(app);
    platform.set_events(&events);
    app.platform = &platform;

    const std::string data = data_directory();
    start_up(app, data);
    MainWindow window(app, ui, data);
    ui.attach(&app, &window);
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.load_project_view(); });
    const int status = qt.exec();

    ui.attach(&app, nullptr);
    platform.set_events(nullptr);
    app.platform = nullptr;
    return status;
}

}  // namespace

}  // namespace snaphound

int main(int argc, char** argv) {
    return snaphound::run_desktop(argc, argv);
}
