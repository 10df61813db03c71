#include "app/ui/window_pictures.h"

#include "admin/ui/admin_console_window.h"
#include "admin/ui/admin_file_tools_page.h"
#include "admin/ui/collection_editor_window.h"
#include "admin/ui/mods_management_page.h"
#include "admin/ui/skin_developers_window.h"
#include "admin/ui/skin_incompatibility_window.h"
#include "admin/ui/skins_page.h"
#include "admin/ui/user_upload_review_window.h"
#include "admin/ui/xvm_options_page.h"
#include "admin/ui/xvm_page_names_window.h"
#include "app/ui/busy_overlay.h"
#include "app/ui/server_message_window.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "community/ui/change_log_window.h"
#include "community/ui/comments_window.h"
#include "community/ui/jobs_window.h"
#include "community/ui/server_changes_window.h"
#include "core/app_context.h"
#include "core/ui/log_window.h"
#include "core/ui/password_prompt.h"
#include "core/ui/settings_window.h"
#include "library/preview_update.h"
#include "library/synchronisation.h"
#include "library/ui/incompatible_list_editor.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance/ui/race_mode_window.h"
#include "maintenance/ui/replay_window.h"
#include "options/ui/option_editor_window.h"
#include "options/ui/options_window.h"
#include "presets/ui/presets_window.h"
#include "skins/ui/my_collection_window.h"
#include "skins/ui/skin_manager_window.h"
#include "skins/ui/user_upload_window.h"
#include "xvm/ui/xvm_settings_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>

namespace app {

namespace {

void report(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
}

// Runs action once the library is up to date and the preview pictures are in.
void whenLibraryReady(WindowSet &windows, core::AppContext &context, library::Synchronisation &sync,
    library::PreviewUpdate &previews, std::function<void()> action)
{
    auto *waiting = new QObject(windows.main);
    auto syncDone = std::make_shared<bool>(false);
    auto previewsDone = std::make_shared<bool>(!context.settings.values().preloadPictures);
    auto ready = [waiting, syncDone, previewsDone, action = std::move(action)] {
        if (!*syncDone || !*previewsDone)
            return;
        delete waiting; // once
        action();
    };
    QObject::connect(&sync, &library::Synchronisation::finished, waiting, [syncDone, ready] {
        *syncDone = true;
        ready();
    });
    QObject::connect(&previews, &library::PreviewUpdate::finished, waiting, [previewsDone, ready] {
        *previewsDone = true;
        ready();
    });
}

// Enters the main window with a category and its first mod selected, as the pictures show it.
void enterWithAModSelected(WindowSet &windows)
{
    windows.welcome->enterButton->click();
    windows.main->selectCategory(1); // the first category when there is no second
}

// Selects the mod in the main window as a click on its entry does; false when no category
// lists it.
bool selectMod(library::MainWindow *main, const QString &modNumber)
{
    for (int category = 0; category < main->categories().size(); ++category) {
        main->selectCategory(category);
        for (int row = 0; row < main->modList->count(); ++row) {
            main->modList->setCurrentRow(row);
            if (main->currentModNumber() == modNumber) {
                main->modListClicked();
                return true;
            }
        }
    }
    report(QStringLiteral("No category lists mod ") + modNumber);
    return false;
}

// A left click on a widget that acts on the release of a press (labels with a click action).
void clickOn(QWidget *widget)
{
    const QPointF local(widget->rect().center());
    const QPointF global(widget->mapToGlobal(local.toPoint()));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, global, Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// How long to wait for a window to be shown with its content (an install for longer), and the
// pause after it: nothing tells when the last paint of a window has reached the screen.
constexpr int ReadyTimeoutMs = 20000;
constexpr int InstallTimeoutMs = 120000;
constexpr int SettleMs = 400;
constexpr int NoTimeout = -1;

// Checks condition every 50 ms while owner lives; calls then(true) once it holds, or then(false)
// when timeoutMs have passed first.
void whenTrue(QObject *owner, std::function<bool()> condition, std::function<void(bool)> then, int timeoutMs)
{
    auto *poll = new QTimer(owner);
    poll->setInterval(50);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, owner,
        [poll, waited, timeoutMs, condition = std::move(condition), then = std::move(then)] {
            const bool held = condition();
            if (!held && (timeoutMs == NoTimeout || waited->elapsed() < timeoutMs))
                return;
            poll->stop();
            poll->deleteLater();
            then(held);
        });
    poll->start();
}

// A message the program shows meanwhile is answered as a careful user answers it: with its
// cancelling button, or its only one.
void answerMessage(const QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box == window || !box->isVisible())
        return;
    QAbstractButton *answer = box->escapeButton() ? box->escapeButton() : box->defaultButton();
    if (!answer && !box->buttons().isEmpty())
        answer = box->buttons().constFirst();
    if (!answer)
        return;
    report(QStringLiteral("Answered \"") + box->text() + QStringLiteral("\" with ") + answer->text());
    answer->click();
}

enum class Wait { ForWork, NotForWork };

// Calls then once window is on the screen as a user sees it: shown, exposed, framed by the
// window manager (a frameless window has no frame to wait for) and, unless told otherwise,
// nothing running that is still filling it. A window that never gets there is pictured anyway,
// and said so.
void whenOnScreen(QWidget *window, core::AppContext &context, std::function<void()> then, Wait wait = Wait::ForWork)
{
    const auto ready = [window, wait, &context] {
        answerMessage(window);
        const bool framed = window->windowFlags().testFlag(Qt::FramelessWindowHint)
            || window->frameGeometry().size() != window->geometry().size();
        return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() && framed
            && (wait == Wait::NotForWork || !context.activities.busy());
    };
    whenTrue(
        window, ready,
        [window, then = std::move(then)](bool shown) {
            if (!shown)
                report(window->objectName() + QStringLiteral(" is not shown in full after ")
                    + QString::number(ReadyTimeoutMs / 1000) + QStringLiteral(" s; pictured as it is"));
            // In front, as a click on it brings it: another window may have come up meanwhile.
            window->raise();
            QTimer::singleShot(SettleMs, window, then);
        },
        ReadyTimeoutMs);
}

// Runs action once nothing runs that other actions must not overlap (an install).
void whenIdle(core::AppContext &context, std::function<void()> action)
{
    whenTrue(
        QApplication::instance(), [&context] { return !context.activities.busy(); },
        [action = std::move(action)](bool) { action(); }, InstallTimeoutMs);
}

// Clicks button as soon as it can be clicked (a page's button waits for its page's server work).
void clickWhenEnabled(QAbstractButton *button)
{
    whenTrue(
        button, [button] { return button->isEnabled(); },
        [button](bool enabled) {
            if (!enabled)
                report(QStringLiteral("\"") + button->text() + QStringLiteral("\" stays disabled"));
            button->click();
        },
        ReadyTimeoutMs);
}

// Saves what the screen shows of window, with its frame, as folder/name.png.
void savePicture(QWidget *window, const QString &folder, const QString &name)
{
    const QRect frame = window->frameGeometry();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const QPixmap picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool saved = picture.save(file, "PNG", 0); // the strongest compression
    report((saved ? QStringLiteral("Saved ") : QStringLiteral("Could not save ")) + file);
}

// One picture: how the window is opened, its file name (its class when empty) and what ends it
// (closing the window when unset; a window that later pictures need stays open).
struct Step
{
    QWidget *window;
    std::function<void()> open;
    QString name = {};
    std::function<void()> end = {};
};

const auto keepOpen = [] {};

void runSteps(WindowSet &windows, core::AppContext &context, const QString &folder, QList<Step> list)
{
    auto steps = std::make_shared<QList<Step>>(std::move(list));
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [&windows, &context, folder, steps, next](int index) {
        if (index == steps->size()) {
            endProgram(windows, context);
            return;
        }
        const Step &step = steps->at(index);
        step.open();
        whenOnScreen(step.window, context, [folder, steps, next, index] {
            const Step &shown = steps->at(index);
            savePicture(shown.window, folder, shown.name.isEmpty() ? shown.window->objectName() : shown.name);
            if (shown.end)
                shown.end();
            else
                shown.window->close();
            // Queued, so a closed window is gone before the next one opens.
            QTimer::singleShot(0, shown.window, [next, index] { (*next)(index + 1); });
        });
    };
    (*next)(0);
}

// The player's windows: the server's start message (it stands over the welcome window), the
// welcome window and what it opens, then the main window and what its buttons open.
QList<Step> playerSteps(WindowSet &windows, core::AppContext &context)
{
    library::MainWindow *main = windows.main;
    WelcomeWindow *welcome = windows.welcome;
    skins::SkinManagerWindow *skinManager = windows.skinManager;
    const auto opened = [&windows, main](const char *className) {
        return [&windows, main, className] { windows.open(QString::fromLatin1(className), main); };
    };
    QList<Step> steps;
    if (windows.serverMessage->isVisible())
        steps.append({windows.serverMessage, [] {}});
    steps.append({
        {welcome, [] {}, {}, keepOpen},
        {windows.raceMode, [welcome] { welcome->raceButton->click(); }},
        {main, [&windows] { enterWithAModSelected(windows); }, {}, keepOpen},
        {windows.presets, [main] { main->presetButton->click(); }},
        {skinManager, [main] { main->skinButton->click(); }, {}, keepOpen},
        {windows.myCollection, [skinManager] { skinManager->manageButton->click(); }},
        // The upload window minimises the skin manager until it closes.
        {windows.userUpload, [skinManager] { clickOn(skinManager->uploadLabel); }, {},
            [&windows] {
                windows.userUpload->close();
                windows.skinManager->close();
            }},
        {windows.settings, [main] { main->settingsButton->click(); }},
        {windows.bugReport, [main] { main->bugReportButton->click(); }},
        {windows.replay, [main] { main->replayButton->click(); }},
        // The XVM settings of the demo's XVM, installed as a player installs it.
        {windows.xvmSettings,
            [&context, main] {
                if (!selectMod(main, QStringLiteral("18")))
                    return;
                main->modList->currentItem()->setCheckState(Qt::Checked);
                main->installButton->click();
                whenIdle(context, [main] { main->xvmButton->click(); });
            }},
        // The options of the demo's mod with options, ticked as a player ticks it.
        {windows.options,
            [main] {
                if (!selectMod(main, QStringLiteral("17")))
                    return;
                main->modList->currentItem()->setCheckState(Qt::Checked);
                main->optionsButton->click();
            }},
        // The comments follow the mod selected in the main window: the demo's mod with comments.
        {windows.comments,
            [&windows, main] {
                windows.open(QStringLiteral("TForm18"), main);
                selectMod(main, QStringLiteral("2"));
            }},
        {windows.jobs, opened("TForm8")},
        {windows.serverChanges, opened("TForm10"), {}, keepOpen},
        {windows.changeLog, [&windows] { windows.serverChanges->applicationChanges->click(); }, {},
            [&windows] {
                windows.changeLog->close();
                windows.serverChanges->close();
            }},
        {windows.log, opened("TLogForm")},
    });
    return steps;
}

// The administrator's windows: the console, opened on the publishing page with the template of
// the demo's mod with options (a click on the main window's mod number), each of its pages, and
// the windows its pages' buttons open.
QList<Step> administratorSteps(WindowSet &windows)
{
    library::MainWindow *main = windows.main;
    admin::AdminConsoleWindow *console = windows.adminConsole;
    QList<Step> steps;
    steps.append({main,
        [&windows, main] {
            windows.serverMessage->close(); // read: it stands in front of the console
            enterWithAModSelected(windows);
            selectMod(main, QStringLiteral("17"));
            clickOn(main->titleLabel);
        },
        QStringLiteral("TMainForm-admin"), keepOpen});
    // The publishing page as an operator starts publishing the demo's mod: its folder (the one the
    // chooser would give) and its category chosen.
    auto *mods = console->page<admin::ModsManagementPage>();
    const auto startPublishing = [mods] {
        const QString folder = qEnvironmentVariable("VARNOK_PICTURES_MOD_FOLDER");
        if (!folder.isEmpty())
            mods->Edit7->setText(QDir::toNativeSeparators(folder));
        if (mods->ComboBox1->count() > 0) {
            mods->ComboBox1->setCurrentIndex(0);
            emit mods->ComboBox1->activated(0); // as the operator's pick does
        }
    };
    const QList<QWidget *> &tabs = console->tabButtons();
    for (int i = 0; i < tabs.size(); ++i) {
        auto *tab = qobject_cast<QAbstractButton *>(tabs.at(i));
        const bool publishing = mods && console->tabs()->widget(i) == mods;
        steps.append({console,
            [tab, publishing, startPublishing] {
                tab->click();
                if (publishing)
                    startPublishing();
            },
            console->objectName() + QStringLiteral("-page%1").arg(i + 1), keepOpen});
    }
    // A page's button, pressed on its own page.
    const auto pressOn = [console](admin::AdminPage *page, QAbstractButton *button) {
        return [console, page, button] {
            console->tabs()->setCurrentWidget(page);
            clickWhenEnabled(button);
        };
    };
    if (mods) {
        steps.append({
            {windows.byClassName(QStringLiteral("TForm1")), pressOn(mods, mods->iconPreviewButton)},
            {windows.optionEditor, pressOn(mods, mods->SpeedButton1)}, // of the mod started above
            {windows.incompatibleEditor, pressOn(mods, mods->Button94)},
        });
    }
    // The page names belong to a configuration set: the first one is chosen.
    if (auto *xvm = console->page<admin::XvmOptionsPage>())
        steps.append({windows.xvmPageNames, [xvm, names = pressOn(xvm, xvm->pageNameButton)] {
                          xvm->ComboBox8->setCurrentIndex(-1);
                          xvm->ComboBox8->setCurrentIndex(0);
                          names();
                      }});
    if (auto *skins = console->page<admin::SkinsPage>()) {
        steps.append({
            {windows.skinDevelopers, pressOn(skins, skins->editAuthors)},
            {windows.collectionEditor, pressOn(skins, skins->collections)},
            {windows.userUploadReview, pressOn(skins, skins->userUploads)},
            {windows.skinIncompatibility, pressOn(skins, skins->incompatibleMods)},
        });
    }
    if (auto *tools = console->page<admin::AdminFileToolsPage>())
        steps.append({windows.byClassName(QStringLiteral("TForm20")), pressOn(tools, tools->Button86)});
    return steps;
}

// The administrator's password prompt comes before the library is up to date: it is pictured
// when it shows, and the password typed in.
void picturePasswordPrompt(WindowSet &windows, core::AppContext &context, const QString &folder)
{
    core::PasswordPrompt *prompt = windows.passwordPrompt;
    whenTrue(
        prompt, [prompt] { return prompt->isVisible(); },
        [prompt, &context, folder](bool) {
            whenOnScreen(
                prompt, context,
                [prompt, &context, folder] {
                    savePicture(prompt, folder, prompt->objectName());
                    prompt->edit()->setText(
                        context.flags.ServerConfigLoaded ? context.adminPassword : context.builtin.adminPassword);
                },
                Wait::NotForWork); // the start-up waits for it
        },
        NoTimeout);
}

} // namespace

void takeScreenshotWhenReady(WindowSet &windows, core::AppContext &context, library::Synchronisation &sync,
    library::PreviewUpdate &previews, const QString &file)
{
    whenLibraryReady(windows, context, sync, previews, [&windows, &context, file] {
        enterWithAModSelected(windows);
        library::MainWindow *main = windows.main;
        // The details of the selected mod are loaded right after the click; give them time to paint.
        // (Under a bare Xvfb, without a window manager, there is no frame to wait for.)
        QTimer::singleShot(1500, main, [&windows, &context, main, file] {
            const bool saved = main->grab().save(file, "PNG");
            report((saved ? QStringLiteral("Saved ") : QStringLiteral("Could not save ")) + file);
            endProgram(windows, context);
        });
    });
}

void takeWindowPicturesWhenReady(WindowSet &windows, core::AppContext &context, library::Synchronisation &sync,
    library::PreviewUpdate &previews, const QString &folder)
{
    QDir().mkpath(folder);
    // The windows to picture, for a check that each has its picture.
    QStringList classes;
    for (const QWidget *window : windows.all)
        if (window != windows.busy) // it only ever covers another window
            classes.append(window->objectName());
    report(QStringLiteral("Window classes: ") + classes.join(QLatin1Char(' ')));
    picturePasswordPrompt(windows, context, folder);
    whenLibraryReady(windows, context, sync, previews, [&windows, &context, folder] {
        runSteps(windows, context, folder,
            context.flags.AdminMode ? administratorSteps(windows) : playerSteps(windows, context));
    });
}

} // namespace app
