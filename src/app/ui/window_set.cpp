/*
 * Builds the program's top-level windows from one table of class names and finds, raises and links
 * them by that name afterwards. createWindows() walks the table in order, keeps each window in the
 * list all and, where the set has a typed pointer for it, there too, then registers the windows
 * with one WindowBehaviour. open() goes through byClassName(), which compares object names in that
 * list, so a window can be opened by name only if its objectName equals the name asked for. The
 * opener is noted before the window is raised, because the note depends on the window still being
 * hidden.
 */
#include "app/ui/window_set.h"

#include "admin/ui/admin_console_window.h"
#include "admin/ui/collection_editor_window.h"
#include "admin/ui/coordinates_window.h"
#include "admin/ui/icon_preview_window.h"
#include "admin/ui/skin_developers_window.h"
#include "admin/ui/skin_incompatibility_window.h"
#include "admin/ui/user_upload_review_window.h"
#include "admin/ui/xvm_page_names_window.h"
#include "app/ui/busy_overlay.h"
#include "app/ui/server_message_window.h"
#include "app/ui/welcome_window.h"
#include "community/ui/change_log_window.h"
#include "community/ui/comments_window.h"
#include "community/ui/jobs_window.h"
#include "community/ui/server_changes_window.h"
#include "core/app_context.h"
#include "core/ui/log_window.h"
#include "core/ui/password_prompt.h"
#include "core/ui/settings_window.h"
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
#include "support/ui/window_behaviour.h"
#include "xvm/ui/xvm_settings_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

// The null parent together with Qt::Window makes this a separate top-level window that no other
// widget deletes.
PendingWindow::PendingWindow(const QString &className, const QString &caption)
    : QWidget(nullptr, Qt::Window)
{
    // byClassName() compares this object name, so it must be the exact class name from the table;
    // the caption plays no part in the lookup.
    setObjectName(className);
    setWindowTitle(caption);
    resize(420, 240);
    // Passing this to the layout installs it on the window, which then owns both the layout and
    // the label; neither needs deleting by hand.
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("This part of Varnok is not available in this version yet."), this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    layout->addWidget(note);
}

void PendingWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // m_openedFrom is a QPointer, so it turns null by itself if the opener has been destroyed, and
    // the null test covers both that case and a window opened without an opener. An opener that is
    // still visible is left as it is.
    if (m_openedFrom && !m_openedFrom->isVisible())
        m_openedFrom->show();
}

QWidget *WindowSet::byClassName(const QString &className) const
{
    // A linear search in creation order with an exact, case-sensitive comparison. If two windows
    // had the same object name, the one created first would win.
    for (QWidget *window : all)
        if (window->objectName() == className)
            return window;
    // An unknown name gives null, so callers must test the result before using it.
    return nullptr;
}

void WindowSet::open(const QString &className, QWidget *from) const
{
    // A name that matches no window is ignored silently: nothing is shown and nothing is logged.
    QWidget *window = byClassName(className);
    if (!window)
        return;
    // Only a PendingWindow keeps its own opener for closeEvent(); for other windows the cast gives
    // null and this step is skipped. A call without an opener keeps the one noted earlier.
    if (auto *pending = dynamic_cast<PendingWindow *>(window); pending && from)
        pending->setOpenedFrom(from);
    // This test must come before bringToFront(), which shows the window. A window that is already
    // visible keeps the opener it was first opened from, so raising it again from elsewhere does
    // not change that link.
    if (from && !window->isVisible())
        support::WindowBehaviour::setOpenedFrom(window, from);
    support::bringToFront(window);
}

// The set is filled locally and returned by value; only pointers are copied, and the windows stay
// where they were created.
WindowSet createWindows(core::AppContext &context, library::LibraryState &library)
{
    struct Row
    {
        // className selects the branch in the loop below and is read as Latin-1. caption is read
        // as UTF-8 and only by the PendingWindow branch, so changing it here does not retitle a
        // window that has its own class.
        const char *className;
        const char *caption;
    };
    // The row order is the creation order and also the order of WindowSet::all, which the lookup
    // and the hiding at program end follow.
    static const Row rows[] = {
        {"TVarnokStart", "Welcome to Varnok"},
        {"TForm4", "Admin Form"},
        {"TChangeLog", "Application Change Log"},
        {"TForm22", "Admin Collection Editor"},
        {"TForm18", ""},
        {"TForm1", "Icon Preview"},
        {"TLogForm", "Runtime Log"},
        {"TMainForm", "Varnok v 1.0.2"},
        {"TForm11", "Varnok Presets"},
        {"TForm2", "This Brelan Server is Password protected"},
        {"TForm3", "Varnok Settings"},
        {"TForm16", " Skin Manager"},
        {"TForm17", " My Collection"},
        {"TForm13",
            "Mod OPTIONS - v3 ( 20 Options  per Mod //  10 OptionsOfOptions // 7 File or String "
            "modifcations per OoO  )"},
        {"TForm7", "xvm cats"},
        {"TForm9", "Send Log Files to Admin for technical Support."},
        {"TForm10", " Server Changes"},
        {"TForm12", "Server Message"},
        {"TForm14", "Options"},
        {"TVarnokworking", "Varnok working..."},
        {"TForm6", " XVM Settings"},
        {"TForm5", "User Uploads"},
        {"Tuserupload", "Upload your Skin"},
        {"TForm20", "Form20"},
        {"TForm19", "Skin Developers"},
        {"TForm21", "Test your Config with a replay."},
        {"TForm8", "Jobs"},
        {"TForm23", "Add mod nr for incompatible mods."},
        {"TIncModSkins", "IncModSkins"},
        {"TForm15", "Special Race Mod by the Varnok team"},
    };

    WindowSet set;
    for (const Row &row : rows) {
        // Names are compared as whole strings, so TForm1 does not catch TForm11 or TForm15, and
        // the order of the branches does not matter. The chained assignments store the same object
        // as its own type in the set and as a QWidget for the list. TForm1 and TForm20 have no
        // typed pointer and are reached through the list alone.
        const QString className = QString::fromLatin1(row.className);
        QWidget *window = nullptr;
        if (className == QLatin1String("TVarnokStart"))
            window = set.welcome = new WelcomeWindow(context);
        else if (className == QLatin1String("TForm4"))
            window = set.adminConsole = new admin::AdminConsoleWindow(context);
        else if (className == QLatin1String("TForm1"))
            window = new admin::IconPreviewWindow(context);
        else if (className == QLatin1String("TForm20"))
            window = new admin::CoordinatesWindow(context);
        else if (className == QLatin1String("TLogForm"))
            window = set.log = new core::LogWindow(context);
        else if (className == QLatin1String("TMainForm"))
            window = set.main = new library::MainWindow(context, library);
        else if (className == QLatin1String("TForm3"))
            window = set.settings = new core::SettingsWindow(context);
        else if (className == QLatin1String("TForm2"))
            window = set.passwordPrompt = new core::PasswordPrompt(context.flags.PromptCancelled);
        else if (className == QLatin1String("TForm12"))
            window = set.serverMessage = new ServerMessageWindow(context);
        else if (className == QLatin1String("TVarnokworking"))
            window = set.busy = new BusyOverlay;
        else if (className == QLatin1String("TForm14"))
            window = set.options = new options::OptionsWindow(context);
        else if (className == QLatin1String("TForm13"))
            window = set.optionEditor = new options::OptionEditorWindow(context);
        else if (className == QLatin1String("TForm23"))
            window = set.incompatibleEditor = new library::IncompatibleListEditor(context);
        else if (className == QLatin1String("TForm6"))
            window = set.xvmSettings = new xvm::XvmSettingsWindow(context);
        else if (className == QLatin1String("TForm11"))
            window = set.presets = new ::presets::PresetsWindow(context);
        else if (className == QLatin1String("TForm16"))
            window = set.skinManager = new skins::SkinManagerWindow(context);
        else if (className == QLatin1String("TForm17"))
            window = set.myCollection = new skins::MyCollectionWindow(context);
        else if (className == QLatin1String("TForm22"))
            window = set.collectionEditor = new admin::CollectionEditorWindow(context);
        else if (className == QLatin1String("TForm5"))
            window = set.userUploadReview = new admin::UserUploadReviewWindow(context);
        else if (className == QLatin1String("TForm19"))
            window = set.skinDevelopers = new admin::SkinDevelopersWindow;
        else if (className == QLatin1String("TIncModSkins"))
            window = set.skinIncompatibility = new admin::SkinIncompatibilityWindow(context);
        else if (className == QLatin1String("Tuserupload"))
            window = set.userUpload = new skins::UserUploadWindow(context);
        else if (className == QLatin1String("TForm15"))
            window = set.raceMode = new maintenance::RaceModeWindow(context);
        else if (className == QLatin1String("TForm21"))
            window = set.replay = new maintenance::ReplayWindow(context);
        else if (className == QLatin1String("TForm7"))
            window = set.xvmPageNames = new admin::XvmPageNamesWindow;
        else if (className == QLatin1String("TForm9"))
            window = set.bugReport = new maintenance::BugReportWindow(context);
        else if (className == QLatin1String("TForm8"))
            window = set.jobs = new community::JobsWindow;
        else if (className == QLatin1String("TForm10"))
            window = set.serverChanges = new community::ServerChangesWindow;
        else if (className == QLatin1String("TChangeLog"))
            window = set.changeLog = new community::ChangeLogWindow;
        else if (className == QLatin1String("TForm18"))
            window = set.comments = new community::CommentsWindow(context);
        else
            window = new PendingWindow(className, QString::fromUtf8(row.caption));
        // The busy overlay is appended too, so it can be found by name and is hidden with the rest
        // at program end, though the loop below leaves it out.
        set.all.append(window);
    }
    // The welcome and main windows keep their own places; the busy overlay covers what is busy.
    auto *behaviour = new support::WindowBehaviour(set.welcome);
    // std::as_const keeps the range-for from detaching the Qt list, which could otherwise copy it
    // merely to read it.
    for (QWidget *window : std::as_const(set.all)) {
        if (window == set.busy)
            continue;
        // Just two windows are Primary; a new table row becomes Secondary unless it is added to
        // this test.
        const bool primary = window == set.welcome || window == set.main;
        behaviour->manage(
            window, primary ? support::WindowBehaviour::Role::Primary : support::WindowBehaviour::Role::Secondary);
    }
    return set;
}

} // namespace app
