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
// absent). One object per activity; it uses the activity's own connection. An activity that
// starts others hands them its listings: a listing of thousands of files costs the server more
// than anything else in a pass with nothing to do.
class ServerFolderSizes
{
public:
    // What the listings found; a plain value that may go to another thread.
    struct Listings
    {
        QHash<QString, QHash<QString, qint64>> folders; // folder ("" = current) -> name -> size
        QSet<QString> unlisted; // folders whose listing was refused
    };

    // Lists the connection's current folder now.
    explicit ServerFolderSizes(FtpConnection &connection);
    // Answers from what another activity listed in the same current folder; further folders
    // are listed on this connection.
    ServerFolderSizes(FtpConnection &connection, Listings earlier);

    Listings listings() const { return m_listings; }

    qint64 size(const QString &name);
    // True when the answers come from listings (false: every answer costs a SIZE command).
    bool listed() const { return m_listed; }

private:
    const QHash<QString, qint64> *folder(const QString &path);

    FtpConnection &m_connection;
    Listings m_listings;
    bool m_listed = false;
};

} // namespace net
