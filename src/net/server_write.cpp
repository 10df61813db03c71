#include "net/server_write.h"

#include "net/connection_budget.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/text_file.h"
#include "update/signing.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

#include <optional>

namespace net {

using support::Error;

namespace {

void tell(const WriteLog &log, const QString &line)
{
    if (log)
        log(line);
}

// "<name>.<8 hex digits>.<suffix>" in the target's folder: random, so two writers never share
// one, with a fixed ending that no listing of the program's own files matches.
QString besideName(const QString &name, const QString &suffix)
{
    return name + QStringLiteral(".%1.").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')) + suffix;
}

bool tryRename(FtpConnection &ftp, const QString &from, const QString &to)
{
    try {
        ftp.rename(from, to);
        return true;
    } catch (const Error &) {
        return false;
    }
}

void removeQuietly(FtpConnection &ftp, const QString &name)
{
    try {
        ftp.remove(name);
    } catch (const Error &) {
        // Nothing there, or the server refuses: nothing more can be done.
    }
}

// A server that cuts an upload often costs the control connection too: the temporary file is
// removed over a new one, which then returns to the folder the caller works in.
void removeAfterFailure(FtpConnection &ftp, const QString &absoluteName)
{
    if (!ftp.isConnected()) {
        const QString folder = ftp.currentDirectory();
        try {
            ftp.connect();
            ftp.changeDirectory(folder);
        } catch (const Error &) {
            return;
        }
    }
    removeQuietly(ftp, absoluteName);
}

QString absoluteName(const QString &folder, const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString absoluteName(const FtpConnection &ftp, const QString &name)
{
    return absoluteName(ftp.currentDirectory(), name);
}

// Servers ("host:port") found refusing renames in this run: every further upload to them goes
// in place at once instead of first sending the whole file under a name it cannot get.
QMutex refusingServersMutex;
QSet<QString> refusingServers;

QString serverKey(const FtpConnection &ftp)
{
    return ftp.settings().host + QLatin1Char(':') + QString::number(ftp.settings().port);
}

bool refusesRenames(const FtpConnection &ftp)
{
    const QMutexLocker lock(&refusingServersMutex);
    return refusingServers.contains(serverKey(ftp));
}

void putInPlace(FtpConnection &ftp, const QString &localPath, const QString &name, const WriteLog &log)
{
    tell(log, QStringLiteral("ADMIN INFO: The server refuses renames: %1 is uploaded in place").arg(name));
    ftp.put(localPath, name);
}

// The journals open on connections, and how many PlayersFiles scopes each has.
struct JournalState
{
    QList<WriteJournal::Write> writes;
    int playersFiles = 0;
};
QMutex journalsMutex;
QHash<const FtpConnection *, JournalState> journals;

bool recording(const FtpConnection &ftp)
{
    const QMutexLocker lock(&journalsMutex);
    const auto found = journals.constFind(&ftp);
    return found != journals.cend() && found->playersFiles == 0;
}

// An upload of localPath as name, into the connection's journal; without localPath, a change
// whose result only the server knows (a removal, a failed write).
void record(const FtpConnection &ftp, const QString &name, const QString &localPath)
{
    if (!recording(ftp))
        return;
    WriteJournal::Write write;
    write.path = QDir::cleanPath(absoluteName(ftp, name));
    if (!localPath.isEmpty()) {
        // Hashed now: the local copy may change or go once it is sent.
        write.sha256 = update::sha256OfFile(localPath);
        if (!write.sha256.isEmpty())
            write.size = QFileInfo(localPath).size();
    }
    const QMutexLocker lock(&journalsMutex);
    QList<WriteJournal::Write> &writes = journals[&ftp].writes;
    writes.removeIf([&write](const WriteJournal::Write &earlier) { return earlier.path == write.path; });
    writes.append(write);
}

void putThroughTemporary(FtpConnection &ftp, const QString &localPath, const QString &name, const WriteLog &log)
{
    if (refusesRenames(ftp))
        return putInPlace(ftp, localPath, name, log);

    const QString temporary = besideName(absoluteName(ftp, name), QStringLiteral("varnok-upload"));
    bool temporaryGone = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!temporaryGone)
            removeAfterFailure(ftp, temporary);
    });
    ftp.put(localPath, temporary);
    if (tryRename(ftp, temporary, name)) {
        temporaryGone = true;
        return;
    }
    if (!ftp.isConnected())
        throw Error(QStringLiteral("The connection was lost while %1 was put in place").arg(name));

    // Refused: some servers will not rename onto an existing file. The old one goes aside,
    // the new one takes its name, and only then is the old one deleted; if the second rename
    // fails the old one comes back.
    if (ftp.size(name) >= 0) {
        const QString aside = besideName(name, QStringLiteral("varnok-old"));
        if (tryRename(ftp, name, aside)) {
            if (!tryRename(ftp, temporary, name)) {
                if (tryRename(ftp, aside, name))
                    throw Error(QStringLiteral("The server refused to rename %1 to %2").arg(temporary, name));
                throw Error(QStringLiteral("The server refused to rename %1 to %2; the old file is kept as %3")
                                .arg(temporary, name, aside));
            }
            temporaryGone = true;
            removeQuietly(ftp, aside);
            return;
        }
    }

    // Renames are refused altogether.
    {
        const QMutexLocker lock(&refusingServersMutex);
        refusingServers.insert(serverKey(ftp));
    }
    removeQuietly(ftp, temporary);
    temporaryGone = true;
    putInPlace(ftp, localPath, name, log);
}

} // namespace

// A write that failed may still have changed the file (a reply lost after the rename): the
// journal keeps it without a hash, so that what the server holds is read again.
void putAtomically(FtpConnection &ftp, const QString &localPath, const QString &name, const WriteLog &log)
{
    try {
        putThroughTemporary(ftp, localPath, name, log);
    } catch (const Error &) {
        record(ftp, name, {});
        throw;
    }
    record(ftp, name, localPath);
}

void removeFile(FtpConnection &ftp, const QString &name)
{
    try {
        ftp.remove(name);
    } catch (const Error &) {
        record(ftp, name, {});
        throw;
    }
    record(ftp, name, {});
}

WriteJournal::WriteJournal(FtpConnection &ftp)
    : m_ftp(ftp)
{
    const QMutexLocker lock(&journalsMutex);
    Q_ASSERT(!journals.contains(&ftp));
    journals.insert(&ftp, {});
}

WriteJournal::~WriteJournal()
{
    const QMutexLocker lock(&journalsMutex);
    journals.remove(&m_ftp);
}

QList<WriteJournal::Write> WriteJournal::writes() const
{
    const QMutexLocker lock(&journalsMutex);
    return journals.value(&m_ftp).writes;
}

PlayersFiles::PlayersFiles(FtpConnection &ftp)
    : m_ftp(ftp)
{
    const QMutexLocker lock(&journalsMutex);
    if (const auto found = journals.find(&ftp); found != journals.end())
        ++found->playersFiles;
}

PlayersFiles::~PlayersFiles()
{
    const QMutexLocker lock(&journalsMutex);
    if (const auto found = journals.find(&m_ftp); found != journals.end())
        --found->playersFiles;
}

ServerLock::ServerLock(FtpConnection &ftp, WriteLog log, LockTiming timing)
    : ServerLock(ftp, ftp.currentDirectory(), std::move(log), std::move(timing))
{ }

ServerLock::ServerLock(FtpConnection &ftp, const QString &root, WriteLog log, LockTiming timing)
    : m_ftp(ftp)
    , m_log(std::move(log))
    , m_timing(std::move(timing))
    , m_path(absoluteName(root, Path))
{
    const QDateTime giveUpAt = now().addMSecs(m_timing.waitAtMost.count());
    for (;;) {
        switch (tryTake()) {
        case Attempt::Taken:
            m_held = true;
            return;
        case Attempt::NoRight:
            tell(m_log,
                QStringLiteral("ADMIN INFO: The server gives no right to make folders: going on without the lock %1")
                    .arg(Path));
            return;
        case Attempt::Held:
            break;
        }
        if (now() >= giveUpAt)
            throw Error(QStringLiteral("Another operator is changing the server files (the lock %1 is held). Try again "
                                       "in a moment; a lock that nobody releases is broken after %2 minutes.")
                            .arg(Path)
                            .arg(m_timing.staleAfter.count() / 60000));
        if (m_timing.pause)
            m_timing.pause(m_timing.retryEvery);
        else
            ConnectionBudget::pause(m_timing.retryEvery);
    }
}

ServerLock::~ServerLock()
{
    release();
}

QDateTime ServerLock::now() const
{
    return m_timing.now ? m_timing.now() : QDateTime::currentDateTimeUtc();
}

namespace {

bool tryMakeDirectory(FtpConnection &ftp, const QString &path)
{
    try {
        ftp.makeDirectory(path);
        return true;
    } catch (const Error &) {
        return false;
    }
}

// The lock folder's entry, or nothing when it is not there. Throws when its parent cannot be
// listed (it is missing, or the connection failed).
std::optional<FtpEntry> findLock(FtpConnection &ftp, const QString &lockPath)
{
    const int slash = int(lockPath.lastIndexOf(QLatin1Char('/')));
    const QString name = lockPath.mid(slash + 1);
    for (const FtpEntry &entry : ftp.list(lockPath.left(slash)))
        if (entry.isDirectory && entry.name == name)
            return entry;
    return std::nullopt;
}

// Whether folders may be made in parent at all. A refused lock name cannot tell: another writer
// may have taken (and even released) it in between; a fresh folder of a random name can.
bool mayMakeFolders(FtpConnection &ftp, const QString &parent)
{
    const QString probe = besideName(parent + QStringLiteral("/publish"), QStringLiteral("varnok-probe"));
    if (!tryMakeDirectory(ftp, probe))
        return false;
    try {
        ftp.removeDirectory(probe);
    } catch (const Error &) {
        // An empty folder of a name nobody uses: harmless.
    }
    return true;
}

} // namespace

ServerLock::Attempt ServerLock::tryTake()
{
    if (tryMakeDirectory(m_ftp, m_path))
        return Attempt::Taken;
    if (!m_ftp.isConnected())
        throw Error(QStringLiteral("The connection was lost while taking the lock %1").arg(Path));

    // Refused: the lock is there, its parent folder is missing, or folders may not be made.
    const QString parent = m_path.left(m_path.lastIndexOf(QLatin1Char('/')));
    std::optional<FtpEntry> lock;
    try {
        lock = findLock(m_ftp, m_path);
    } catch (const Error &) {
        if (!m_ftp.isConnected())
            throw;
        tryMakeDirectory(m_ftp, parent); // another writer may make it at the same moment
        if (tryMakeDirectory(m_ftp, m_path))
            return Attempt::Taken;
        return mayMakeFolders(m_ftp, parent) ? Attempt::Held : Attempt::NoRight;
    }
    if (!lock) {
        // Released in the meantime (and maybe taken again), or folders may not be made here.
        if (tryMakeDirectory(m_ftp, m_path))
            return Attempt::Taken;
        return mayMakeFolders(m_ftp, parent) ? Attempt::Held : Attempt::NoRight;
    }

    // A listing without times cannot tell the lock's age: such a lock is waited for only.
    if (lock->modified.isValid() && lock->modified.msecsTo(now()) > m_timing.staleAfter.count()) {
        tell(m_log,
            QStringLiteral("ADMIN INFO: Broke the lock %1 left since %2 UTC by a program that did not end its work")
                .arg(Path, lock->modified.toString(Qt::ISODate)));
        try {
            m_ftp.removeDirectory(m_path);
        } catch (const Error &) {
            // Another waiter broke it first.
        }
        return tryMakeDirectory(m_ftp, m_path) ? Attempt::Taken : Attempt::Held;
    }
    return Attempt::Held;
}

void ServerLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    try {
        // Others wait for this lock: a connection lost in the work is opened again to remove it.
        if (!m_ftp.isConnected())
            m_ftp.connect();
        m_ftp.removeDirectory(m_path);
    } catch (const Error &e) {
        tell(m_log, QStringLiteral("ADMIN ERROR: The lock %1 could not be released: %2").arg(Path, e.text()));
    }
}

namespace {

// The copy is written back changed, so only a whole one will do: its length is checked against
// SIZE asked after it arrived. A copy of another length was cut short, or a writer that does not
// take the lock (a player's upload) replaced the file meanwhile: it is asked for again.
support::TextFile downloadText(FtpConnection &ftp, const QString &name, const QString &localCopy)
{
    for (int attempt = 1;; ++attempt) {
        try {
            // A shared file read to be changed and written back (players' tickets and statistics
            // among them), never installed: the signed index does not vouch for it.
            ftp.get(name, localCopy, Download::playersText());
        } catch (const support::Error &) {
            if (ftp.isConnected() && ftp.size(name) < 0)
                return {}; // not there yet
            throw;
        }
        const qint64 received = QFileInfo(localCopy).size();
        const qint64 size = ftp.size(name);
        if (received == size)
            return support::TextFile::read(localCopy);
        if (attempt == 3)
            throw support::Error(QStringLiteral("%1: received %2 of %3 bytes").arg(name).arg(received).arg(size));
    }
}

} // namespace

QStringList updateServerFile(FtpConnection &ftp, const QString &name, const QString &localCopy,
    const ServerFileChange &change, const WriteLog &log)
{
    support::TextFile file = downloadText(ftp, name, localCopy);
    for (int writes = 0;; ++writes) {
        QStringList changed = file.lines;
        change(changed);
        if (changed == file.lines)
            return file.lines; // the server's file carries the change
        if (writes == 2)
            throw Error(QStringLiteral("%1 was replaced by another writer twice while it was being changed; the "
                                       "change is not on the server")
                            .arg(name));
        if (writes == 1)
            tell(log,
                QStringLiteral("ADMIN INFO: %1 was replaced by another writer meanwhile: the change is made again")
                    .arg(name));
        support::TextFile::write(localCopy, changed, file.encoding);
        putAtomically(ftp, localCopy, name, log);
        file = downloadText(ftp, name, localCopy);
    }
}

} // namespace net
