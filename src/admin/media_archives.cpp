/*
 * Keeps two archives at fixed server paths, MAP.zip and race/race.zip, and tells whether the first
 * is there. Each action passes a lambda to start and returns start's answer; the lambda opens the
 * server before its FTP call and ends with a Report. The check answers through the previewStatus
 * signal, while uploads and the deletion answer with a message.
 */
#include "admin/media_archives.h"

#include "net/ftp_connection.h"
#include "support/error.h"

#include <QTime>

namespace admin {

namespace {

const QString PreviewArchiveName = QStringLiteral("MAP.zip");
const QString RaceFolder = QStringLiteral("race");
const QString RaceArchiveName = QStringLiteral("race/race.zip");

} // namespace

QString MediaArchives::PreviewStatus(bool onServer)
{
    return (onServer ? QStringLiteral("STATUS: MAP.zip exists on Server - ")
                     : QStringLiteral("STATUS: MAP.zip NOT FOUND (Service Disabled) ! - "))
        + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

bool MediaArchives::CheckPreviewArchive()
{
    return start(QStringLiteral("CheckPreviewArchive"), [this](net::FtpConnection &ftp) {
        openServer();
        // A size above zero counts as present, so an empty MAP.zip is reported as not found, just
        // like a missing one.
        const QString status = PreviewStatus(ftp.size(PreviewArchiveName) > 0);
        return Report([this, status] { emit previewStatus(status); });
    });
}

bool MediaArchives::UploadPreviewArchive(const QString &file)
{
    // An empty path starts nothing and shows no message; the caller sees just the false.
    if (file.isEmpty())
        return false;
    return start(QStringLiteral("UploadPreviewArchive"), [this, file](net::FtpConnection &ftp) {
        openServer();
        net::putAtomically(ftp, file, PreviewArchiveName, writeLog());
        message(QStringLiteral("Upload OK"));
        return Report();
    });
}

bool MediaArchives::DeletePreviewArchive()
{
    return start(QStringLiteral("DeletePreviewArchive"), [this](net::FtpConnection &ftp) {
        openServer();
        net::removeFile(ftp, PreviewArchiveName);
        message(QStringLiteral("OK Deleted"));
        return Report();
    });
}

bool MediaArchives::UploadRaceArchive(const QString &file)
{
    if (file.isEmpty())
        return false;
    return start(QStringLiteral("UploadRaceArchive"), [this, file](net::FtpConnection &ftp) {
        openServer();
        // A server that never had a race archive has no folder for it yet; when the folder
        // cannot be made for another reason, the upload says why.
        try {
            ftp.makeDirectory(RaceFolder);
        } catch (const support::Error &) { }
        // The path includes the folder, so this has to come after the attempt to make it.
        net::putAtomically(ftp, file, RaceArchiveName, writeLog());
        message(QStringLiteral("OK"));
        return Report();
    });
}

} // namespace admin
