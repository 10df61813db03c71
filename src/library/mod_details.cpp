/*
 * Gathers what the library holds about one mod for display, and fetches a picture or the bug
 * report list from the server on demand. DescribeMod works on local files only and leaves a part
 * of its result empty when the file behind it is missing or unreadable. The two downloads ask for
 * the size first, give up when it is not positive, and turn a failed transfer into false.
 */
#include "library/mod_details.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/catalogue.h"
#include "library/details_connection.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFile>
#include <QFileInfo>

namespace library {

namespace {

QString libraryFile(const core::AppContext &context, const QString &relative)
{
    return support::resolveCaseInsensitive(context.DataDir, relative);
}

} // namespace

ModDescription DescribeMod(core::AppContext &context, const QString &modNumber)
{
    ModDescription description;
    if (!isModNumber(modNumber))
        return description;
    const QString n = modNumber;
    const QString translated = libraryFile(
        context, QStringLiteral("TXT/") + n + QStringLiteral("Info-") + context.settings.values().language + ".txt");
    const QString neutral = libraryFile(context, QStringLiteral("TXT/") + n + QStringLiteral("Info.txt"));
    // The first file that exists decides: the loop ends there even if reading it failed, and the
    // neutral text is then not tried.
    for (const QString &file : {translated, neutral}) {
        if (QFileInfo(file).isFile()) {
            try {
                description.lines = support::TextFile::read(file).lines;
            } catch (const support::Error &) { }
            break;
        }
    }

    const QString info = libraryFile(context, QStringLiteral("INF_INFO/") + n + QStringLiteral(".inf"));
    if (!QFileInfo(info).isFile())
        return description;
    QStringList lines;
    try {
        lines = support::TextFile::read(info).lines;
    } catch (const support::Error &) {
        return description;
    }
    if (lines.size() < 4) {
        QFile::remove(info);
        return description;
    }
    // The empty string puts a blank line between the description and the upload data.
    description.lines << QString() << context.uiTexts[core::UiTexts::UploadDate] + lines.value(4)
                      << context.uiTexts[core::UiTexts::Uploader] + lines.at(0)
                      << context.uiTexts[core::UiTexts::Developer] + lines.at(1);
    if (!lines.at(2).isEmpty()) {
        description.lines << QString() << QStringLiteral("Source Link: ") + lines.at(2);
        description.sourceLink = lines.at(2);
    }
    description.videoLink = lines.at(3);
    return description;
}

QString PicturePath(const core::AppContext &context, const QString &modNumber, int index)
{
    // Mod 12 with index 0 gives IMG/12-0.jpg, the name under which FetchMainPicture stores its
    // download.
    return libraryFile(context, QStringLiteral("IMG/%1-%2.jpg").arg(modNumber).arg(index));
}

QString SoundSamplePath(const core::AppContext &context, const QString &modNumber)
{
    return libraryFile(context, QStringLiteral("IMG/") + modNumber + QStringLiteral(".mp3"));
}

bool FetchMainPicture(core::AppContext &context, const QString &modNumber)
{
    if (!isModNumber(modNumber))
        return false;
    const QString name = modNumber + QStringLiteral("-0.jpg");
    const QString target = support::makePathCaseInsensitive(context.DataDir, QStringLiteral("IMG")) + '/' + name;
    try {
        net::FtpConnection &ftp = ConnectDetails(context);
        const qint64 size = ftp.size(name);
        // Leaves before the target is touched, so a picture already in the library survives when
        // the server has none.
        if (size <= 0)
            return false;
        ftp.get(name, target, net::Download::file(size));
        return true;
    } catch (const support::Error &) {
        // A partial picture must not stay: the preview update skips files that exist and would
        // take it for a complete one.
        QFile::remove(target);
        return false;
    }
}

bool FetchBugReportList(core::AppContext &context)
{
    net::FtpConnection &ftp = context.connections.main();
    try {
        if (!core::ConnectMain(context, net::FallbackVariant::FV))
            return false;
        // The size query and the download use a bare file name, so the server folder has to be set
        // first.
        ftp.changeDirectory(context.ServerRoot);
        const qint64 size = ftp.size(QStringLiteral("pythoncat.txt"));
        if (size <= 0)
            return false;
        ftp.get(QStringLiteral("pythoncat.txt"), context.dataFile(QStringLiteral("pythoncat.txt")),
            net::Download::text(size));
    } catch (const support::Error &) {
        return false;
    }
    ftp.disconnect();
    return true;
}

} // namespace library
