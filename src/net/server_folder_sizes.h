#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace net {

class FtpConnection;

// The sizes of the files in one server folder, answered from a single listing taken when an
// activity starts (MLSD, with the LIST fallback of FtpConnection::list) instead of one SIZE
// command per file. When no listing is possible each question falls back to SIZE. A name with
// a folder part ("race/race.zip") lists that folder once, on first use.
// A listed entry whose size the listing does not give, above all a symbolic link (listings
// give the link's own length, while SIZE and RETR follow it), is asked with SIZE once; the
// answer is kept with the listings.
// With an accepted signed index for the connection's current folder, the index answers instead
// of listings and SIZE: its sizes are the ones every download must have, and a file it does not
// list would be refused anyway.
// Answers follow SIZE: the size in bytes, or Absent (a folder counts as absent), or Unknown
// for a file that is there but whose size the server would not tell. One object per activity;
// it uses the activity's own connection. An activity that starts others hands them its
// listings: a listing of thousands of files costs the server more than anything else in a
// pass with nothing to do.
class ServerFolderSizes
{
public:
    static constexpr qint64 Absent = -1;
    static constexpr qint64 Unknown = -2;

    // What the listings found; a plain value that may go to another thread.
    struct Listings
    {
        QHash<QString, QHash<QString, qint64>> folders; // folder ("" = current) -> name -> size
        QHash<QString, QString> unlisted; // folders whose listing failed -> why (the client's error)
    };

    // Who writes the folder's files. The players' own files (tickets and their list) are signed
    // by no operator, so the index never answers for them: only the server knows them.
    enum class Writers { Operators, Players };

    // Lists the connection's current folder now.
    explicit ServerFolderSizes(FtpConnection &connection, Writers writers = Writers::Operators);
    // Answers from what another activity listed in the same current folder; further folders
    // are listed on this connection.
    ServerFolderSizes(FtpConnection &connection, Listings earlier);

    Listings listings() const { return m_listings; }

    qint64 size(const QString &name);
    bool has(const QString &name) { return size(name) != Absent; }
    // True when the answers come from listings (false: every answer costs a SIZE command).
    bool listed() const { return m_listed; }

private:
    QHash<QString, qint64> *folder(const QString &path);
    // The files of a folder below the current one as the accepted index lists them; nullopt
    // without such an index.
    std::optional<QHash<QString, qint64>> fromIndex(const QString &path) const;
    qint64 askSize(const QString &name);

    FtpConnection &m_connection;
    Writers m_writers = Writers::Operators;
    Listings m_listings;
    bool m_listed = false;
};

} // namespace net
