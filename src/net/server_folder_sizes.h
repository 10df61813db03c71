#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace net {

class FtpConnection;

// The sizes of the files in one server folder, answered from a single listing taken when an
// activity starts (MLSD, with the LIST fallback of FtpConnection::list) instead of one SIZE
// command per file. When no listing is possible each question falls back to SIZE. A name with
// a folder part ("race/race.zip") lists that folder once, on first use.
// Answers follow SIZE: the size in bytes, or -1 when the file is absent (a folder counts as
// absent). One object per activity; it uses the activity's own connection.
class ServerFolderSizes
{
public:
    // Lists the connection's current folder now.
    explicit ServerFolderSizes(FtpConnection &connection);

    qint64 size(const QString &name);
    // True when the answers come from listings (false: every answer costs a SIZE command).
    bool listed() const { return m_listed; }

private:
    const QHash<QString, qint64> *folder(const QString &path);

    FtpConnection &m_connection;
    QHash<QString, QHash<QString, qint64>> m_folders; // folder ("" = current) -> name -> size
    QSet<QString> m_unlisted; // folders whose listing was refused
    bool m_listed = false;
};

} // namespace net
