#pragma once

#include <QString>
#include <QStringList>

namespace net {
class FtpConnection;
}

#include "core/app_context.h"

namespace app {

// The server's start message, as the server message window shows it.
struct StartMessage
{
    bool present = false; // the server has a non-empty startmessage.txt
    QStringList text; // the lines shown in the text box
    QString picturePath; // the local startmessage.png, empty when none
    QString discordLink; // the removed marker line, until the server settings say otherwise
};

// Fetches startmessage.txt (and its picture) from the current server folder into DataDir and
// reads it; sets ServerBlocked when it ends in "BLOCK". Without a message, stale local copies
// are deleted. Transfer failures throw support::Error.
StartMessage ApplyStartMessage(core::AppContext &context, net::FtpConnection &main);

using core::AdminRole;
// Reads the role from the first line of DataDir/Admin.txt (None without the file). An empty
// or unreadable file throws support::Error: the start-up ends with that message.
AdminRole readAdminRole(const QString &dataDir);

// True when a running process has this executable file name (case-insensitive).
bool ProcessRunning(const core::AppContext &context, const QString &fileName);

} // namespace app
