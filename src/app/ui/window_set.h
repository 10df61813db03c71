#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace core {
struct AppContext;
class LogWindow;
class PasswordPrompt;
class SettingsWindow;
} // namespace core

namespace maintenance {
class BugReportWindow;
class RaceModeWindow;
class ReplayWindow;
} // namespace maintenance

namespace options {
class OptionsWindow;
class OptionEditorWindow;
} // namespace options

namespace xvm {
class XvmSettingsWindow;
} // namespace xvm

namespace presets {
class PresetsWindow;
} // namespace presets

namespace skins {
class SkinManagerWindow;
class MyCollectionWindow;
class UserUploadWindow;
} // namespace skins

namespace admin {
class AdminConsoleWindow;
class CollectionEditorWindow;
class SkinDevelopersWindow;
class SkinIncompatibilityWindow;
class UserUploadReviewWindow;
class XvmPageNamesWindow;
} // namespace admin

namespace community {
class JobsWindow;
class ServerChangesWindow;
class ChangeLogWindow;
class CommentsWindow;
} // namespace community

namespace library {
struct LibraryState;
class MainWindow;
class IncompatibleListEditor;
} // namespace library

namespace app {

class WelcomeWindow;
class ServerMessageWindow;
class BusyOverlay;

// A window whose content a later part of the program provides; it already exists so that
// the windows are created once, in their fixed order, and live until the program ends.
// Closing it shows again the window it was opened from, should that have gone away meanwhile,
// so a player is never left without a window.
class PendingWindow : public QWidget
{
public:
    PendingWindow(const QString &className, const QString &caption);

    void setOpenedFrom(QWidget *window) { m_openedFrom = window; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_openedFrom;
};

// Every window of the program, created once at start in a fixed order.
struct WindowSet
{
    QList<QWidget *> all; // in creation order
    WelcomeWindow *welcome = nullptr;
    core::LogWindow *log = nullptr;
    library::MainWindow *main = nullptr;
    core::SettingsWindow *settings = nullptr;
    core::PasswordPrompt *passwordPrompt = nullptr;
    ServerMessageWindow *serverMessage = nullptr;
    BusyOverlay *busy = nullptr;
    maintenance::RaceModeWindow *raceMode = nullptr;
    maintenance::ReplayWindow *replay = nullptr;
    maintenance::BugReportWindow *bugReport = nullptr;
    library::IncompatibleListEditor *incompatibleEditor = nullptr;
    options::OptionsWindow *options = nullptr;
    options::OptionEditorWindow *optionEditor = nullptr;
    xvm::XvmSettingsWindow *xvmSettings = nullptr;
    ::presets::PresetsWindow *presets = nullptr;
    skins::SkinManagerWindow *skinManager = nullptr;
    skins::MyCollectionWindow *myCollection = nullptr;
    skins::UserUploadWindow *userUpload = nullptr;
    admin::AdminConsoleWindow *adminConsole = nullptr;
    community::JobsWindow *jobs = nullptr;
    community::ServerChangesWindow *serverChanges = nullptr;
    community::ChangeLogWindow *changeLog = nullptr;
    community::CommentsWindow *comments = nullptr;
    admin::CollectionEditorWindow *collectionEditor = nullptr;
    admin::UserUploadReviewWindow *userUploadReview = nullptr;
    admin::SkinDevelopersWindow *skinDevelopers = nullptr;
    admin::SkinIncompatibilityWindow *skinIncompatibility = nullptr;
    admin::XvmPageNamesWindow *xvmPageNames = nullptr;

    QWidget *byClassName(const QString &className) const;
    // Shows the window of that class in front; from is the window the player opened it from.
    void open(const QString &className, QWidget *from = nullptr) const;
};

WindowSet createWindows(core::AppContext &context, library::LibraryState &library);

} // namespace app
