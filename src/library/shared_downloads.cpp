/*
 * Lets parallel activities share one server's downloads without doing the same work twice.
 * SharedListing hands one folder listing to those who ask during a start, LibraryFolder tells what
 * is already on disk, FetchClaims decides who may fetch a local path, and shareAmongConnections
 * spreads numbered items over several connections. The listing and the claims have their own
 * mutexes; LibraryFolder has none, so threads may share one only while nobody calls remember or
 * forget.
 */
#include "library/shared_downloads.h"

#include "net/ftp_connection.h"
#include "net/mirror_set.h"
#include "support/error.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>
#include <thread>
#include <vector>

namespace library {

namespace {

constexpr int HelperConnections = 3;
constexpr int ItemsPerHelper = 25;

} // namespace

void SharedListing::arm()
{
    const std::lock_guard lock(m_mutex);
    m_armed = true;
    m_listings.reset();
}

void SharedListing::disarm()
{
    const std::lock_guard lock(m_mutex);
    // A listing under way is not interrupted: take finds m_armed false when it ends and keeps the
    // result for its own caller, and the waiters then list for themselves.
    m_armed = false;
    m_listings.reset();
}

net::ServerFolderSizes::Listings SharedListing::take(
    net::FtpConnection &connection, const std::function<void(const QString &line)> &log)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_listing; });
    if (m_listings)
        return *m_listings;
    const bool shared = m_armed;
    // Set under the same lock as the test above, so one armed asker at a time becomes the lister.
    // The slow network work then runs unlocked.
    m_listing = shared;
    lock.unlock();

    std::optional<net::ServerFolderSizes::Listings> listings;
    std::exception_ptr failure;
    try {
        listings = net::ServerFolderSizes(connection).listings();
        for (const QString &why : std::as_const(listings->unlisted))
            log(QStringLiteral("ERROR: ") + why);
    } catch (...) {
        failure = std::current_exception(); // the session was lost: a waiter lists on its own
    }
    lock.lock();
    // Also reached after a failure: with m_listing left set, the waiters would sleep for good.
    // While still armed, the first waiter to find no result becomes the next lister.
    if (shared) {
        m_listing = false;
        if (m_armed)
            m_listings = listings;
        m_changed.notify_all();
    }
    if (failure)
        std::rethrow_exception(failure);
    return *listings;
}

LibraryFolder::LibraryFolder(const QString &dataDir, const QString &name)
    : m_path(support::makePathCaseInsensitive(dataDir, name))
{
    const QStringList files = QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files) {
        // Code-unit order: among case variants the first one wins, as in every other lookup.
        const QString folded = file.toCaseFolded();
        if (!m_spelling.contains(folded))
            m_spelling.insert(folded, file);
    }
}

qint64 LibraryFolder::size(const QString &name) const
{
    const auto found = m_spelling.constFind(name.toCaseFolded());
    if (found == m_spelling.constEnd())
        return -1;
    // The index may be older than the disk: a file deleted since it was read gives -1 too.
    const QFileInfo file(m_path + QLatin1Char('/') + *found);
    return file.exists() ? file.size() : -1;
}

QString LibraryFolder::path(const QString &name) const
{
    return m_path + QLatin1Char('/') + m_spelling.value(name.toCaseFolded(), name);
}

void LibraryFolder::remember(const QString &name)
{
    const QString folded = name.toCaseFolded();
    if (!m_spelling.contains(folded))
        m_spelling.insert(folded, name);
}

FetchClaims::Claim::Claim(FetchClaims &claims, const QString &localPath)
    : m_claims(claims)
    , m_path(localPath.toCaseFolded())
{
    const QMutexLocker lock(&m_claims.m_mutex);
    // Test and insert share one lock, so two threads after the same path cannot both hold it. A
    // refused claim stays refused even after the other one ends.
    m_held = !m_claims.m_paths.contains(m_path) && !m_claims.m_promised.contains(m_path);
    if (m_held)
        m_claims.m_paths.insert(m_path);
}

FetchClaims::Claim::~Claim()
{
    // A refused claim must leave the path alone, as the entry belongs to its holder.
    if (!m_held)
        return;
    const QMutexLocker lock(&m_claims.m_mutex);
    m_claims.m_paths.remove(m_path);
}

void FetchClaims::promise(const QStringList &localPaths)
{
    const QMutexLocker lock(&m_mutex);
    // A claim already held is not revoked. Promises are not counted: one settle ends a path
    // promised twice.
    for (const QString &path : localPaths)
        m_promised.insert(path.toCaseFolded());
}

void FetchClaims::settle(const QString &localPath)
{
    const QMutexLocker lock(&m_mutex);
    m_promised.remove(localPath.toCaseFolded());
}

void shareAmongConnections(net::FtpConnection &first, const QString &serverFolder, qsizetype count,
    const std::atomic_bool &ending, const std::function<AfterItem(net::FtpConnection &, qsizetype item)> &work)
{
    std::atomic<qsizetype> next {0};
    std::atomic_bool stopAll {false};
    // ready() is asked before each item: false, this connection takes no more.
    const auto drain = [&](net::FtpConnection &ftp, const std::function<bool()> &ready) {
        while (!ending && !stopAll && (!ready || ready())) {
            // Taken after ready(), so a helper whose login fails uses up no item. Each number is
            // handed out once; an item answered with LeaveToOthers does not come back.
            const qsizetype i = next++;
            if (i >= count)
                return;
            switch (work(ftp, i)) {
            case AfterItem::Next:
                break;
            case AfterItem::LeaveToOthers:
                return;
            case AfterItem::StopAll:
                stopAll = true;
                return;
            }
        }
    };

    // One helper for each full 25 items: 24 items get none, 60 get 2, and 200 would get 8 but are
    // held to 3.
    const int helpers = int(std::min<qsizetype>(HelperConnections, count / ItemsPerHelper));
    std::vector<std::thread> threads;
    for (int h = 0; h < helpers; ++h) {
        net::FtpSettings settings = first.settings();
        // Only where the server has room: a server that allows fewer connections leaves the
        // work to the others, down to first alone.
        settings.extraConnection = true;
        // settings is copied because it ends with this loop round; the rest is captured by
        // reference and stays valid until the join below.
        threads.emplace_back([&, settings] {
            try {
                net::FtpConnection ftp(settings);
                bool loggedIn = false;
                // While a mirror serves the files a helper needs no session on the server; it
                // logs in once the mirrors are gone.
                drain(ftp, [&] {
                    if (loggedIn)
                        return true;
                    if (settings.mirrors && settings.mirrors->usable()) {
                        if (!ftp.isConnected())
                            ftp.connectWhenNeeded(serverFolder);
                        return true;
                    }
                    ftp.connect();
                    ftp.changeDirectory(serverFolder);
                    loggedIn = true;
                    return true;
                });
            } catch (const support::Error &) {
                // No room on the server, or it failed: the others take its share.
            }
        });
    }
    drain(first, {});
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace library
