#include "app/ui/entry.h"

#include "app/command_line.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "core/app_context.h"
#include "core/data_store.h"
#include "core/ui/log_window.h"
#include "core/ui/settings_window.h"
#include "platform/executable.h"
#include "support/text_file.h"
#include "support/ui/qt_prompter.h"
#include "support/ui/style.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

namespace app {

namespace {

void endProgram(WindowSet &windows)
{
    for (QWidget *window : windows.all)
        window->hide();
    QCoreApplication::exit(0);   // quit() would first ask waiting prompts to close
}

// The main window's position and size are settings: applied at start, read back on save.
void bindMainWindowGeometry(QWidget *main, core::SettingsStore &settings)
{
    QObject::connect(&settings, &core::SettingsStore::applied, main, [main, &settings] {
        const core::SettingsValues &v = settings.values();
        if (v.mainPos)
            main->move(*v.mainPos);
        if (v.mainSize)
            main->resize(*v.mainSize);
    });
    QObject::connect(&settings, &core::SettingsStore::aboutToSave, main, [main, &settings] {
        settings.values().mainPos = main->pos();
        settings.values().mainSize = main->size();
    });
}

void connectWindows(WindowSet &windows, core::AppContext &context)
{
    bindMainWindowGeometry(windows.main, context.settings);
    QObject::connect(windows.welcome, &WelcomeWindow::closed, [&windows] { endProgram(windows); });
    QObject::connect(windows.welcome, &WelcomeWindow::settingsRequested, windows.settings, [&windows] {
        windows.settings->show();
        windows.settings->raise();
    });
    QObject::connect(windows.welcome, &WelcomeWindow::enterRequested, windows.main, [&windows] {
        windows.welcome->hide();
        windows.main->showNormal();
        windows.main->raise();
    });
    QObject::connect(windows.log, &core::LogWindow::terminateRequested, [&windows] { endProgram(windows); });
    QObject::connect(windows.settings, &core::SettingsWindow::endProgramRequested,
                     [&windows] { endProgram(windows); });
    auto showWindow = [&windows](const char *className) {
        return [&windows, className] {
            if (QWidget *window = windows.byClassName(QLatin1String(className))) {
                window->show();
                window->raise();
            }
        };
    };
    QObject::connect(windows.welcome->skinButton, &QPushButton::clicked, showWindow("TForm16"));
    QObject::connect(windows.welcome->jobsButton, &QPushButton::clicked, showWindow("TForm8"));
    QObject::connect(windows.welcome->presetButton, &QPushButton::clicked, [&windows, showWindow] {
        showWindow("TForm11")();
        windows.welcome->hide();
    });
    QObject::connect(windows.settings, &core::SettingsWindow::changeLogRequested, showWindow("TChangeLog"));
    QObject::connect(windows.settings, &core::SettingsWindow::serverLogRequested, showWindow("TForm10"));
    QObject::connect(windows.settings, &core::SettingsWindow::serverMessageRequested, showWindow("TForm12"));
}

} // namespace

int run(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int exitCode = 0;
    QString output;
    const auto commandLine =
        parseCommandLine(arguments, platform::executableFolder(argv[0]), exitCode, output);
    if (!commandLine) {
        std::fputs(output.toLocal8Bit().constData(), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnok"));
    QApplication::setQuitOnLastWindowClosed(false);   // windows are hidden, never destroyed

    core::BuiltinSettings builtin = core::BuiltinSettings::load(commandLine->configFolder);
    support::setCodePage(builtin.codePage);
    support::QtPrompter prompter;
    platform::Platform::Options platformOptions;
    platformOptions.runner = builtin.runner;
    core::AppContext context(builtin, platform::Platform::create(platformOptions), prompter,
                             commandLine->configFolder);
    context.log.setEchoToStderr(commandLine->logToStderr);

    support::applyStyle(QStringLiteral("Madison Dark"));
    WindowSet windows = createWindows(context);
    connectWindows(windows, context);
    windows.welcome->show();

    core::PrepareDataStore(context);
    const int result = QApplication::exec();
    qDeleteAll(windows.all);
    return result;
}

} // namespace app
