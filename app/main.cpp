// The program's entry: one instance per user, every window created once, the
// main window shown; the program ends when the main window closes.
#include "app/CommandLine.h"
#include "app/FileIntake.h"
#include "app/JoinedWindow.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/VarneloApplication.h"
#include "app/WindowSystemChoice.h"
#include "joiner/JoinListWindow.h"
#include "platform/core/AppError.h"
#include "platform/shell/InfoBox.h"
#include "platform/shell/SingleInstance.h"
#include "platform/skin/SystemMove.h"
#include "settings/SettingsFile.h"
#include "ui/DialogStyle.h"

#include <QAbstractItemModel>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

using namespace varnelo;

namespace {
// VARNELO_STARTUP_PROBE (tests and benchmarks): "print" writes "ready" (or
// "stopped" when an error stopped the show sequence) to standard output once
// the show sequence ends; "exit" also quits then (a stopped one ends the
// program in any case). Information boxes are written as "info: <text>"
// lines instead of being shown, and each file the join list takes as a
// "listed: <path>" line.
void installStartupProbe(MainWindow& mainWindow, JoinListWindow& listWindow) {
    const QByteArray probe = qgetenv("VARNELO_STARTUP_PROBE");
    if (probe.isEmpty())
        return;
    setInfoBoxHandler([](QWidget*, const QString& text) {
        std::printf("info: %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    // An item gets its texts after it has been inserted.
    QObject::connect(listWindow.fileList->model(), &QAbstractItemModel::rowsInserted, qApp,
                     [&listWindow](const QModelIndex&, int first, int last) {
                         QMetaObject::invokeMethod(
                             qApp,
                             [&listWindow, first, last] {
                                 for (int row = first; row <= last; ++row)
                                     std::printf("listed: %s\n",
                                                 qPrintable(listWindow.itemPath(row)));
                                 std::fflush(stdout);
                             },
                             Qt::QueuedConnection);
                     });
    const bool exitWhenDone = probe == "exit";
    QObject::connect(&mainWindow, &MainWindow::showSequenceEnded, qApp,
                     [exitWhenDone](bool completed) {
                         std::printf("%s\n", completed ? "ready" : "stopped");
                         std::fflush(stdout);
                         if (exitWhenDone && completed)
                             QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                     });
}
} // namespace

// How long a later start waits for the running instance to take its files
// (it may itself be starting up).
constexpr int kHandOverMs = 20000;

// A start from the desktop menu has no terminal to read a message on.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QStringList rawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
int main(int argc, char** argv) {
    const CommandLine asked = CommandLine::parse(rawArguments(argc, argv));
    if (asked.help || asked.version) {
        std::printf("%s", asked.help ? qPrintable(CommandLine::usage()) : "Varnelo 1.02\n");
        return 0;
    }
    // A second start while the first runs hands its files to the first and
    // leaves; without files it leaves at once, silently.
    SingleInstanceGuard instance{QLatin1String(VarneloApplication::kTitle)};
    bool alone = false;
    try {
        alone = instance.tryAcquire();
    } catch (const std::exception& error) {
        // Leaving silently here would look like "already running".
        std::fprintf(stderr, "varnelo: %s\n", qPrintable(messageOf(error)));
        if (qEnvironmentVariableIsEmpty("VARNELO_STARTUP_PROBE") && hasDisplay()) {
            WindowSystemChoice windowSystem(argc, argv);
            VarneloApplication app(argc, argv);
            windowSystem.forget();
            setInfoBoxStyleSheet(dialogStyleSheet());
            setInfoBoxTitle(QLatin1String(VarneloApplication::kTitle));
            showInfoBox(nullptr, messageOf(error));
        }
        return 1;
    }
    if (!alone) {
        if (asked.files.isEmpty())
            return 0;
        QCoreApplication handOver(argc, argv);
        if (instance.handOver(asked.files, kHandOverMs))
            return 0;
        std::fprintf(stderr, "varnelo: the running Varnelo did not take the files\n");
        return 1;
    }

    // X11 where the session offers it beside Wayland: the windows place
    // themselves. Made before the application object reads it, and only by
    // a start that shows windows (one that hands its files over does not
    // reach for the display at all).
    WindowSystemChoice windowSystem(argc, argv);
    VarneloApplication app(argc, argv);
    windowSystem.forget();
    // The desktop groups the windows under the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.varnelo"));
    setInfoBoxStyleSheet(dialogStyleSheet());
    setInfoBoxTitle(QLatin1String(VarneloApplication::kTitle));
    SettingsFile settings(SettingsFile::defaultPath());
    Program program(settings, AudioComponentSet::createDefault(), Program::defaultSkinPath());
    MainWindow& mainWindow = *program.mainWindow;
    QObject::connect(&mainWindow, &MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    installStartupProbe(mainWindow, *program.listWindow);
    // A show sequence stopped by an error (a skin that cannot be loaded or
    // lacks objects) leaves a window without its skin and no list: once its
    // message is closed, the program ends with a failure status.
    QObject::connect(&mainWindow, &MainWindow::showSequenceEnded, &app, [](bool completed) {
        if (!completed)
            QCoreApplication::exit(1);
    });

    // Qt has taken its own options out of the arguments by now.
    const CommandLine line = CommandLine::parse(app.arguments().mid(1));
    if (!line.unknownOption.isEmpty())
        std::fprintf(stderr, "varnelo: unknown option %s (ignored)\n",
                     qPrintable(line.unknownOption));
    program.fileIntake->add(line.files);
    QObject::connect(&instance, &SingleInstanceGuard::pathsReceived, &mainWindow,
                     [&program](const QStringList& paths) {
                         program.mainWindow->raise();
                         program.mainWindow->activateWindow();
                         program.fileIntake->add(paths);
                     });
    try {
        instance.listen();
    } catch (const std::exception& error) {
        // The program works on; only files of later starts cannot come in.
        std::fprintf(stderr, "varnelo: %s\n", qPrintable(messageOf(error)));
    }

    // Where the program cannot place its windows, the list window is docked
    // under the main window as a part of one window with it.
    std::unique_ptr<JoinedWindow> joined;
    if (windowSystemPlacesWindows())
        joined = std::make_unique<JoinedWindow>(mainWindow, *program.listWindow);
    if (joined)
        joined->show();
    else
        mainWindow.show();
    return app.exec();
}
