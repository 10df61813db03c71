/*
 * Works through the skins that players have left in the server's waiting folder: list them, fetch
 * one, try it in the game, then reject or publish it. Each server step is queued on m_worker as a
 * job that uses the FTP connection and returns a Report carrying the signal for the window. Choose
 * leaves local copies in DataDir, and OpenFile, InstallForTesting and Accept work from those
 * copies, so Choose has to finish first. Reject and, when asked, Accept share
 * removeFromWaitingArea.
 */
#include "admin/user_upload_review.h"

#include "admin/server_log_book.h"
#include "core/app_context.h"
#include "library/skin_path.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "skins/skin_files.h"
#include "skins/user_skin_upload.h"
#include "support/archive.h"
#include "support/confined_removal.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace admin {

using support::Error;

namespace {

// The number follows the whole file name, extension included: file "a.wotmod" and n = 2 give
// "a.wotmod-2.jpg". Choose, Accept and removeFromWaitingArea build their picture names here, with
// n from 1 to 3, so they agree on them.
QString pictureName(const QString &file, int n)
{
    return file + QStringLiteral("-%1.jpg").arg(n);
}

// A server command whose failure does not matter (a file or folder already gone or there);
// a lost connection still ends the action.
template <class Command> void ignoringErrors(net::FtpConnection &ftp, Command command)
{
    try {
        command();
    } catch (const Error &) {
        // Later commands would fail on a dead connection too, so that error is passed on. On a
        // live one it is dropped and the caller goes on with its next command.
        if (!ftp.isConnected())
            throw;
    }
}

} // namespace

Proposal ProposalFromDescription(const QString &file, const QStringList &lines)
{
    // value() yields an empty string past the end of the list, so a short or empty description
    // still gives a proposal. Index 3 is passed over because the file name comes from the caller,
    // not from the description.
    Proposal proposal;
    proposal.file = file;
    proposal.country = lines.value(0);
    proposal.type = lines.value(1);
    proposal.tank = lines.value(2);
    proposal.name = lines.value(4);
    proposal.author = lines.value(5);
    proposal.authorUrl = lines.value(6);
    return proposal;
}

QString CheckAcceptForm(const AcceptForm &form)
{
    if (!skins::isProposalFileName(form.file))
        return QStringLiteral("No User Upload selected");
    // These fields become folder or file names on the server; author and authorUrl are only text
    // inside the description file. The first field that fails decides the message.
    const QList<std::pair<QString, QString>> parts
        = {{QStringLiteral("Country"), form.country}, {QStringLiteral("Typ"), form.type},
            {QStringLiteral("Tank"), form.tank}, {QStringLiteral("Name for Skin"), form.name}};
    for (const auto &[field, value] : parts) {
        if (!library::isSkinNamePart(value))
            return field + QStringLiteral(": \"") + value + QStringLiteral("\" cannot be a folder or file name");
    }
    return {};
}

UserUploadReview::UserUploadReview(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_worker(context, net::ConnectionId::UserUploadReview)
{
    connect(&m_worker, &core::ServerWorker::busyChanged, this, &UserUploadReview::busyChanged);
}

QString UserUploadReview::waitingFolder() const
{
    return m_context.ServerRoot + QLatin1Char('/') + skins::UserSkinUpload::WaitingFolder;
}

QString UserUploadReview::local(const QString &name) const
{
    // DataDir is joined without a separator, so it has to end in one.
    return m_context.DataDir + name;
}

void UserUploadReview::Open()
{
    m_worker.enqueue(QStringLiteral("User Uploads"), [this](net::FtpConnection &ftp) {
        ftp.disconnect();
        m_worker.openAtServerRoot();
        QStringList files;
        const QString &listName = skins::UserSkinUpload::ListName;
        // A missing or empty list skips the download, yet proposalsLoaded is still emitted with no
        // files, which tells the receiver that nothing is waiting.
        if (ftp.size(waitingFolder() + QLatin1Char('/') + listName) > 0) {
            ftp.get(waitingFolder() + QLatin1Char('/') + listName, local(listName), net::Download::text());
            for (const QString &line : support::TextFile::read(local(listName)).lines) {
                if (skins::isProposalFileName(line))
                    files.append(line);
                else if (!line.trimmed().isEmpty())
                    m_context.log.LogLine(QStringLiteral("ERROR: User Uploads: not a .wotmod file name: ") + line);
            }
        }
        return core::ServerWorker::Report([this, files] { emit proposalsLoaded(files); });
    });
}

void UserUploadReview::Choose(const QString &file)
{
    if (!skins::isProposalFileName(file))
        return;
    m_worker.enqueue(QStringLiteral("User Uploads"), [this, file](net::FtpConnection &ftp) {
        m_worker.openAtServerRoot();
        ftp.changeDirectory(waitingFolder());
        const QString description = file + QStringLiteral(".txt");
        QStringList lines;
        if (const qint64 size = ftp.size(description); size > 0) {
            ftp.get(description, local(description), net::Download::text(size));
            lines = support::TextFile::read(local(description)).lines;
        }
        Proposal proposal = ProposalFromDescription(file, lines);
        for (int n = 1; n <= 3; ++n) {
            const QString picture = pictureName(file, n);
            // Accept publishes each picture it finds in DataDir under these names, so a leftover
            // would go out with a proposal that has none.
            QFile::remove(local(picture)); // an older proposal's
            if (const qint64 size = ftp.size(picture); size > 0) {
                ftp.get(picture, local(picture), net::Download::file(size));
                proposal.pictures[n - 1] = local(picture);
            }
        }
        // The skin itself comes last: an error here ends the job before the Report, so
        // proposalChosen is not emitted for a file that did not arrive.
        ftp.get(file, local(file), net::Download::file(ftp.size(file)));
        return core::ServerWorker::Report([this, proposal] { emit proposalChosen(proposal); });
    });
}

void UserUploadReview::OpenFile(const QString &file)
{
    // The name is checked before it becomes part of a path. The shell pointer may be null, and
    // then nothing is opened.
    if (skins::isProposalFileName(file) && QFileInfo(local(file)).isFile() && m_context.platform.shell)
        m_context.platform.shell->open(QDir::toNativeSeparators(local(file)));
}

void UserUploadReview::InstallForTesting(const QString &file, bool cleanModsFolder)
{
    if (!skins::isProposalFileName(file) || !QFileInfo(local(file)).isFile()) {
        m_context.prompter.message(QStringLiteral("No User Upload selected"));
        return;
    }
    // An empty or odd version folder would make "clean" empty all of mods\ or a folder beside it.
    if (const QString refusal = skins::skinFolderRefusal(m_context); !refusal.isEmpty()) {
        m_context.prompter.message(refusal, support::Prompter::Kind::Error);
        return;
    }
    const QString modsFolder = QStringLiteral("mods/") + m_context.GameVersionDir;
    try {
        // Cleaning has to come before the copy, or it would take the new file away too.
        if (cleanModsFolder)
            support::removeConfined({m_context.GameDir, modsFolder});
        const QString target = support::makePathCaseInsensitive(m_context.GameDir, modsFolder);
        support::copyFileReplacing(local(file), support::resolveCaseInsensitive(target, file));
    } catch (const Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: Install File for testing: ") + e.text());
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return;
    }
    m_context.prompter.message(QStringLiteral("OK"));
}

// The proposal's files (each error ignored) and then its list line, on a fresh copy under the
// operators' lock. The connection stands in ServerRoot afterwards.
void UserUploadReview::removeFromWaitingArea(net::FtpConnection &ftp, const QString &file)
{
    const net::WriteLog log = [this](const QString &line) { m_context.log.LogLine(line); };
    const net::PlayersFiles proposals(ftp); // the players' own: the signed index lists none of them
    ftp.changeDirectory(waitingFolder());
    // Files go first and the list line last: if the connection breaks in between, the list still
    // names the proposal, so it can be rejected again, and files already gone do not stop the
    // second try.
    for (const QString &name :
        {pictureName(file, 1), pictureName(file, 2), pictureName(file, 3), file, file + QStringLiteral(".txt")})
        ignoringErrors(ftp, [&] { ftp.remove(name); });
    ftp.changeDirectory(m_context.ServerRoot);
    // Held until the function returns, so it covers reading, changing and writing the list.
    net::ServerLock lock(ftp, log);
    ftp.changeDirectory(waitingFolder());
    // The list is named without a folder, hence the change into the waiting folder above.
    // removeAll also takes out repeated lines: a, b, a without a leaves b.
    net::updateServerFile(
        ftp, skins::UserSkinUpload::ListName, local(skins::UserSkinUpload::ListName),
        [file](QStringList &lines) { lines.removeAll(file); }, log);
    ftp.changeDirectory(m_context.ServerRoot);
}

void UserUploadReview::Reject(const QString &file)
{
    if (!skins::isProposalFileName(file))
        return;
    m_worker.enqueue(QStringLiteral("NO Delete"), [this, file](net::FtpConnection &ftp) {
        ftp.disconnect();
        m_worker.openAtServerRoot();
        removeFromWaitingArea(ftp, file);
        ftp.disconnect();
        return core::ServerWorker::Report([this, file] { emit proposalRemoved(file); });
    });
}

bool UserUploadReview::Accept(const AcceptForm &form)
{
    if (const QString refusal = CheckAcceptForm(form); !refusal.isEmpty()) {
        m_context.prompter.message(refusal);
        return false;
    }
    if (!QFileInfo(local(form.file)).isFile()) {
        m_context.prompter.message(form.file + QStringLiteral(" was not downloaded"), support::Prompter::Kind::Error);
        return false;
    }
    // The form is copied into the job, so later edits in the window do not reach it. Accept
    // returns true once the job is queued; that the skin is published is told by accepted.
    m_worker.enqueue(QStringLiteral("OK Accept"), [this, form](net::FtpConnection &ftp) {
        const net::WriteLog log = [this](const QString &line) { m_context.log.LogLine(line); };
        ftp.disconnect();
        m_worker.openAtServerRoot();
        // The country and type folders have to exist already; only the tank folder is made when it
        // is missing.
        ftp.changeDirectory(
            m_context.ServerRoot + QStringLiteral("/SKINS/") + form.country + QLatin1Char('/') + form.type);
        ignoringErrors(ftp, [&] { ftp.makeDirectory(form.tank); }); // a tank the player named
        ftp.changeDirectory(form.tank);

        const QString archive = local(form.name + QStringLiteral(".zip"));
        const QString description = local(form.name + QStringLiteral(".zip.txt"));
        // The archive holds one entry under the published name: with the name "Tiger", Tiger.zip
        // contains Tiger.wotmod, whatever the player's file was called.
        support::createArchive(archive, {{local(form.file), form.name + QStringLiteral(".wotmod")}});
        support::TextFile::write(description, {form.author, form.authorUrl}, support::TextEncoding::Ansi);
        // When an upload throws, the handler removes both temporary files and passes the error on,
        // so the log entry below is not written for a skin that did not go up completely.
        try {
            net::putAtomically(ftp, archive, form.name + QStringLiteral(".zip"), log);
            QFile::remove(archive);
            ignoringErrors(ftp, [&] { ftp.makeDirectory(QStringLiteral("IMG")); });
            // Pictures keep their numbers: if only the second exists, only IMG/Tiger.zip-2.jpg is
            // sent.
            for (int n = 1; n <= 3; ++n) {
                if (QFileInfo(local(pictureName(form.file, n))).isFile())
                    net::putAtomically(ftp, local(pictureName(form.file, n)),
                        QStringLiteral("IMG/") + form.name + QStringLiteral(".zip-%1.jpg").arg(n), log);
            }
            net::putAtomically(ftp, description, QStringLiteral("IMG/") + form.name + QStringLiteral(".zip.txt"), log);
        } catch (const Error &) {
            QFile::remove(archive);
            QFile::remove(description);
            throw;
        }
        QFile::remove(description);

        ftp.changeDirectory(m_context.ServerRoot);
        {
            // The block ends this lock before removeFromWaitingArea takes its own.
            net::ServerLock lock(ftp, log);
            WriteServerLog(ftp, local(QString::fromLatin1(ServerLogFileName)),
                UserSkinLogEntry(form.country, form.type, form.name), QDate::currentDate(), log, EntryRepeat::Once);
        }
        // Once these are gone, another Accept of the same file stops at the isFile check until
        // Choose has fetched it again.
        for (const QString &name : {pictureName(form.file, 1), pictureName(form.file, 2), pictureName(form.file, 3),
                 form.file + QStringLiteral(".txt"), form.file})
            QFile::remove(local(name));
        if (form.deleteCopy)
            removeFromWaitingArea(ftp, form.file);
        ftp.disconnect();
        return core::ServerWorker::Report([this, form] {
            m_context.prompter.message(QStringLiteral("Upload ok..."));
            emit accepted(form.file);
            if (form.deleteCopy)
                emit proposalRemoved(form.file);
        });
    });
    return true;
}

} // namespace admin
