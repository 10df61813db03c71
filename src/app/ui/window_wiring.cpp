/*
 * Connects the finished windows to one another and to the program's services, so that the windows
 * need not know each other. connectWindows() links the general windows and the ways to end the
 * program, connectSkinWindows() the skin manager and its helpers, and connectAdminConsole() the
 * admin pages and the hooks the main window uses to reach them. Most links are lambdas that hold
 * the window set and the context by reference and read them when called, so both must outlive the
 * connections. The set's pointers are used without null tests, so createWindows() has to come
 * first. The routes that end the program meet in endProgram(), which does its work once.
 */
#include "app/ui/window_wiring.h"

#include "admin/ui/admin_console_window.h"
#include "admin/ui/collection_editor_window.h"
#include "admin/ui/skin_developers_window.h"
#include "admin/ui/skin_incompatibility_window.h"
#include "app/ui/busy_overlay.h"
#include "app/ui/server_message_window.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "core/app_context.h"
#include "core/ui/log_window.h"
#include "core/ui/settings_window.h"
#include "library/catalogue.h"
#include "library/library_state.h"
#include "library/ui/incompatible_list_editor.h"
#include "library/ui/main_window.h"
#include "maintenance/race_mode.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance/ui/race_mode_window.h"
#include "net/transfer_channel.h"
#include "options/ui/option_editor_window.h"
#include "presets/ui/presets_window.h"
#include "skins/skin_manager.h"
#include "skins/ui/my_collection_window.h"
#include "skins/ui/skin_manager_window.h"
#include "skins/ui/user_upload_window.h"
#include "support/error.h"
#include "support/ui/window_behaviour.h"
#include "xvm/xvm_files.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace app {

namespace {

// Transfers are shown once per second: the welcome window shows the synchronisation's speed, the
// presets window the main connection's; while an install runs (its button off), the main window
// shows the main connection's speed and the running transfer's megabytes, and its small bar the
// bytes so far.
void startTransferDisplay(WindowSet &windows, core::AppContext &context)
{
    // The timer is a child of the welcome window and is deleted with it. It runs from start-up on,
    // whether or not a transfer is active.
    auto *display = new QTimer(windows.welcome);
    display->setInterval(1000);
    QObject::connect(display, &QTimer::timeout, windows.welcome, [&windows, &context] {
        const QString speed
            = context.connections.channel(net::TransferChannelId::SyncAndIncompatibleMods).transferSpeed();
        windows.welcome->speedLabel->setText(net::speedLabelWhileTransferring(speed));
        const net::TransferChannel &channel = context.connections.channel(net::TransferChannelId::Main);
        windows.presets->speedLabel->setText(net::presetsSpeedLabel(channel.transferSpeed()));

        // The two speed labels above are refreshed on each tick, but the main window's own display
        // goes on only while its install button is off.
        library::MainWindow *main = windows.main;
        // The button's own state: the whole window is off while the options window shows.
        if (main->installButton->isEnabledTo(main))
            return;
        // The position is read once, so the bar and the megabyte text describe the same moment
        // even if the transfer moves on in between.
        const qint64 position = channel.position();
        main->setSmallProgressBytes(position);
        main->downloadLabel->setText(
            net::downloadLabel(channel.transferSpeed(), position, main->smallProgressMaximumBytes()));
    });
    display->start();
}

// The presets window's progress timer shows the main window's update progress on the welcome
// window (at half the scale); closing the presets window goes back to the welcome window when the
// main window is not showing, without a second start-up.
void connectPresetsWindow(WindowSet &windows, core::AppContext &context)
{
    QObject::connect(windows.presets->progressTimer, &QTimer::timeout, windows.welcome, [&windows] {
        const QProgressBar *update = windows.main->updateProgress;
        QProgressBar *welcome = windows.welcome->progressBar;
        // Only the maximum is halved; the value is carried over and capped. With an update maximum
        // of 200 the welcome bar is given 100: a value of 60 shows as 60, and 150 shows as 100.
        // The cap is read back from the bar, so the value fits the maximum it really has.
        support::setProgressMaximum(welcome, update->maximum() / 2);
        welcome->setValue(std::min(update->value(), welcome->maximum()));
    });
    QObject::connect(windows.presets, &::presets::PresetsWindow::closed, windows.welcome, [&windows, &context] {
        // The flag is set before the welcome window is shown, so that code reacting to the show
        // already finds it. It is set even when the main window is visible and the welcome window
        // stays hidden.
        context.flags.WelcomeReshown = true;
        if (windows.main->isVisible())
            return;
        windows.welcome->show();
        windows.welcome->raise();
        windows.welcome->fakeFocusButton->setFocus();
    });
}

// The main window's position and size are settings: applied at start (within the screen), read
// back on save.
void bindMainWindowGeometry(QWidget *main, core::SettingsStore &settings)
{
    QObject::connect(&settings, &core::SettingsStore::applied, main, [main, &settings] {
        const core::SettingsValues &v = settings.values();
        // Position and size are optional and independent: a missing one leaves the window's
        // present value alone.
        if (v.mainPos)
            main->move(*v.mainPos);
        if (v.mainSize)
            main->resize(*v.mainSize);
        // This comes last because it has to judge the final position and size together.
        support::keepOnScreen(main); // a position saved on another screen, or a larger one
    });
    // The values are written just before the settings are saved, so the saved geometry is that of
    // the moment of saving, not of the last move. pos() pairs with move(), both counting the
    // window frame, and size() with resize(), both leaving it out; mixing the pairs would shift
    // the window at each start.
    QObject::connect(&settings, &core::SettingsStore::aboutToSave, main, [main, &settings] {
        settings.values().mainPos = main->pos();
        settings.values().mainSize = main->size();
    });
}

} // namespace

void endProgram(WindowSet &windows, core::AppContext &context)
{
    // exchange() returns the old value, so the first call sees false and goes on, while a later
    // one sees true and returns. Several signals lead here and one ending can raise another, so
    // without this the history could be written twice.
    if (context.flags.ProgramEnding.exchange(true))
        return;
    // hide() sends no close event, so the close handlers, some of which show other windows again,
    // do not run here.
    for (QWidget *window : windows.all)
        window->hide();
    // Without a data folder there is no place for the history file, so that step is skipped and
    // the program still ends.
    if (!context.DataDir.isEmpty())
        context.log.appendToHistory(context.dataFile(QStringLiteral("vnloghistory.log")));
    // exit() only tells the event loop to stop; control returns to the caller, so code after a
    // call to endProgram() still runs.
    QCoreApplication::exit(0); // quit() would first ask waiting prompts to close
}

void connectWindows(WindowSet &windows, core::AppContext &context)
{
    bindMainWindowGeometry(windows.main, context.settings);
    QObject::connect(
        windows.settings, &core::SettingsWindow::fontsChanged, windows.main, &library::MainWindow::applyFonts);
    // There is no receiver object here, so the lambda runs directly in the thread that emits the
    // signal.
    QObject::connect(
        &context.requests, &core::UiRequests::endProgram, [&windows, &context] { endProgram(windows, context); });
    // With the main window as receiver, a signal emitted from another thread is queued to the
    // window's own thread, where widgets must be changed.
    QObject::connect(&context.requests, &core::UiRequests::enableMainWindow, windows.main,
        [&windows] { windows.main->setEnabled(true); });
    QObject::connect(windows.serverMessage, &ServerMessageWindow::endProgramRequested,
        [&windows, &context] { endProgram(windows, context); });
    QObject::connect(windows.raceMode, &maintenance::RaceModeWindow::endProgramRequested,
        [&windows, &context] { endProgram(windows, context); });
    QObject::connect(windows.raceMode, &maintenance::RaceModeWindow::welcomeRequested, windows.welcome,
        [&windows] { windows.welcome->show(); });
    QObject::connect(windows.welcome, &WelcomeWindow::bugReportRequested,
        [&windows] { windows.open(QStringLiteral("TForm9"), windows.welcome); });
    QObject::connect(windows.bugReport, &maintenance::BugReportWindow::progressResetRequested, windows.main,
        [&windows] { windows.main->updateProgress->setValue(0); });
    // Both hooks act when called: the caption is the title at that moment, and start() on a
    // running timer begins its interval anew.
    windows.bugReport->bugReport().setProgramHooks({
        .versionCaption = [&windows] { return windows.main->windowTitle(); },
        .refreshPing = [&windows] { windows.welcome->pingTimer->start(); },
    });
    // The race mode state and the version text are looked up at each click, so the window shows
    // what is on disk then and not what was there at start-up.
    QObject::connect(windows.welcome->raceButton, &QPushButton::clicked, windows.raceMode, [&windows, &context] {
        windows.raceMode->showFor(maintenance::raceModeOn(context.GameDir),
            maintenance::raceVersionLabel(context.dataFile("RaceMod/res_mods/version.txt")));
    });
    startTransferDisplay(windows, context);
    connectPresetsWindow(windows, context);
    // Closing the welcome window ends the program. Code that only wants it out of the way, such as
    // the enter and preset handlers below, must therefore use hide() and not close().
    QObject::connect(windows.welcome, &WelcomeWindow::closed, [&windows, &context] { endProgram(windows, context); });
    QObject::connect(
        windows.main, &library::MainWindow::closing, [&windows, &context] { endProgram(windows, context); });
    QObject::connect(windows.main, &library::MainWindow::welcomeCloseRequested, windows.welcome, &QWidget::close);
    QObject::connect(windows.welcome, &WelcomeWindow::settingsRequested, windows.settings, [&windows] {
        windows.settings->show();
        windows.settings->raise();
    });
    QObject::connect(windows.welcome, &WelcomeWindow::enterRequested, windows.main, [&windows, &context] {
        windows.welcome->hide();
        // The paths are handed over on each entry, before the window appears, so changes made in
        // the settings since the last entry are taken in. showNormal() also brings back a
        // minimised window.
        windows.main->setGamePaths(context.settings.values().gamePaths, context.settings.values().gamePath);
        windows.main->refreshSyncButton();
        windows.main->showNormal();
        windows.main->raise();
    });
    QObject::connect(
        windows.log, &core::LogWindow::terminateRequested, [&windows, &context] { endProgram(windows, context); });
    QObject::connect(windows.settings, &core::SettingsWindow::endProgramRequested,
        [&windows, &context] { endProgram(windows, context); });
    // Returns a slot that opens the named window from the given one. The class name is kept as a
    // bare pointer, so it must be a string literal or something else that lives as long as the
    // connection.
    const auto open = [&windows](const char *className, QWidget *from) {
        return [&windows, className, from] { windows.open(QLatin1String(className), from); };
    };
    // open is a local variable and is captured by value, since the click comes long after this
    // function has returned. The presets window is shown before the welcome window is hidden, so
    // the two change places without a moment when neither is there.
    QObject::connect(windows.welcome->presetButton, &QPushButton::clicked, [&windows, open] {
        open("TForm11", windows.welcome)();
        windows.welcome->hide();
    });
    QObject::connect(
        windows.settings, &core::SettingsWindow::serverMessageRequested, open("TForm12", windows.settings));
    library::MainWindow *main = windows.main;
    QObject::connect(main, &library::MainWindow::presetsRequested, open("TForm11", main));
    QObject::connect(main, &library::MainWindow::bugReportRequested, open("TForm9", main));
    QObject::connect(main, &library::MainWindow::replayTestRequested, open("TForm21", main));
}

void connectSkinWindows(WindowSet &windows, skins::SkinManager &manager, skins::InstalledSkinList &installed)
{
    // The manager and its window each need a pointer to the other, and the collection window needs
    // both the list and the manager. These links are made before any signal below can start them
    // working.
    manager.setView(windows.skinManager);
    windows.skinManager->setLogic(&manager);
    windows.myCollection->setLogic(&installed, &manager);
    skins::SkinManagerHooks hooks;
    // The collection and welcome windows are switched together with the overlay, so each busy call
    // must be matched by one with false; otherwise both windows stay disabled.
    hooks.setBusy = [&windows](bool busy) {
        windows.myCollection->setEnabled(!busy);
        windows.welcome->setEnabled(!busy);
        windows.busy->setVisible(busy);
    };
    hooks.welcomeVisible = [&windows] { return windows.welcome->isVisible(); };
    hooks.showWelcome = [&windows](bool shown) { windows.welcome->setVisible(shown); };
    // The skin button is enabled again in any case. The welcome window returns only if the main
    // window is not visible, so that the player still has a window to go on from.
    hooks.closed = [&windows] {
        windows.welcome->skinButton->setEnabled(true);
        if (!windows.main->isVisible()) {
            windows.welcome->show();
            windows.welcome->activateWindow();
        }
    };
    // Asked anew on each call, so a change in what the admin console allows takes effect without
    // rewiring.
    hooks.adminPageAllowed = [&windows] { return windows.adminConsole->logic().skinsPageReachable(); };
    manager.setHooks(hooks);
    // The welcome window's button and the main window's request both lead to the same Open() call.
    QObject::connect(windows.welcome->skinButton, &QPushButton::clicked, &manager, [&manager] { manager.Open(); });
    QObject::connect(
        windows.main, &library::MainWindow::skinManagerRequested, &manager, [&manager] { manager.Open(); });
    QObject::connect(windows.skinManager, &skins::SkinManagerWindow::manageRequested, windows.myCollection, [&windows] {
        windows.myCollection->show();
        windows.myCollection->raise();
    });

    // "Upload your Skin into the Database": the skin manager waits, minimised, until the
    // upload window closes.
    skins::UserUploadWindow *upload = windows.userUpload;
    QObject::connect(
        &manager, &skins::SkinManager::uploadCountriesChanged, upload, &skins::UserUploadWindow::setCountries);
    QObject::connect(windows.skinManager, &skins::SkinManagerWindow::uploadRequested, upload, [&windows] {
        // The skin manager is disabled as well as minimised, so restoring it from the task bar
        // does not let the player work in it during an upload. A visible welcome window is lowered
        // first, so it does not lie over the upload window opened next.
        windows.skinManager->setEnabled(false);
        windows.skinManager->showMinimized();
        if (windows.welcome->isVisible())
            windows.welcome->lower();
        windows.open(QStringLiteral("Tuserupload"), windows.skinManager); // minimised: on the screen's centre
    });
    // This undoes the steps of the upload request. Enabling is essential: showNormal() alone would
    // bring back a window that takes no input.
    upload->setClosedHook([&windows] {
        windows.skinManager->setEnabled(true);
        windows.skinManager->showNormal();
        windows.skinManager->raise();
    });
    // The upload is offered only now, when both its request and its return path are connected.
    windows.skinManager->setUploadAvailable(true);
}

namespace {

// The publishing page reaches the main window (its mod-number label, list and sound), the
// incompatible-list editor and the option editor only through these hooks.
void connectPublishingPage(WindowSet &windows, core::AppContext &context, admin::AdminConsole &logic)
{
    library::MainWindow *main = windows.main;
    library::IncompatibleListEditor *incompatible = windows.incompatibleEditor;
    admin::ModsManagementHooks mods;
    // The label is set before the template is loaded, so code that reads the mod number from the
    // main window finds the new one.
    mods.runModNumberLabel = [main, &logic](const QString &modNumber) {
        main->titleLabel->setText(modNumber);
        logic.LoadUploadTemplate(modNumber);
    };
    mods.chooseNextMod = [main] {
        // currentRow() is -1 when nothing is selected, which makes next 0 and gives an empty
        // string. In a list of five, row 2 leads to row 3, while row 4 gives 5, which is past the
        // end and also returns empty.
        const int next = main->modList->currentRow() + 1;
        if (next == 0 || next >= main->modList->count())
            return QString();
        main->modList->setCurrentRow(next);
        // setCurrentRow() does not count as a click, so the click handler is called by hand to
        // bring the rest of the main window to the new mod before its number is read.
        main->modListClicked();
        return main->currentModNumber();
    };
    mods.removeDeletedMod = [main](const QString &modNumber) {
        // Only the selected row is removed, and only if it is the deleted mod; otherwise the list
        // stays as it is. takeItem() hands ownership to the caller, hence the delete.
        if (main->modList->currentItem() && main->currentModNumber() == modNumber)
            delete main->modList->takeItem(main->modList->currentRow());
    };
    mods.playSound = [&context](const QString &file) {
        // The platform may have no media player, in which case the sound is skipped.
        if (context.platform.media)
            context.platform.media->play(file);
    };
    mods.xvmConfigSets = [&context] { return xvm::XvmConfigNames(context.builtin); };
    mods.singleCategories = [main] { return main->state().SingleChoiceCategories; };
    // The editor keeps unsaved work while it stays on the same mod.
    mods.openIncompatibleEditor = [&windows, incompatible](const QString &modNumber) {
        if (incompatible->modNumber() != modNumber)
            incompatible->loadTemplate(modNumber);
        windows.open(QStringLiteral("TForm23"), windows.adminConsole);
    };
    // Unlike the hook above, this loads the list even for the mod already in the editor, so
    // unsaved edits there are replaced.
    mods.loadIncompatibleList = [incompatible](const QString &modNumber) { incompatible->loadTemplate(modNumber); };
    mods.openOptionEditor = [&windows](const options::EditedMod &mod) { windows.optionEditor->openFor(mod); };
    windows.adminConsole->setModsManagementHooks(mods);
}

// The windows the "Skins" page opens, each in front of the console.
void connectSkinsPage(WindowSet &windows, skins::SkinManager &manager)
{
    admin::AdminConsoleWindow *console = windows.adminConsole;
    admin::SkinsPageHooks skins;
    skins.openCollectionEditor = [&windows, console] { windows.open(QStringLiteral("TForm22"), console); };
    skins.openUserUploads = [&windows, console] { windows.open(QStringLiteral("TForm5"), console); };
    skins.openIncompatibleMods = [&windows] { windows.skinIncompatibility->open(); };
    skins.openDevelopers = [&windows](const QStringList &authors) { windows.skinDevelopers->openWith(authors); };
    console->setSkinsPageHooks(skins);
    // The skin is asked for when the editor needs it, so it is the one chosen at that time.
    windows.collectionEditor->setChosenSkin([&manager] { return manager.chosenSkinPath(); });
    QObject::connect(windows.skinDevelopers, &admin::SkinDevelopersWindow::authorsEdited, console,
        [console](const QStringList &authors) {
            // page() can return null, and then the edited list is neither saved nor shown.
            // Otherwise the authors are saved first and the page then takes the same list.
            if (auto *page = console->page<admin::SkinsPage>()) {
                page->logic().SaveSkinCreators(authors);
                page->setSkinCreators(authors);
            }
        });
}

} // namespace

namespace {

// openXvmSettings is taken by value, because the hook below keeps its own copy after this call has
// ended. An empty function is allowed and turns that hook into a no-op.
void connectLanguagePage(WindowSet &windows, core::AppContext &context, std::function<void()> openXvmSettings)
{
    library::MainWindow *main = windows.main;
    admin::LanguageHooks language;
    // English runs while no language is chosen in the settings window.
    language.templateTexts = [main, &context] {
        admin::LanguageTemplateTexts texts;
        // An index of -1 means English, and 0 or more a chosen language. Categories and caption
        // both follow this one test, so the template does not mix the two languages.
        const bool english = context.language.selectedIndex() < 0;
        texts.categories = english ? main->categories() : context.language.translatedCategories(main->categories());
        texts.categoryCaption = (english ? main->categoryGroup : main->translatedCategoryGroup)->title();
        texts.updateLabel = main->statusLabel->text();
        return texts;
    };
    language.localCatalogue = [main] { return main->state().LocalCatalogue; };
    language.singleCategories = [main] { return main->state().SingleChoiceCategories; };
    language.openAndCloseXvmSettings = [&windows, openXvmSettings] {
        if (!openXvmSettings)
            return;
        openXvmSettings();
        // The opening hook returns no window, so the XVM settings window is looked up by its class
        // name and closed only if found.
        if (QWidget *xvm = windows.byClassName(QStringLiteral("TForm6")))
            xvm->close();
    };
    windows.adminConsole->setLanguageHooks(language);
    windows.adminConsole->setXvmPageNamesWindow(windows.xvmPageNames);
}

// The category page reads the library's single categories and, after a save, has the library
// and the main window take the saved lists.
void connectCategoryPage(WindowSet &windows, core::AppContext &context)
{
    library::MainWindow *main = windows.main;
    admin::CategoryHooks categories;
    categories.singleCategories = [main] { return main->state().SingleChoiceCategories; };
    categories.reloadCategories = [&windows, &context, main] {
        library::LibraryState &state = main->state();
        try {
            // The order matters: loading refreshes CategoryList, which the language and the
            // settings window then take, and the disabled categories are applied last. An error
            // skips the remaining steps in this block.
            library::LoadLocalCategories(context, state);
            context.language.setCategoryOrder(state.CategoryList);
            windows.settings->setCategories(state.CategoryList);
            library::ApplyDisabledCategories(context, state);
        } catch (const support::Error &e) {
            context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        }
        // This runs after a logged error too, so the main window and the calling page receive the
        // lists as the state holds them at that point, perhaps only partly renewed.
        main->setCategories(state.CategoryList);
        return state.SingleChoiceCategories;
    };
    windows.adminConsole->setCategoryHooks(categories);
}

} // namespace

// Fills some of the main window's hooks in place but reads openXvmSettings from them, so the
// caller must have set that one beforehand; a later assignment would not reach the language page.
void connectAdminConsole(
    WindowSet &windows, core::AppContext &context, skins::SkinManager &manager, library::MainWindowHooks &hooks)
{
    admin::AdminConsoleWindow *console = windows.adminConsole;
    admin::AdminConsole &logic = console->logic();
    // The categories are fetched when the console is opened, so it starts with the main window's
    // present list.
    hooks.openAdminConsole = [&windows, &logic] { logic.OpenAdminSettings(windows.main->categories()); };
    // The template, once loaded, also gives the incompatible-list editor that mod's list.
    hooks.loadUploadTemplate = [&windows, &logic](const QString &modNumber) {
        logic.OpenUploadTemplate(modNumber, windows.main->categories());
    };
    connectPublishingPage(windows, context, logic);
    connectCategoryPage(windows, context);
    hooks.openUserSupport = [&logic] { logic.OpenUserSupport(); };
    console->setReportCounterLabel(windows.main->counterLabel);
    // The console asks for windows by class name; a name that no window has is ignored by open().
    QObject::connect(console, &admin::AdminConsoleWindow::windowRequested, console,
        [&windows, console](const QString &className) { windows.open(className, console); });
    hooks.openLanguageEditor = [&logic] { logic.OpenLanguageEditor(); };
    connectLanguagePage(windows, context, hooks.openXvmSettings);

    connectSkinsPage(windows, manager);
    QObject::connect(windows.skinManager, &skins::SkinManagerWindow::adminPageRequested, console,
        [&logic] { logic.OpenSkinsPage(); });
    windows.skinManager->setAdminPageAvailable(true);
    // The skins connection is shared with the skin manager, so closing the console drops it only
    // when that window is not visible and the manager is not busy. Without both tests, closing the
    // console could cut off a running transfer.
    console->setClosedHook([&windows, &context, &manager] {
        if (!windows.skinManager->isVisible() && !manager.busy())
            context.connections.connection(net::ConnectionId::Skins).disconnect();
    });
}

} // namespace app
