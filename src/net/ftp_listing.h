#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace net {

struct FtpEntry
{
    static constexpr qint64 UnknownSize = -1;

    QString name;
    // UnknownSize when the listing does not tell: no size fact, or a symbolic link, whose listed
    // size is the length of its target's name while SIZE and RETR follow it to the file.
    qint64 size = UnknownSize;
    bool isDirectory = false;
    bool isLink = false;
    QDateTime modified; // UTC; invalid when the listing does not give it
};

// One line of an MLSD reply ("type=file;size=12;modify=20200101120000; name"). Links are
// "type=OS.unix=symlink" (ProFTPD) or "type=OS.unix=slink:/target" (pure-ftpd). False for the folder itself, its parent
// and lines that are no entry.
bool parseMlsdLine(const QString &line, FtpEntry &entry);

// One line of a LIST reply, in the Unix form
// ("-rw-r--r--   1 owner group  1234 Jan 01 10:00 name") or the DOS/IIS form
// ("12-31-20  10:00AM  <DIR>  name"); a link ("lrwxrwxrwx ... name -> target") gives its own
// name. `now` places Unix dates that give a
// time instead of a year. False for lines that are no entry ("total 12").
bool parseListLine(const QString &line, FtpEntry &entry, const QDateTime &now);

// Reads a listing reply as it arrives, chunk by chunk, line by line, so that a listing is held
// once, as entries. Takes no more than maxEntries entries.
class ListingParser
{
public:
    enum class Format { Mlsd, List };

    ListingParser(Format format, qsizetype maxEntries, QDateTime now = QDateTime::currentDateTimeUtc());
    // False when the listing has more entries than allowed; nothing more is taken then.
    bool feed(QByteArrayView chunk);
    // The last line, which may lack its line end. False as feed().
    bool finish();
    const QList<FtpEntry> &entries() const { return m_entries; }
    QList<FtpEntry> takeEntries() { return std::move(m_entries); }

private:
    bool parse(QByteArrayView line);

    Format m_format;
    qsizetype m_maxEntries;
    QDateTime m_now;
    QByteArray m_partial; // a line not yet ended
    QList<FtpEntry> m_entries;
};

// The size a server names when it starts sending a file: "150 Opening BINARY mode data
// connection for x (1234 bytes)." (vsftpd, ProFTPD, and 125 for an open data connection);
// -1 when the reply names none (pyftpdlib).
qint64 announcedTransferSize(const QString &reply);

} // namespace net
