/*
 * Connects the jobs, change list, change history and comments windows with the windows that open
 * them. Most links are signal connections that work from here on. The comments window instead gets
 * a set of callbacks into the main and settings windows, and two entries in the caller's hooks
 * lead back to it. The settings window's stay-on-top state is shared by these paths: opening a
 * list from there drops it, and closing the change history restores it.
 */
#include "app/ui/community_windows.h"

#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "community/comments.h"
#include "community/jobs.h"
#include "community/ui/change_log_window.h"
#include "community/ui/comments_window.h"
#include "community/ui/jobs_window.h"
#include "community/ui/server_changes_window.h"
#include "core/ui/settings_window.h"
#include "library/ui/main_window.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>

namespace app {

void connectCommunityWindows(
    WindowSet &windows, community::JobsBoard &jobs, community::Comments &comments, library::MainWindowHooks &hooks)
{
    windows.jobs->setBoard(&jobs);
    QObject::connect(windows.welcome->jobsButton, &QPushButton::clicked, windows.jobs,
        [&windows] { windows.jobs->openFromWelcome(); });

    community::ServerChangesWindow *changes = windows.serverChanges;
    community::ChangeLogWindow *history = windows.changeLog;
    core::SettingsWindow *settings = windows.settings;
    QObject::connect(settings, &core::SettingsWindow::serverLogRequested, changes, [changes, settings] {
        settings->setStayOnTop(false); // the change list would open behind it
        changes->showAtEnd();
    });
    QObject::connect(windows.main, &library::MainWindow::serverChangesRequested, changes,
        &community::ServerChangesWindow::showAtEnd);
    // Captures the pointer by value, because the connections keep copies of this lambda long after
    // the function has returned.
    const auto showHistory = [history] {
        history->show();
        history->raise();
    };
    QObject::connect(changes, &community::ServerChangesWindow::applicationChangesRequested, history, showHistory);
    QObject::connect(settings, &core::SettingsWindow::changeLogRequested, history, [settings, showHistory] {
        settings->setStayOnTop(false);
        showHistory();
    });
    QObject::connect(history, &community::ChangeLogWindow::closed, settings, [settings] {
        // The history can also be opened from the change list, with the settings window hidden;
        // that window must not be raised then.
        if (!settings->isVisible())
            return;
        settings->setStayOnTop(true);
        settings->raise();
    });

    library::MainWindow *main = windows.main;
    community::CommentsWindow *window = windows.comments;
    community::CommentsWindowHooks commentHooks;
    commentHooks.setMainWindowEnabled = [main](bool enabled) { main->setEnabled(enabled); };
    commentHooks.chosenLanguage = [settings] { return settings->language()->languages->currentText(); };
    // The text box holds one string: the lines "a" and "b" become "a\nb" here, and descriptionText
    // splits them again. An empty box yields a list with one empty line, not an empty list.
    commentHooks.editDescription = [main](const QStringList &text) {
        main->description->setReadOnly(false);
        main->description->setPlainText(text.join(QLatin1Char('\n')));
    };
    commentHooks.endDescriptionEdit = [main] {
        main->description->setReadOnly(true);
        main->modListClicked(); // the details again, as the panel shows them
    };
    commentHooks.descriptionText = [main] { return main->description->toPlainText().split(QLatin1Char('\n')); };
    window->setLogic(&comments, commentHooks);
    // These two only take effect once the caller has passed hooks to the main window's setHooks.
    hooks.showComments
        = [window](const QString &modNumber, const QString &entryText) { window->followMod(modNumber, entryText); };
    hooks.editComments = [window](const QString &modNumber) { window->editMod(modNumber); };
}

} // namespace app
