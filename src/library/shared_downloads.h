#pragma once

#include "net/server_folder_sizes.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace net {
class FtpConnection;
}

namespace library {

// The files one library folder holds, looked up as Windows would: a name present in any letter
// case counts as present. The names are read once, so thousands of questions cost no folder
// scans; a file's size is asked of the disk only when wanted (a first start's library holds
// thousands of files, most of which nobody asks about). Creates the folder when it is missing.
class LibraryFolder
{
public:
    LibraryFolder(const QString &dataDir, const QString &name);

    bool has(const QString &name) const { return m_spelling.contains(name.toCaseFolded()); }
    // -1 when absent.
    qint64 size(const QString &name) const;
    // Where the file is (or would be created): the spelling found on disk, else name as given.
    QString path(const QString &name) const;
    // Keep the index true to files its holder writes or deletes itself.
    void remember(const QString &name);
    void forget(const QString &name) { m_spelling.remove(name.toCaseFolded()); }

private:
    QString m_path;
    QHash<QString, QString> m_spelling; // case-folded name -> the spelling on disk
};

// The library files some activity is fetching right now. On a first start the preview update
// and the new-mod search run side by side, at about the same pace through the catalogue, and
// want the same pictures: whichever claims a file first fetches it, the other leaves it.
// A file another activity will bring in another way (a mod's information file, which its
// archive holds) is promised: nobody claims it until the promise is settled.
class FetchClaims
{
public:
    // Holds the claim on localPath while it lives; held() is false when another activity has it
    // or has promised it.
    class Claim
    {
    public:
        Claim(FetchClaims &claims, const QString &localPath);
        ~Claim();
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        bool held() const { return m_held; }

    private:
        FetchClaims &m_claims;
        QString m_path;
        bool m_held;
    };

    // Promises stand until settled, whether the promised file came or not: a file left missing
    // is fetched again by the next start.
    void promise(const QStringList &localPaths);
    void settle(const QString &localPath);

private:
    QMutex m_mutex;
    QSet<QString> m_paths; // claimed
    QSet<QString> m_promised;
};

// One listing of the server folder for the activities of a start: the preview update and the
// synchronisation begin within moments of each other and ask the same question. Armed at each
// start; the first activity to ask lists the folder on its own connection, the others wait for
// that listing and use it. Unarmed, each asker lists for itself.
class SharedListing
{
public:
    void arm(); // the next askers share one listing
    void disarm(); // the activities of the start have theirs
    // Any worker thread. log gets the reason once when the folder could not be listed (every
    // question about it then costs a SIZE).
    net::ServerFolderSizes::Listings take(
        net::FtpConnection &connection, const std::function<void(const QString &line)> &log);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_listing = false; // an asker is listing for the others
    std::optional<net::ServerFolderSizes::Listings> m_listings; // what it found
};

enum class AfterItem {
    Next,
    LeaveToOthers, // this connection stops (it lost its session); the others go on
    StopAll, // no connection takes another item
};

// Works through items 0 to count - 1 on first and, when there are many, on a few extra
// connections with first's account, opened in serverFolder. Every connection takes the next
// item from the shared counter until none is left, so the result does not depend on how many
// connections take part (a server allowing fewer just leaves the work to the others). Work runs
// on the connections' threads; it returns once every connection stopped.
//
// On a first start thousands of small files are missing, each costing a few round trips on one
// connection; the extra connections overlap those waits. Each costs a login, so they are only
// opened for a larger share of the work.
void shareAmongConnections(net::FtpConnection &first, const QString &serverFolder, qsizetype count,
    const std::atomic_bool &ending, const std::function<AfterItem(net::FtpConnection &, qsizetype item)> &work);

} // namespace library
