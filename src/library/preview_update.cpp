#include "library/preview_update.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/catalogue.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "library/shared_downloads.h"
#include "net/server_folder_sizes.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace library {

namespace {

const QString MapArchive = QStringLiteral("MAP.zip");

struct Download
{
    QString remote;
    QString local;
    qint64 size; // the server's
    int line; // the catalogue line of the mod, for the progress bar
};

// The downloads of step 3: per mod, each file that the library lacks and the server has.
QList<Download> missingPreviewFiles(
    const QString &dataDir, const QStringList &catalogue, const QString &language, net::ServerFolderSizes &server)
{
    const LibraryFolder info(dataDir, QStringLiteral("INF_INFO"));
    const LibraryFolder texts(dataDir, QStringLiteral("TXT"));
    const LibraryFolder images(dataDir, QStringLiteral("IMG"));

    QList<Download> work;
    for (int i = 0; i < catalogue.size(); ++i) {
        const std::optional<ModRecord> record = ModRecord::parse(catalogue.at(i));
        if (!record || !isModNumber(record->ModNumber))
            continue;
        const QString &n = record->ModNumber;
        const auto fetchMissing = [&](const LibraryFolder &folder, const QString &name) {
            if (folder.has(name))
                return;
            if (const qint64 size = server.size(name); size != net::ServerFolderSizes::Absent)
                work.append({name, folder.path(name), size, i});
        };
        fetchMissing(info, n + QStringLiteral(".inf"));
        fetchMissing(texts, n + QStringLiteral("Info.txt"));
        // The language name comes from a file: it may only name a file inside TXT.
        const QString languageText = n + QStringLiteral("Info-") + language + QStringLiteral(".txt");
        if (!language.isEmpty() && support::safeParts(languageText).value_or(QStringList()).size() == 1)
            fetchMissing(texts, languageText);
        fetchMissing(images, n + QStringLiteral(".mp3"));
        fetchMissing(images, n + QStringLiteral("-0.jpg"));
        // A mod with a second picture has its gallery; the third is only looked for with the second.
        if (!images.has(n + QStringLiteral("-1.jpg"))) {
            fetchMissing(images, n + QStringLiteral("-1.jpg"));
            fetchMissing(images, n + QStringLiteral("-2.jpg"));
        }
    }
    return work;
}

// A connection that fails leaves the rest to the others; what none could fetch stays missing
// until the next update. showLine runs on the downloading threads with the catalogue line of
// each download as it starts.
void fetchShared(core::AppContext &c, FetchClaims &fetching, const QList<Download> &work,
    const std::function<void(int line)> &showLine)
{
    shareAmongConnections(c.connections.connection(net::ConnectionId::PreviewPictures), c.ServerRoot, work.size(),
        c.flags.ProgramEnding, [&](net::FtpConnection &ftp, qsizetype i) {
            const Download &download = work.at(i);
            showLine(download.line);
            // The new-mod search beside this update may be fetching it or have fetched it.
            const FetchClaims::Claim claim(fetching, download.local);
            if (!claim.held() || QFileInfo(download.local).isFile())
                return AfterItem::Next;
            try {
                ftp.get(download.remote, download.local, net::Download::file(download.size));
            } catch (const support::Error &e) {
                c.log.LogLine(QStringLiteral("ADMIN ERROR: Preview Picture DB update: ") + e.text());
                if (!ftp.isConnected())
                    return AfterItem::LeaveToOthers;
            }
            return AfterItem::Next;
        });
}

// MAP.zip brings pictures and texts, nothing else of the library.
void extractPreviewArchive(const QString &archive, const QString &dataDir)
{
    support::StagedExtraction(archive, dataDir, IsPreviewArchiveEntry).commit();
}

} // namespace

PreviewUpdate::PreviewUpdate(core::AppContext &context, LibraryState &state, LibraryDownloadView &view, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_state(state)
    , m_view(view)
{
    context.activities.add(this, [this] { return running(); });
}

bool PreviewUpdate::DownloadAllPictures()
{
    // A second update would share the preview connection with the running one.
    if (m_running.exchange(true))
        return false;
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::PreviewPictures);
    // The preview connection follows the main connection's account, which a server
    // configuration or the fallback may have re-pointed.
    c.connections.copyAccountFrom(net::ConnectionId::Main, net::ConnectionId::PreviewPictures);
    QString failure;
    try {
        ftp.connect();
        try {
            ftp.changeDirectory(c.ServerRoot);
        } catch (const support::Error &) {
            failure = QStringLiteral("ERROR: Read Server Directory 2 ...ERROR!");
        }
    } catch (const support::Error &) {
        failure = QStringLiteral("ERROR: Connect to Server 2 ...ERROR!");
    }
    if (!failure.isEmpty()) {
        ftp.disconnect();
        m_view.showSettingsMessage(failure);
        m_view.setMainWindowEnabled(true);
        m_running = false;
        // It ends like an update that ran: what waited for its end (the uninstall) is released.
        m_view.previewUpdateEnded();
        return false;
    }
    support::startWorker(QStringLiteral("PredownloadALLpictures"), [this] { PredownloadALLpictures(); });
    return true;
}

void PreviewUpdate::PredownloadALLpictures()
{
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::PreviewPictures);
    c.log.LogLine(QStringLiteral("INFO: Preview Picture DB update starting now."));

    QStringList catalogue;
    QString language;
    support::runOnUiThread([&] {
        catalogue = m_state.ServerCatalogue;
        language = c.settings.values().language;
    });
    const int maximum = int(catalogue.size()) - 1;

    try {
        net::ServerFolderSizes server(
            ftp, m_state.ServerListing.take(ftp, [&c](const QString &line) { c.log.LogLine(line); }));
        updateMapArchive(ftp, server);
        support::postToUiThread([this, maximum] { m_view.setPreviewProgress(0, maximum); });
        const QList<Download> work = missingPreviewFiles(c.DataDir, catalogue, language, server);
        std::atomic_int shown {-1};
        fetchShared(c, m_state.Fetching, work, [&](int line) {
            if (shown.exchange(line) != line)
                support::postToUiThread([this, line, maximum] { m_view.setPreviewProgress(line, maximum); });
        });
    } catch (const support::Error &e) {
        // Whatever is still missing is fetched by the next update.
        c.log.LogLine(QStringLiteral("ADMIN ERROR: Preview Picture DB update: ") + e.text());
    }

    ftp.disconnect();
    support::runOnUiThread([this] {
        m_context.log.LogLine(QStringLiteral("INFO: Preview Picture DB update OK"));
        m_view.previewUpdateEnded();
        m_view.setMainWindowEnabled(true);
        if (m_view.modListEmpty())
            m_view.startInstalledStateScan();
        m_running = false;
        emit finished();
    });
}

void PreviewUpdate::updateMapArchive(net::FtpConnection &ftp, net::ServerFolderSizes &server)
{
    core::AppContext &c = m_context;
    const QString archive = support::resolveCaseInsensitive(c.DataDir, MapArchive);
    if (QFileInfo(archive).isFile()) {
        try {
            extractPreviewArchive(archive, c.DataDir);
        } catch (const support::Error &) {
            QFile::remove(archive);
        }
        return;
    }
    const qint64 size = server.size(MapArchive);
    if (size == net::ServerFolderSizes::Absent)
        return;

    const auto progress
        = [this](int value) { support::postToUiThread([this, value] { m_view.setPreviewProgress(value, 3); }); };
    const auto fail = [&c](const QString &line) {
        if (!c.flags.AdminMode)
            return;
        c.log.LogLine(line);
        support::postToUiThread([&c] { c.log.requestShow(); });
    };
    progress(1);
    try {
        ftp.get(MapArchive, archive, net::Download::file(size));
    } catch (const support::Error &) {
        fail(QStringLiteral("ERROR: MAP Download"));
        return;
    }
    progress(2);
    try {
        extractPreviewArchive(archive, c.DataDir);
    } catch (const support::Error &) {
        QFile::remove(archive);
        fail(QStringLiteral("ERROR: MAP Extract"));
        return;
    }
    progress(3);
}

void RefreshLibraryCopy(core::AppContext &context, LibraryState &state, LibraryDownloadView &view,
    std::function<void()> finished, qint64 archiveSize)
{
    const QString n = state.CurrentMod;
    // Set before the thread runs, so a SAVE pressed at once is refused as well.
    state.LibraryRefreshRunning = true;
    support::startWorker(QStringLiteral("downloadoptionalbckg"), [&context, &state, &view, n, finished, archiveSize] {
        net::FtpConnection &ftp = context.connections.connection(net::ConnectionId::Background);
        support::runOnUiThread([&] {
            try {
                core::OpenAtServerRoot(context, net::ConnectionId::Background);
            } catch (const support::Error &) {
                // The download below fails and reports it.
            }
            view.setModSelectionEnabled(false);
        });
        try {
            if (!isModNumber(n))
                throw support::Error(QStringLiteral("No mod selected"));
            support::makePathCaseInsensitive(context.DataDir, QStringLiteral("ZIP"));
            const QString archive
                = support::resolveCaseInsensitive(context.DataDir, QStringLiteral("ZIP/") + n + QStringLiteral(".zip"));
            // The library copy is replaced by what arrives: only the whole archive will do.
            const QString name = n + QStringLiteral(".zip");
            ftp.get(name, archive, net::Download::file(archiveSize >= 0 ? archiveSize : ftp.size(name)));
            QDir(support::resolveCaseInsensitive(context.DataDir, QStringLiteral("Files/") + n)).removeRecursively();
            ExtractModArchive(archive, context.DataDir, n);
        } catch (const support::Error &) {
            context.log.LogLine(QStringLiteral("New error ") + n + QStringLiteral(".zip"));
        }
        state.LibraryRefreshRunning = false;
        support::runOnUiThread([&] {
            view.setModSelectionEnabled(true);
            view.setMainWindowEnabled(true);
            ftp.disconnect();
            if (finished)
                finished();
        });
    });
}

} // namespace library
