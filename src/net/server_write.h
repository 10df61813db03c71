#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace net {

class FtpConnection;

// Receives the lines the server writes have to tell ("ADMIN INFO: ..."); may be empty.
using WriteLog = std::function<void(const QString &line)>;

// Every change the program makes to a file on the server goes through these, so that a player
// who downloads at the same moment gets either the old file or the new one, never a part, and
// two operators who change one file at once lose nothing.

// Uploads localPath as `name`: first under a random temporary name beside it, then renamed over
// it. A server that refuses to rename onto an existing file gets the old file moved aside
// first, replaced, then deleted; a server that refuses renames at all gets a plain upload under
// the real name (and the log a line saying so; the program then uploads in place to that server
// for the rest of the run). A failed upload leaves the old file as it was and no temporary
// file behind (unless the connection itself was lost). Throws support::Error.
void putAtomically(FtpConnection &ftp, const QString &localPath, const QString &name, const WriteLog &log = {});

// How long ServerLock waits, and the clock it waits by. Tests give a clock of their own.
struct LockTiming
{
    std::chrono::milliseconds waitAtMost {30000};
    std::chrono::milliseconds retryEvery {1000};
    // A lock this old was left by a publisher that died, and is broken.
    std::chrono::milliseconds staleAfter {10 * 60 * 1000};
    std::function<QDateTime()> now; // UTC; empty = the system clock
    std::function<void(std::chrono::milliseconds)> pause; // empty = ConnectionBudget::pause
};

// The operators' mutual exclusion on the server: the folder "Admin/publish.lock" in the
// connection's current folder (ServerRoot), made with MKD, which succeeds for one client only.
// Holding it, a writer may read a server file, change it and write it back without another
// operator's change landing in between. The constructor waits for a lock held by another
// operator, breaking one older than staleAfter (its owner is gone), and throws support::Error
// when it is still held after waitAtMost. A server that gives no right to make folders cannot
// hold a lock: then the writer goes on without one (held() is false) and the log says so.
// The destructor releases the lock (RMD).
class ServerLock
{
public:
    static inline const QString Path = QStringLiteral("Admin/publish.lock");

    explicit ServerLock(FtpConnection &ftp, WriteLog log = {}, LockTiming timing = {});
    // The lock of the server folder root (ServerRoot), taken from whatever folder the connection
    // is in: no change of folder before and after.
    ServerLock(FtpConnection &ftp, const QString &root, WriteLog log = {}, LockTiming timing = {});
    ~ServerLock();
    ServerLock(const ServerLock &) = delete;
    ServerLock &operator=(const ServerLock &) = delete;

    bool held() const { return m_held; }
    // Gives the lock up now (errors are logged, never thrown); the destructor does nothing then.
    void release();

private:
    enum class Attempt { Taken, Held, NoRight };
    Attempt tryTake();
    QDateTime now() const;

    FtpConnection &m_ftp;
    WriteLog m_log;
    LockTiming m_timing;
    QString m_path; // absolute, so that a connection opened again finds it
    bool m_held = false;
};

// One change of a server text file. It gets the file's lines (none when the file is absent) and
// changes them in place. It must be idempotent: applied to lines that already carry the change,
// it leaves them as they are; that is how a change that another writer overwrote is recognised.
// It may throw support::Error to refuse, and then nothing is written.
using ServerFileChange = std::function<void(QStringList &lines)>;

// Downloads `name` fresh into localCopy, applies the change, uploads the result with
// putAtomically, reads the server's file back and, when the change is missing there (another
// writer replaced the file in the meantime), applies it once more to what is there now.
// The file keeps its encoding (a new one is 8-bit). Returns the lines the server holds
// afterwards. Callers that can hold a ServerLock do so around it. Throws support::Error,
// also when the change is lost a second time.
QStringList updateServerFile(FtpConnection &ftp, const QString &name, const QString &localCopy,
    const ServerFileChange &change, const WriteLog &log = {});

// Removes `name` from the server, recorded in the connection's WriteJournal. Throws support::Error.
void removeFile(FtpConnection &ftp, const QString &name);

// What an action wrote on the server and removed from it, so that the signed index can follow
// (the console's actions, see core::ServerWorker). While a journal is open on a connection,
// putAtomically (and with it updateServerFile) and removeFile record there what they changed.
// One journal per connection at a time, opened and closed on the thread that uses it.
class WriteJournal
{
public:
    struct Write
    {
        QString path; // absolute
        // What was uploaded; -1 (and no hash) for a removal, a failed write, or a local copy that
        // could not be read: the server's file then tells.
        qint64 size = -1;
        QByteArray sha256;
    };

    explicit WriteJournal(FtpConnection &ftp);
    ~WriteJournal();
    WriteJournal(const WriteJournal &) = delete;
    WriteJournal &operator=(const WriteJournal &) = delete;

    // Each path once, with its last change.
    QList<Write> writes() const;

private:
    FtpConnection &m_ftp;
};

// While it lives, the writes through ftp are of files the players write themselves (tickets,
// proposals, their list): no operator signs those, so the journal leaves them out.
class PlayersFiles
{
public:
    explicit PlayersFiles(FtpConnection &ftp);
    ~PlayersFiles();
    PlayersFiles(const PlayersFiles &) = delete;
    PlayersFiles &operator=(const PlayersFiles &) = delete;

private:
    FtpConnection &m_ftp;
};

} // namespace net
