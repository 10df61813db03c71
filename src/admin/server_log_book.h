#pragma once

#include "net/server_write.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace net {
class FtpConnection;
}

namespace admin {

// The server log "ServerLog.log": the list of server changes the players' programs show. Each
// day's entries follow a heading line; every console page that publishes something adds its
// entry through WriteServerLog, holding the operators' lock (net::ServerLock).

inline constexpr char ServerLogFileName[] = "ServerLog.log";

// The categories of the "User Server Log:" choice, in its order.
enum class LogCategory { Update, Remove, NewMod, Fix, None };
// "update", "remove", "new mod", "fix", "none".
QStringList LogCategoryCaptions();

// The entry text a page prefills for a mod: "Updated: <name> [<category>]", "Removed: ...",
// "New Mod: ...", "Fixed: ..."; empty for None.
QString ModLogEntry(LogCategory kind, const QString &modName, const QString &category);
// "New Skin: <country>/<type> : <skin>" (published by an operator) and
// "New User Skin: <country>/<type> : <skin>" (a player's skin accepted).
QString SkinLogEntry(const QString &country, const QString &type, const QString &skin);
QString UserSkinLogEntry(const QString &country, const QString &type, const QString &skin);

// The day's heading: a blank and the system's short date with every "-" and "/" made ".".
QString ServerLogHeading(const QDate &day);

// The change WriteServerLog makes, for net::updateServerFile: an empty line and the heading
// when the log does not hold the heading yet, then the entry when it is not empty. It counts the
// entry's lines the first time it runs and adds the entry only while the log holds no more of
// them, so that running it again on its own result changes nothing (one entry may legitimately
// be written twice on one day).
// With EntryRepeat::Once the entry is added only while the log does not hold it at all (a skin
// published twice is one entry).
enum class EntryRepeat { Allowed, Once };
net::ServerFileChange ServerLogChange(
    const QString &heading, const QString &entry, EntryRepeat repeat = EntryRepeat::Allowed);

// Adds the day's heading (when missing) and the entry (when not empty) to the server's
// ServerLog.log, through a fresh copy at localCopy. Throws support::Error.
void WriteServerLog(net::FtpConnection &ftp, const QString &localCopy, const QString &entry,
    const QDate &day = QDate::currentDate(), const net::WriteLog &log = {}, EntryRepeat repeat = EntryRepeat::Allowed);

} // namespace admin
