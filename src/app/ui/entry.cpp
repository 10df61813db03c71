/*
 * Builds the whole program on the stack of run, wires it together and runs the event loop. Engines
 * do the work, windows show it, and the two meet through Qt signals, view objects and structs of
 * callbacks. Some engines need each other, so callbacks hold references to pointers that are
 * filled later in run; nothing may call them before that. Showing the welcome window at the end
 * sets off the start-up sequence, which reaches the engines through StartupHooks. The engines live
 * until the event loop has returned.
 */
#include "app/ui/entry.h"

#include "admin/ui/admin_console_window.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "app/ui/application.h"
#include "app/ui/busy_overlay.h"
#include "app/ui/community_windows.h"
#include "app/ui/download_windows.h"
#include "app/ui/install_windows.h"
#include "app/ui/maintenance_windows.h"
#include "app/ui/server_message_window.h"
#include "app/ui/startup_windows.h"
#include "app/ui/sync_windows.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_pictures.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "community/change_lists.h"
#include "community/comments.h"
#include "community/jobs.h"
#include "community/ui/jobs_window.h"
#include "community/ui/server_changes_window.h"
#include "core/app_context.h"
#include "core/server_settings.h"
#include "core/ui/log_window.h"
#include "core/ui/settings_window.h"
#include "library/catalogue.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "library/multi_path_sync.h"
#include "library/preview_update.h"
#include "library/startup_maintenance.h"
#include "library/synchronisation.h"
#include "library/ui/main_window.h"
#include "maintenance/exe_update.h"
#include "maintenance/race_mode.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance/ui/race_mode_window.h"
#include "maintenance/ui/replay_window.h"
#include "net/transfer_channel.h"
#include "options/option_engine.h"
#include "options/ui/options_window.h"
#include "platform/executable.h"
#include "platform/program_replacement.h"
#include "platform/single_instance.h"
#include "presets/config_transfer.h"
#include "presets/presets.h"
#include "presets/ui/presets_window.h"
#include "skins/skin_files.h"
#include "skins/skin_incompatibility.h"
#include "skins/skin_manager.h"
#include "skins/ui/skin_manager_window.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/ui/qt_prompter.h"
#include "support/ui/style.h"
#include "xvm/ui/xvm_settings_window.h"
#include "xvm/xvm_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace app {

namespace {

// The main window's mod list drives the install engine; its buttons open the other windows.
void connectLibrary(WindowSet &windows, core::AppContext &context, library::InstallEngine &engine,
    const std::unique_ptr<options::OptionEngine> &optionEngine, xvm::XvmSettings &xvmSettings,
    skins::SkinManager &skinManager, community::JobsBoard &jobs, community::Comments &comments)
{
    library::MainWindow *main = windows.main;
    // The category's entries are read from the window at the moment of the tick, so the engine
    // gets the list the player sees then.
    QObject::connect(
        main, &library::MainWindow::modTicked, &engine, [main, &engine](const QString &category, const QString &name) {
            engine.TickMod(category, name, main->categoryEntries());
        });
    QObject::connect(main, &library::MainWindow::modUnticked, &engine,
        [&engine](const QString &category, const QString &name) { engine.UntickMod(category, name); });
    QObject::connect(main, &library::MainWindow::installRequested, &engine, [&engine] { engine.InstallSelected(); });
    QObject::connect(main, &library::MainWindow::resetFilesRequested, &engine,
        [&engine](const QString &entry) { engine.ResetModFiles(entry); });
    QObject::connect(main, &library::MainWindow::resetSettingsRequested, &engine,
        [&engine](const QString &entry) { engine.ResetModSettings(entry); });

    QObject::connect(main, &library::MainWindow::settingsRequested, windows.settings, [&windows](int page) {
        windows.settings->tabs()->setCurrentIndex(page);
        windows.settings->show();
        windows.settings->raise();
    });
    // A request only starts the welcome window's timer; the measured value comes back through
    // pingMeasured, connected next.
    QObject::connect(main, &library::MainWindow::pingRequested, windows.welcome,
        [&windows] { windows.welcome->pingTimer->start(); });
    QObject::connect(windows.welcome, &WelcomeWindow::pingMeasured, main, &library::MainWindow::setPing);
    // Another game folder is taken as if chosen in the settings window and saved there.
    QObject::connect(main, &library::MainWindow::gamePathChosen, windows.settings, [&windows](const QString &path) {
        QComboBox *paths = windows.settings->general()->gamePath;
        // findText wants an exact, case-sensitive match. A path that is not in the settings
        // window's list gives -1 and is ignored, so nothing is saved.
        const int index = paths->findText(path);
        if (index < 0)
            return;
        paths->setCurrentIndex(index);
        windows.settings->saveAndClose();
    });
    // Saving is what brings the main window up to date: the path list and the sync button are
    // refreshed from the stored values, whichever window caused the save.
    QObject::connect(&context.settings, &core::SettingsStore::saved, main, [main, &context] {
        main->setGamePaths(context.settings.values().gamePaths, context.settings.values().gamePath);
        main->refreshSyncButton();
    });

    library::MainWindowHooks hooks;
    // Captures the unique_ptr by reference, not the engine, because run fills it only after this
    // function has returned. The hook must not be called before then.
    hooks.openModOptions = [&optionEngine] { optionEngine->OpenModOptions(); };
    hooks.openXvmSettings = [&xvmSettings] { xvmSettings.OpenXvmSettings(); };
    hooks.optionsDialogShowing = [&windows] {
        QWidget *options = windows.byClassName(QStringLiteral("TForm14"));
        return options && options->isVisible();
    };
    // Both calls add their own entries to the same hooks, so setHooks comes after them.
    connectAdminConsole(windows, context, skinManager, hooks);
    connectCommunityWindows(windows, jobs, comments, hooks);
    main->setHooks(hooks);
}

// The cleaning page shows how much each game folder holds.
void showCleaningFolderSizes(core::SettingsWindow *settings, const QList<library::CleaningFolderSize> &sizes)
{
    for (const library::CleaningFolderSize &size : sizes) {
        for (QCheckBox *box : settings->cleaning()->choices) {
            // The caption is compared whole. Once a size has been appended, the box's text differs
            // from the caption, so a later pass does not append a second one.
            if (box->text() == size.caption)
                box->setText(box->text() + library::folderSizeSuffix(size.bytes));
        }
    }
}

// The start-up steps that belong to the mod library.
StartupHooks libraryHooks(WindowSet &windows, core::AppContext &context, library::LibraryState &state,
    library::InstallEngine &engine, library::Synchronisation &sync)
{
    StartupHooks hooks;
    // SyncRunning is already true here, before the synchronisation itself starts, so code that
    // looks at the flag during the start-up sees a sync in progress.
    hooks.prepareLibraryState = [&state] {
        state.ServerListing.arm();
        state.ReadyList.clear();
        state.FetchList.clear();
        state.SyncRunning = true;
        state.QuietInstall = false;
    };
    hooks.loadCatalogues = [&context, &state] {
        library::LoadServerCatalogue(context, state);
        library::LoadLocalCatalogue(context, state);
    };
    hooks.loadCategories = [&windows, &context, &state] {
        library::LoadCategories(context, state);
        // Before any category is hidden: language files translate categories by this order.
        context.language.setCategoryOrder(state.CategoryList);
        windows.main->setCategories(state.CategoryList);
    };
    // The order matters: the settings window gets the category list before the disabled ones are
    // applied, the main window gets it afterwards.
    hooks.applyDisabledCategories = [&windows, &context, &state] {
        windows.settings->setCategories(state.CategoryList);
        library::ApplyDisabledCategories(context, state);
        windows.main->setCategories(state.CategoryList);
    };
    hooks.startInstalledStateScan = [&engine] { engine.startInstalledStateScan(); };
    hooks.prefetchNewMods = [&sync] { sync.prefetchNewMods(); };
    // The third stage: the start-up lists, then the library synchronisation.
    hooks.startupMaintenance = [&sync] { sync.start(); };
    return hooks;
}

} // namespace

// Returns the command line's exit code when there is nothing to start, otherwise the event loop's
// result. The objects below are made in dependency order, and the loop starts only when all of
// them are connected.
int run(int argc, char **argv, core::Installation installation)
{
    // Copied before the application object exists, because QApplication removes the arguments it
    // recognises from argv.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int exitCode = 0;
    QString output;
    const auto commandLine
        = parseCommandLine(arguments, platform::executableFolder(argv[0]), exitCode, output, installation);
    // No window is needed here: the text goes to standard output for exit code 0 and to standard
    // error for any other, and the program ends.
    if (!commandLine) {
        std::fputs(output.toLocal8Bit().constData(), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }

    Application application(argc, argv);
    // The application name is the windows' class (WM_CLASS) and the desktop file name their
    // application id: both match the installed desktop entry, so docks group the windows with it.
    QApplication::setApplicationName(QStringLiteral("Varnok"));
    QApplication::setDesktopFileName(QStringLiteral(VARNOK_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VARNOK_APP_ID)));
    QApplication::setQuitOnLastWindowClosed(false); // windows are hidden, never destroyed

    core::BuiltinSettings builtin = core::BuiltinSettings::load(commandLine->configFolder);
    support::setCodePage(builtin.codePage);
    // Made before the context that uses it; locals are destroyed in reverse order, so the prompter
    // outlives the context.
    support::QtPrompter prompter;
    platform::Platform::Options platformOptions;
    platformOptions.runner = builtin.runner;
    core::AppContext context(builtin, platform::Platform::create(platformOptions), prompter, commandLine->configFolder);
    context.installation = installation;
    context.log.setEchoToStderr(commandLine->logToStderr);
    // An error no action caught ends that action only: logged, and shown once per text.
    application.setErrorReport([&context, shown = QSet<QString>()](const QString &text) mutable {
        context.log.LogLine(QStringLiteral("ERROR: ") + text);
        if (!shown.contains(text)) {
            // Recorded before the message is shown, so the same error arriving while the message
            // is still open does not raise another one.
            shown.insert(text);
            context.prompter.message(text, support::Prompter::Kind::Error);
        }
    });

    support::applyStyle(QStringLiteral("Madison Dark"));
    library::LibraryState library;
    WindowSet windows = createWindows(context, library);
    connectWindows(windows, context);

    // The option engine needs the windows of the engines that call it; it is made below.
    std::unique_ptr<options::OptionEngine> optionEngine;
    std::unique_ptr<::presets::Presets> presets; // made with the option engine
    InstallWindows installWindows(context, windows);
    xvm::XvmSettings xvmSettings(context, library, installWindows);
    // The link goes both ways: the logic calls the window through the view, and the window calls
    // the logic through the pointer set next.
    xvmSettings.setView(windows.xvmSettings);
    windows.xvmSettings->setLogic(&xvmSettings);
    library::MultiPathSync multiPath(
        context, [&windows](bool enabled) { windows.main->syncButton->setEnabled(enabled); });
    QObject::connect(windows.main, &library::MainWindow::syncAllPathsRequested, &multiPath,
        [&multiPath] { multiPath.SyncMultiPath(); });

    skins::InstalledSkinList installedSkins(context);
    skins::SkinManager skinManager(context, library, installedSkins);
    connectSkinWindows(windows, skinManager, installedSkins);

    // Several of these callbacks dereference optionEngine or presets, which are still empty. They
    // capture the pointers by reference and so see the objects made further down, before the event
    // loop starts.
    library::InstallHooks installHooks;
    installHooks.skinConflict = [&context, &installedSkins](const QString &modNumber) {
        return skins::modClashesWithSkins(context, installedSkins, modNumber);
    };
    installHooks.closeProgram = [&windows] { windows.main->startCloseTimer(); };
    installHooks.startMultiPathSync = [&multiPath] { multiPath.SyncMultiPath(); };
    installHooks.modNameTranslations = [&context] { return context.language.modNames(); };
    // Both arguments are ignored. Only Refused is reported as false; any other outcome lets the
    // engine treat the options as prepared.
    installHooks.prepareOptions = [&optionEngine](const QString &, const QString &) {
        return optionEngine->PrepareModOptions() != options::Preparation::Refused;
    };
    installHooks.applyPresetXvm = [&xvmSettings] { xvmSettings.ApplyPresetXvmChoices(); };
    installHooks.openXvmAfterInstall = [&xvmSettings] { xvmSettings.OpenXvmSettings(); };
    installHooks.presetsInstallStarted = [&presets] { presets->installStarted(); };
    installHooks.presetsInstallFinished = [&presets] { presets->installFinished(); };
    library::InstallEngine engine(context, library, installWindows, installHooks);
    community::JobsBoard jobsBoard(context);
    community::Comments comments(context);
    // Called while optionEngine is still empty, which is why it is passed as a reference to the
    // unique_ptr and not as an engine.
    connectLibrary(windows, context, engine, optionEngine, xvmSettings, skinManager, jobsBoard, comments);

    SyncWindows syncWindows(windows);
    library::SyncHooks syncHooks;
    // The maintenance returns the folder sizes it found, and they go straight onto the cleaning
    // page's check boxes.
    syncHooks.startupMaintenance = [&windows, &context, &library] {
        showCleaningFolderSizes(windows.settings, library::StartupMaintenance(context, library));
    };
    syncHooks.startInstalledStateScan = [&engine] { engine.startInstalledStateScan(); };
    syncHooks.startMultiPathSync = [&multiPath] { multiPath.SyncMultiPath(); };
    // startPresetsTimer stays unset: the presets window's speed line belongs to the transfer
    // display, which runs from the start.
    syncHooks.presetsReady = [&presets] { presets->presetsReady(); };
    // The two arguments are not needed: the option engine works out for itself what to apply
    // again.
    syncHooks.reapplyOptions
        = [&optionEngine](const QString &, const QString &) { optionEngine->ReapplyOptionChoices(); };
    library::Synchronisation sync(context, library, syncWindows, syncHooks);

    DownloadWindows downloadWindows(windows, engine);
    options::OptionHooks optionHooks;
    // Ends in the same InstallSelected as the main window's install request, so both ways in share
    // one install path.
    optionHooks.startInstall = [&engine] { engine.InstallSelected(); };
    optionHooks.bringMainWindowToFront = [&windows] {
        windows.main->raise();
        windows.main->activateWindow();
    };
    // This closes a circle: the option engine needs downloadWindows, which needs the install
    // engine, whose hooks need the option engine. The empty pointer declared earlier lets the
    // install engine be built first.
    optionEngine
        = std::make_unique<options::OptionEngine>(context, library, installWindows, downloadWindows, optionHooks);
    optionEngine->setView(windows.options);
    windows.options->setEngine(optionEngine.get());
    windows.adminConsole->setTicketRebuildEngines(
        library, [&optionEngine](const QString &choiceFile) { return optionEngine->ApplyChoiceFile(choiceFile); });
    ::presets::PresetHooks presetHooks;
    presetHooks.showMainWindow = [&windows] {
        windows.main->show();
        windows.main->raise();
    };
    presetHooks.setWelcomeUpdateText = [&windows](const QString &text) { windows.welcome->showUpdateStep(text); };
    // Takes the install and option engines by dereferenced reference, so it must come after both.
    // From here on the presets callbacks given to the install engine and the synchronisation have
    // a target.
    presets
        = std::make_unique<::presets::Presets>(context, library, installWindows, engine, *optionEngine, presetHooks);
    presets->setView(windows.presets);
    windows.presets->setLogic(presets.get());
    ::presets::ConfigTransfer configTransfer(context, library, installWindows, engine, *presets,
        {.showBusy = [&windows](bool shown) { windows.busy->setVisible(shown); }});
    QObject::connect(windows.settings, &core::SettingsWindow::exportConfigRequested, windows.settings,
        [&configTransfer] { configTransfer.ExportConfig(); });
    QObject::connect(windows.settings, &core::SettingsWindow::importConfigRequested, windows.settings,
        [&configTransfer](bool deleteFirst) { configTransfer.ImportConfig(deleteFirst); });
    // The same picture download is reached three ways: the settings page's button, the main
    // window's request and the start-up's predownloadPictures hook.
    library::PreviewUpdate previews(context, library, downloadWindows);
    QObject::connect(windows.settings->general()->downloadAllPictures, &QPushButton::clicked, &previews,
        [&previews] { previews.DownloadAllPictures(); });
    QObject::connect(windows.main, &library::MainWindow::previewDownloadRequested, &previews,
        [&previews] { previews.DownloadAllPictures(); });

    MaintenanceWindows maintenanceWindows(windows, context, [&engine] { engine.startInstalledStateScan(); });
    connectMaintenance(windows, context, maintenanceWindows);

    StartupWindows startupWindows(context, windows);
    // libraryHooks supplies the library's share; the lines down to startExeUpdate fill in the
    // steps of the other subsystems.
    StartupHooks hooks = libraryHooks(windows, context, library, engine, sync);
    hooks.predownloadPictures = [&previews] { previews.DownloadAllPictures(); };
    hooks.loadServerChanges
        = [&windows](const QString &file) { windows.serverChanges->setChanges(community::ReadServerChanges(file)); };
    hooks.startNoobform = [&presets] { presets->LoadPresetList(); };
    hooks.updateSkinIncompatibility
        = [&context, &installedSkins] { skins::RefreshSkinIncompatibility(context, installedSkins); };
    hooks.applyLanguage = [&context] { return context.language.StartupStep(); };
    hooks.applyPendingLanguage = [&context] { context.language.ApplyPendingLanguage(); };
    // A later start on the same data folder brings this program's window forward instead.
    platform::SingleInstance instance;
    hooks.claimDataFolder = [&instance](const QString &dataDir) { return instance.claim(dataDir); };
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, windows.main, [&windows] {
        // Before the main window has been opened, or while it is hidden, the welcome window is the
        // one to bring forward. The cast gives both branches a common pointer type.
        QWidget *front = windows.main->isVisible() ? static_cast<QWidget *>(windows.main) : windows.welcome;
        front->show();
        // Only the minimised bit is cleared, so a window that was maximised before it was
        // minimised comes back maximised.
        front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        front->raise();
        front->activateWindow();
    });
    // The self-update replaces this copy's program file (Windows: hands over to Updater.exe).
    const std::unique_ptr<platform::ProgramReplacement> replacement
        = platform::createProgramReplacement(*context.platform.shell, context.installedByPackageManager());
    // Called with the download's size: the small progress bar gets its new maximum first and then
    // starts again from 0.
    maintenance::ExeUpdate exeUpdate(context, *replacement, [&windows](qint64 bytes) {
        windows.main->setSmallProgressMaximumBytes(bytes);
        windows.main->setSmallProgressBytes(0);
    });
    // The continuation is moved along to the updater, which then owns the decision whether the
    // start-up goes on in this program.
    hooks.startExeUpdate = [&exeUpdate](const QString &offeredVersion, std::function<void()> notUpdated) {
        exeUpdate.start(VersionIdentity, offeredVersion, std::move(notUpdated));
    };
    // Startup takes the hooks by value, so a hook set on this variable after this line would never
    // reach it.
    Startup startup(context, startupWindows, hooks);
    // The main window's donation button opens the server's donation link.
    QObject::connect(&startup, &Startup::continued, windows.main, [&windows, &context] {
        // When the donation line cannot be read, the link is simply not set. Without the catch the
        // error would leave the slot and be shown to the player as a program error.
        try {
            windows.main->setDonationLink(core::serverSetting(context.ServerSettings, core::DonationLinkLine));
        } catch (const support::Error &) { }
    });
    QObject::connect(&context.language, &core::Language::languageChanged, &startup, &Startup::LanguageChanged);
    // The first showing runs the start-up sequence; showing the window again later does not.
    bool started = false;
    QObject::connect(windows.welcome, &WelcomeWindow::shown, &startup, [&] {
        // WelcomeReshown is used up by a single showing, while started stays true for good.
        // Together they keep the sequence from running twice, even when the window is shown again
        // without the flag.
        if (context.flags.WelcomeReshown || started) {
            context.flags.WelcomeReshown = false;
            windows.welcome->fakeFocusButton->setFocus();
            return;
        }
        // Set before the timer is queued, not when it fires, so another showing in between cannot
        // queue a second run.
        started = true;
        // Queued, so the window is painted before the first connection attempt.
        QTimer::singleShot(0, &startup, [&] {
            const bool afterUpdate = commandLine->afterUpdatePid > 0;
            if (afterUpdate) {
                // A self-update started this program: the windows exist, so the old program may
                // end; it holds the data folder until it has, so the start-up waits for that.
                maintenance::AnswerHandover(commandLine->handoverFile);
                // If the wait ends while the old program is still alive, the start-up does not run
                // at all, because the data folder may still be in use.
                if (!support::waitUntil([&] { return !platform::processAlive(commandLine->afterUpdatePid); }))
                    return;
            }
            // After an early end the focus stays where the last step left it, for instance on a
            // server message.
            if (startup.run())
                windows.welcome->fakeFocusButton->setFocus();
            // Connected: this version works, so the kept previous one is no longer needed.
            if (afterUpdate && context.flags.ConnectedFlag)
                platform::removePreviousVersion(replacement->target());
        });
    });
    // Set up before the window is shown, so no start-up event is missed. When both options are
    // given, the screenshot wins.
    if (!commandLine->screenshot.isEmpty())
        takeScreenshotWhenReady(windows, context, sync, previews, commandLine->screenshot);
    else if (!commandLine->windowPictures.isEmpty())
        takeWindowPicturesWhenReady(windows, context, sync, previews, commandLine->windowPictures);
    // Comes after all the wiring, because showing the window triggers the handler above, and that
    // needs the hooks and connections in place.
    windows.welcome->show();

    const int result = QApplication::exec();
    // The windows hold plain pointers to engines that are locals of this function, so they are
    // deleted while those engines still exist. They must also be gone before the application
    // object is destroyed, as Qt requires of widgets.
    qDeleteAll(windows.all);
    return result;
}

} // namespace app
