#include "admin/clean_up_lists.h"

#include "core/app_context.h"
#include "core/server_settings.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFile>

namespace admin {

bool IsPlainVersionName(const QString &name)
{
    return support::isPlainFileName(name) && name.trimmed() == name;
}

CleanUpLists::CleanUpLists(core::AppContext &context, QObject *parent)
    : ConsoleAction(context, parent)
{ }

CleanUpLists::~CleanUpLists()
{
    waitUntilIdle();
}

QString CleanUpLists::workingCopy(const QString &name) const
{
    return AdminFile(m_context, name);
}

QStringList CleanUpLists::fetch(net::FtpConnection &ftp, const QString &name, const QString &local)
{
    const qint64 size = ftp.size(name);
    if (size <= 0)
        return {};
    ftp.get(name, local, net::Download::text(size));
    return support::TextFile::read(local).lines;
}

void CleanUpLists::Load()
{
    const QString files = workingCopy(DeleteListName);
    const QString versions = workingCopy(VersionDeleteListName);
    start(QStringLiteral("LoadCleanUpLists"), [this, files, versions](net::FtpConnection &ftp) {
        openServer();
        const QStringList fileLines = fetch(ftp, DeleteListName, files);
        if (fileLines.isEmpty())
            message(QStringLiteral("No DeleteFile on Server found"));
        const QStringList versionLines = fetch(ftp, VersionDeleteListName, versions);
        if (versionLines.isEmpty())
            message(QStringLiteral("No Delete Version List on Server found"));
        return Report([this, fileLines, versionLines] {
            m_loadedFiles = fileLines;
            emit loaded(fileLines, versionLines);
        });
    });
}

void CleanUpLists::SaveFileList(const QStringList &typed)
{
    QStringList lines = typed;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const std::optional<QStringList> loaded = m_loadedFiles;
    const QString local = workingCopy(DeleteListName);
    start(QStringLiteral("SaveDeleteList"), [this, lines, loaded, local](net::FtpConnection &ftp) {
        openServer();
        net::ServerLock lock(ftp, writeLog());
        // The server's list as it is now, beside the working copy.
        const QString serverCopy = workingCopy(QStringLiteral("DeleteList.server.txt"));
        const QStringList current = fetch(ftp, DeleteListName, serverCopy);
        QFile::remove(serverCopy);
        if (loaded && current != *loaded && current != lines
            && !ask(QStringLiteral("DeleteList.txt was changed on the server since it was loaded here. "
                                   "Replace it with this list?")))
            return Report();
        if (lines.isEmpty()) {
            try {
                net::removeFile(ftp, DeleteListName);
            } catch (const support::Error &) {
                // No list there: the deletion is off already.
            }
            message(QStringLiteral("OK (DELETED LIST ON SERVER because 0 Lines"));
        } else {
            support::TextFile::write(local, lines, support::TextEncoding::Ansi);
            net::putAtomically(ftp, local, DeleteListName, writeLog());
            message(QStringLiteral("OK"));
        }
        return Report([this, lines] {
            m_loadedFiles = lines;
            emit fileListSaved(lines);
        });
    });
}

void CleanUpLists::AddVersion(const QString &version)
{
    if (!IsPlainVersionName(version)) {
        m_context.prompter.message(
            QStringLiteral("Enter the game version folder name to delete (a plain folder name, such as 1.5.0.0)."));
        return;
    }
    const QString current = m_context.ServerSettings.size() > core::GameVersionLine
        ? m_context.ServerSettings.at(core::GameVersionLine).trimmed()
        : m_context.GameVersionDir;
    if (version.compare(current, Qt::CaseInsensitive) == 0
        && m_context.prompter.askWithButtons(QStringLiteral("%1 is the current game version: every player's mods "
                                                            "in it would be deleted at each start. Add it anyway?")
                                                 .arg(version),
               support::Prompter::Kind::Warning, support::Prompter::YesButton | support::Prompter::NoButton, QString(),
               {})
            != support::Prompter::Yes)
        return;
    const QString local = workingCopy(VersionDeleteListName);
    start(QStringLiteral("AddDeleteVersion"), [this, version, local](net::FtpConnection &ftp) {
        openServer();
        net::ServerLock lock(ftp, writeLog());
        const QStringList lines = net::updateServerFile(
            ftp, VersionDeleteListName, local,
            [version](QStringList &versions) {
                if (!versions.contains(version))
                    versions.append(version);
            },
            writeLog());
        message(QStringLiteral("OK"));
        return Report([this, lines] { emit versionsChanged(lines); });
    });
}

void CleanUpLists::RemoveVersion(const QString &version)
{
    if (version.isEmpty())
        return;
    const QString local = workingCopy(VersionDeleteListName);
    start(QStringLiteral("RemoveDeleteVersion"), [this, version, local](net::FtpConnection &ftp) {
        openServer();
        net::ServerLock lock(ftp, writeLog());
        QStringList remaining = fetch(ftp, VersionDeleteListName, local);
        remaining.removeAll(version);
        if (remaining.isEmpty()) {
            try {
                net::removeFile(ftp, VersionDeleteListName);
            } catch (const support::Error &) {
                // Gone already.
            }
            message(QStringLiteral("OK (DELETED VERSION LIST ON SERVER because 0 items"));
        } else {
            remaining = net::updateServerFile(
                ftp, VersionDeleteListName, local, [version](QStringList &versions) { versions.removeAll(version); },
                writeLog());
            message(QStringLiteral("OK"));
        }
        return Report([this, remaining] { emit versionsChanged(remaining); });
    });
}

} // namespace admin
