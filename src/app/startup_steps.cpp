/*
 * Fetches the server's start message, reads the administrator role and looks up running processes
 * for the start-up. ApplyStartMessage mirrors the server's message and picture into local files,
 * then parses the local text, so a stale copy has to go before anything is read. Its result goes
 * two ways: the lines to show come back in StartMessage, while the block is left in the context's
 * flags.
 */
#include "app/startup_steps.h"

#include "core/app_context.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/text_file.h"

#include <QFile>
#include <QFileInfo>

namespace app {

StartMessage ApplyStartMessage(core::AppContext &context, net::FtpConnection &main)
{
    // Cleared first, so that a block from an earlier call does not survive when the message is
    // gone.
    context.flags.ServerBlocked = false;
    StartMessage message;
    const QString textFile = context.dataFile(QStringLiteral("startmessage.txt"));
    const QString pictureFile = context.dataFile(QStringLiteral("startmessage.png"));

    const qint64 textSize = main.sizeForDownload(QStringLiteral("startmessage.txt"));
    if (textSize <= 0) {
        QFile::remove(pictureFile);
        QFile::remove(textFile);
        return message;
    }
    main.get(QStringLiteral("startmessage.txt"), textFile, net::Download::text(textSize));
    // The picture of another message never shows beside this one.
    const qint64 pictureSize = main.sizeForDownload(QStringLiteral("startmessage.png"));
    // The old picture is removed before the new one is fetched, so a failed transfer leaves no
    // picture rather than the wrong one.
    if (pictureSize <= 0 || !main.holds(QStringLiteral("startmessage.png"), pictureFile)) {
        QFile::remove(pictureFile);
        if (pictureSize > 0)
            main.get(QStringLiteral("startmessage.png"), pictureFile, net::Download::file(pictureSize));
    }

    message.present = true;
    QStringList lines = support::TextFile::read(textFile).lines;
    // The last line is the marker "ALLOW", or the empty line after "BLOCK".
    if (!lines.isEmpty())
        message.discordLink = lines.takeLast();
    // Lines "Closed", "BLOCK" and "" lose the empty one above, then "BLOCK" here, which leaves
    // "Closed" to show. With "Hello" and "ALLOW" only "Hello" is left and nothing is blocked.
    if (!lines.isEmpty() && lines.last() == QLatin1String("BLOCK")) {
        context.flags.ServerBlocked = true;
        lines.removeLast();
        if (!context.flags.AdminMode)
            context.log.requestHide();
    }
    message.text = lines;
    if (QFileInfo::exists(pictureFile))
        message.picturePath = pictureFile;
    return message;
}

AdminRole readAdminRole(const QString &dataDir)
{
    const QString file = dataDir + QStringLiteral("Admin.txt");
    if (!QFileInfo::exists(file))
        return AdminRole::None;
    const QStringList lines = support::TextFile::read(file).lines;
    if (lines.isEmpty())
        throw support::Error(QStringLiteral("List index out of bounds (0): Admin.txt is empty"));
    const QString &role = lines.first();
    if (role == QLatin1String("Admin"))
        return AdminRole::Admin;
    if (role == QLatin1String("SkinAdmin"))
        return AdminRole::SkinAdmin;
    if (role == QLatin1String("LanguageAdmin"))
        return AdminRole::LanguageAdmin;
    // The comparisons are case-sensitive, so "admin" ends up here as Other, not as None.
    return AdminRole::Other;
}

bool ProcessRunning(const core::AppContext &context, const QString &fileName)
{
    return context.platform.processes->isRunning(fileName);
}

} // namespace app
