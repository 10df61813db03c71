#include "net/server_folder_sizes.h"

#include "net/ftp_connection.h"
#include "support/error.h"
#include "trust/download_guard.h"

namespace net {

namespace {

// In a folder's table: listed, but the size is still to be asked with SIZE.
constexpr qint64 NotYetAsked = -3;

} // namespace

ServerFolderSizes::ServerFolderSizes(FtpConnection &connection, Writers writers)
    : m_connection(connection)
    , m_writers(writers)
{
    m_listed = folder({}) != nullptr;
}

ServerFolderSizes::ServerFolderSizes(FtpConnection &connection, Listings earlier)
    : m_connection(connection)
    , m_listings(std::move(earlier))
{
    m_listed = folder({}) != nullptr;
}

qint64 ServerFolderSizes::size(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString path = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : name.left(slash);
    QHash<QString, qint64> *files = folder(path);
    if (!files)
        return askSize(name);
    const auto entry = files->find(name.mid(slash + 1));
    if (entry == files->end())
        return Absent;
    if (*entry == NotYetAsked)
        *entry = askSize(name);
    return *entry;
}

// SIZE follows links to their file. A refusal other than "no such file" leaves the size unknown,
// unless it cost the session, which would fail every later question too.
qint64 ServerFolderSizes::askSize(const QString &name)
{
    try {
        return m_connection.size(name);
    } catch (const support::Error &) {
        if (!m_connection.isConnected())
            throw;
        return Unknown;
    }
}

// nullptr when the folder cannot be listed. Either way a folder is asked for once.
QHash<QString, qint64> *ServerFolderSizes::folder(const QString &path)
{
    if (m_listings.unlisted.contains(path))
        return nullptr;
    if (const auto known = m_listings.folders.find(path); known != m_listings.folders.end())
        return &*known;

    if (std::optional<QHash<QString, qint64>> indexed = fromIndex(path))
        return &*m_listings.folders.insert(path, std::move(*indexed));
    QHash<QString, qint64> files;
    try {
        for (const FtpEntry &entry : m_connection.list(path)) {
            if (!entry.isDirectory)
                files.insert(entry.name, entry.size == FtpEntry::UnknownSize ? NotYetAsked : entry.size);
        }
    } catch (const support::Error &e) {
        // A lost session would fail every later question too: report it here. A refused
        // listing (no such folder, listings not allowed, one larger than a listing may be)
        // leaves the questions to SIZE, which tells a missing file from a failure.
        if (!m_connection.isConnected())
            throw;
        m_listings.unlisted.insert(path, e.text());
        return nullptr;
    }
    return &*m_listings.folders.insert(path, files);
}

std::optional<QHash<QString, qint64>> ServerFolderSizes::fromIndex(const QString &path) const
{
    const std::shared_ptr<trust::DownloadGuard> &guard = m_connection.settings().guard;
    if (!guard || m_writers == Writers::Players || path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const std::shared_ptr<const trust::CatalogueIndex> index = guard->index();
    if (!index || m_connection.currentDirectory() != guard->root())
        return std::nullopt;
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
    QHash<QString, qint64> files;
    for (const trust::IndexEntry &entry : index->entries) {
        if (entry.path.startsWith(prefix) && !QStringView(entry.path).mid(prefix.size()).contains(QLatin1Char('/')))
            files.insert(entry.path.mid(prefix.size()), entry.size);
    }
    return files;
}

} // namespace net
