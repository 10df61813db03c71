#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
class ServerFolderSizes;
} // namespace net

namespace library {

struct LibraryState;

// What the preview update and the background fetch change in the windows. The main window
// implements it (reaching the settings window for its parts); tests record it. Called on the
// UI thread only.
class LibraryDownloadView
{
public:
    virtual ~LibraryDownloadView() = default;

    virtual void setMainWindowEnabled(bool enabled) = 0;
    // The settings window's message box.
    virtual void showSettingsMessage(const QString &text) = 0;
    // The details panel's small preview progress bar.
    virtual void setPreviewProgress(int value, int maximum) = 0;
    // The end of the preview update: the settings window's uninstall lock enabled, its two
    // waiting labels hidden and the window enabled; the small preview progress bar and the
    // three "download all" labels hidden.
    virtual void previewUpdateEnded() = 0;
    virtual bool modListEmpty() = 0;
    // The installed-state scan, which refills the mod list.
    virtual void startInstalledStateScan() = 0;
    // The mod list and "Install selected Mods".
    virtual void setModSelectionEnabled(bool enabled) = 0;
};

// The preview database update (thread PredownloadALLpictures): tops up the mod descriptions,
// texts, sounds and pictures of every catalogue mod in the library, on the preview connection.
// Which files the server has comes from one listing of the server folder. When there is much
// to fetch (a first start), a few extra connections with the same account share the downloads.
// The context, the state and the view must outlive a running update.
class PreviewUpdate : public QObject
{
    Q_OBJECT
public:
    PreviewUpdate(core::AppContext &context, LibraryState &state, LibraryDownloadView &view, QObject *parent = nullptr);

    // "Download ALL Picture now" (UI thread): connects the preview connection with the main
    // connection's account and starts the update, which ends with finished. False when the
    // connection failed (the settings window shows why) or an update is still running.
    bool DownloadAllPictures();
    bool running() const { return m_running; }

signals:
    void finished();

private:
    void PredownloadALLpictures();
    void updateMapArchive(net::FtpConnection &ftp, net::ServerFolderSizes &server);

    core::AppContext &m_context;
    LibraryState &m_state;
    LibraryDownloadView &m_view;
    std::atomic_bool m_running {false};
};

// The background fetch (thread downloadoptionalbckg): replaces the library copy of CurrentMod
// with the server's current archive on the background connection. LibraryRefreshRunning is set
// while it runs, which keeps mod selection and SAVE away from the archive. A failure logs
// "New error <n>.zip". finished (optional) runs on the UI thread at the end. archiveSize is the
// archive's size on the server, asked first when unknown (-1 or less). The context, the state
// and the view must outlive the fetch.
void RefreshLibraryCopy(core::AppContext &context, LibraryState &state, LibraryDownloadView &view,
    std::function<void()> finished = {}, qint64 archiveSize = -1);

} // namespace library
