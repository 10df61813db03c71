#pragma once

#include <QDateTime>
#include <QString>

namespace net {

struct FtpEntry
{
    QString name;
    qint64 size = 0;
    bool isDirectory = false;
    QDateTime modified; // UTC; invalid when the listing does not give it
};

// One line of an MLSD reply ("type=file;size=12;modify=20200101120000; name").
// False for the folder itself, its parent and lines that are no entry.
bool parseMlsdLine(const QString &line, FtpEntry &entry);

// One line of a LIST reply, in the Unix form
// ("-rw-r--r--   1 owner group  1234 Jan 01 10:00 name") or the DOS/IIS form
// ("12-31-20  10:00AM  <DIR>  name"). `now` places Unix dates that give a
// time instead of a year. False for lines that are no entry ("total 12").
bool parseListLine(const QString &line, FtpEntry &entry, const QDateTime &now);

} // namespace net
