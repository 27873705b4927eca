#include "app/cli_tasks.h"
#include "util/program_folder.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

// Starts the program. A command-line task runs under a console-only application and returns its
// exit code. Otherwise a windowed application sets the program folder from its arguments and shows
// a main window holding a centred welcome label.
int main(int argc, char* argv[]) {
    if (vd::isCliTask(argc, argv)) {
        QCoreApplication app(argc, argv);
        // The program folder is set before the task runs.
        vd::setProgramFolder(vd::resolveProgramFolder(QCoreApplication::arguments()));
        return vd::runCliTask(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora会员管理系统"));
    // The folder is resolved from the application's arguments, so the application must exist
    // first.
    vd::setProgramFolder(vd::resolveProgramFolder(QApplication::arguments()));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvora会员管理系统 V1.0"));
    auto* label = new QLabel(QStringLiteral("欢迎使用Kelvora会员管理系统"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
