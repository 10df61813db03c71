#include "skins/user_skin_upload.h"

#include "core/app_context.h"
#include "library/skin_path.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <future>

namespace skins {

namespace {

const QString WotmodSuffix = QStringLiteral(".wotmod");

struct Transfer
{
    QString local;
    QString remote; // absolute
};

// Sends files in their order on a connection of its own with account, opened only where the
// server has room for one more. Stops at the first that fails; returns how many were sent.
qsizetype sendOnSecondConnection(net::FtpSettings account, const QList<Transfer> &files, const net::WriteLog &log)
{
    account.extraConnection = true;
    qsizetype sent = 0;
    try {
        net::FtpConnection second(account);
        second.connect();
        for (const Transfer &file : files) {
            net::putAtomically(second, file.local, file.remote, log);
            ++sent;
        }
        second.disconnect();
    } catch (const support::Error &) {
        // No room on the server, or a transfer failed: the caller's connection sends the rest.
    }
    return sent;
}

void sortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

bool ProposalPictureAcceptable(const QString &file)
{
    const QFileInfo info(file);
    return info.isFile() && info.size() <= MaxProposalPictureBytes;
}

bool isProposalFileName(const QString &name)
{
    return library::isSkinNamePart(name) && name.size() > WotmodSuffix.size()
        && name.endsWith(WotmodSuffix, Qt::CaseInsensitive);
}

QString CheckProposal(const ProposalForm &form)
{
    if (form.country.isEmpty())
        return QStringLiteral("No Country selected !");
    if (form.country == QLatin1String("Collection"))
        return QStringLiteral("Collection is not possible at the moment !");
    if (form.type.trimmed().isEmpty())
        return QStringLiteral("No Tank TYP selected !");
    if (form.tank.trimmed().isEmpty())
        return QStringLiteral("No Tank NAME selected !");
    if (form.file.trimmed().isEmpty())
        return QStringLiteral("No .wotmod FILE !");
    if (!QFileInfo(form.file).isFile())
        return QStringLiteral(".wotmod File NOT FOUND !");
    if (form.name.trimmed().isEmpty())
        return QStringLiteral("No Skin Name/Description !");
    for (const QString &part : {form.country, form.type.trimmed(), form.tank.trimmed()}) {
        if (!library::isSkinNamePart(part))
            return QStringLiteral("\"") + part + QStringLiteral("\" cannot be a folder name !");
    }
    if (!isProposalFileName(QFileInfo(form.file).fileName()))
        return QStringLiteral("The file must be a .wotmod file with a plain file name !");
    return {};
}

QString FreeProposalName(const QString &fileName, const QStringList &taken)
{
    const auto isTaken = [&taken](const QString &name) { return taken.contains(name, Qt::CaseInsensitive); };
    if (!isTaken(fileName))
        return fileName;
    const QString stem = fileName.left(fileName.size() - WotmodSuffix.size());
    const QString suffix = fileName.right(WotmodSuffix.size());
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral("_%1").arg(n) + suffix;
        if (!isTaken(candidate))
            return candidate;
    }
}

QStringList ProposalDescription(const ProposalForm &form, const QString &storedName)
{
    // The description is read line by line.
    const auto oneLine = [](QString text) {
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    };
    return {form.country, oneLine(form.type.trimmed()), oneLine(form.tank.trimmed()), storedName, oneLine(form.name),
        oneLine(form.author) + QStringLiteral(" (Uploader: ") + oneLine(form.uploader) + QLatin1Char(')'),
        oneLine(form.authorUrl)};
}

UserSkinUpload::UserSkinUpload(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_worker(context, net::ConnectionId::UserSkinUpload)
{
    connect(&m_worker, &core::ServerWorker::busyChanged, this, &UserSkinUpload::busyChanged);
}

void UserSkinUpload::ChooseCountry(const QString &country)
{
    if (library::isSkinNamePart(country))
        listFolders(country, &UserSkinUpload::typesListed);
}

void UserSkinUpload::ChooseType(const QString &country, const QString &type)
{
    if (library::isSkinNamePart(country) && library::isSkinNamePart(type))
        listFolders(country + QLatin1Char('/') + type, &UserSkinUpload::tanksListed);
}

void UserSkinUpload::listFolders(const QString &relative, void (UserSkinUpload::*listed)(const QStringList &))
{
    m_worker.enqueue(QStringLiteral("Upload your Skin"), [this, relative, listed](net::FtpConnection &ftp) {
        m_worker.openAtServerRoot();
        QStringList names;
        for (const net::FtpEntry &entry : ftp.list(m_context.ServerRoot + QStringLiteral("/SKINS/") + relative)) {
            if (entry.isDirectory && library::isSkinNamePart(entry.name))
                names.append(entry.name);
        }
        sortNames(names);
        return core::ServerWorker::Report([this, names, listed] { emit(this->*listed)(names); });
    });
}

bool UserSkinUpload::Upload(const ProposalForm &form)
{
    if (m_sending)
        return false;
    if (const QString refusal = CheckProposal(form); !refusal.isEmpty()) {
        m_context.prompter.message(refusal);
        return false;
    }
    m_sending = true;
    m_worker.enqueue(
        QStringLiteral("uploaduserkins"),
        [this, form](net::FtpConnection &ftp) {
            const QString stored = send(ftp, form);
            return core::ServerWorker::Report([this, stored] {
                m_sending = false;
                m_context.prompter.message(QStringLiteral("OK, Thank you. we will check as soon possible."));
                emit uploadFinished(true, stored);
            });
        },
        [this](const QString &) {
            m_sending = false;
            emit uploadFinished(false, QString());
        });
    return true;
}

QString UserSkinUpload::send(net::FtpConnection &ftp, const ProposalForm &form)
{
    const net::WriteLog log = [this](const QString &line) { m_context.log.LogLine(line); };
    m_worker.openAtServerRoot();
    const QString waiting = m_context.ServerRoot + QLatin1Char('/') + WaitingFolder;

    // Names in use: the waiting files. A list line whose files went missing names no proposal
    // any more; a new one may take its name, and the line then names the new files.
    QStringList taken;
    try {
        for (const net::FtpEntry &entry : ftp.list(waiting))
            taken.append(entry.name);
    } catch (const support::Error &) {
        if (!ftp.isConnected())
            throw;
        ftp.makeDirectory(waiting); // the first proposal on this server
    }
    const QString stored = FreeProposalName(QFileInfo(form.file).fileName(), taken);
    const auto remote = [&waiting](const QString &name) { return waiting + QLatin1Char('/') + name; };

    const QString description = m_context.DataDir + QStringLiteral("TempUserUploadSkin.txt");
    const auto removeDescription = qScopeGuard([&description] { QFile::remove(description); });
    support::TextFile::write(description, ProposalDescription(form, stored), support::TextEncoding::Ansi);
    QList<Transfer> beside;
    for (int i = 0; i < 3; ++i) {
        if (!form.pictures[i].isEmpty())
            beside.append({form.pictures[i], remote(stored + QStringLiteral("-%1.jpg").arg(i + 1))});
    }
    beside.append({description, remote(stored + QStringLiteral(".txt"))});

    // The pictures and the description go beside the .wotmod, on a second connection, so that
    // their round trips overlap its transfer; what that one did not send, this one sends after.
    // After a failure the files already sent are deleted again: no unlisted proposal keeps a name.
    std::future<qsizetype> besideSent
        = std::async(std::launch::async, sendOnSecondConnection, ftp.settings(), beside, log);
    QStringList sent;
    try {
        sent.append(remote(stored));
        net::putAtomically(ftp, form.file, remote(stored), log);
        const qsizetype helped = besideSent.get();
        for (qsizetype i = 0; i < beside.size(); ++i) {
            sent.append(beside[i].remote);
            if (i >= helped)
                net::putAtomically(ftp, beside[i].local, beside[i].remote, log);
        }
    } catch (const support::Error &) {
        if (besideSent.valid()) {
            const qsizetype helped = besideSent.get();
            for (qsizetype i = 0; i < helped; ++i)
                sent.append(beside[i].remote);
        }
        for (const QString &name : std::as_const(sent)) {
            try {
                if (ftp.isConnected())
                    ftp.remove(name);
            } catch (const support::Error &) {
                // not there, or the connection went meanwhile
            }
        }
        throw;
    }

    // Last: the list line, on a fresh copy under the operators' lock, so that a review that
    // removes a proposal at the same moment loses nothing.
    net::ServerLock lock(ftp, m_context.ServerRoot, log);
    const QString listCopy = m_context.DataDir + ListName;
    const auto removeListCopy = qScopeGuard([&listCopy] { QFile::remove(listCopy); });
    net::updateServerFile(
        ftp, remote(ListName), listCopy,
        [stored](QStringList &lines) {
            if (!lines.contains(stored))
                lines.append(stored);
        },
        log);
    return stored;
}

} // namespace skins
