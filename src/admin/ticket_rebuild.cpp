/*
 * Rebuilds a ticket's configuration on this machine in two stages. Rebuild starts a server action
 * that downloads the ticket's zip, unpacks it into a staging folder, reads the mod list and
 * fetches archives that mods with choices lack. The Report it returns carries these findings to
 * applyOnUiThread, which empties the local folders and queues, refills them from staging and
 * queues the mods. Staging is the only link between the stages, so the first stage leaves it in
 * place on success and the second removes it at its end.
 */
#include "admin/ticket_rebuild.h"

#include "admin/user_support.h"
#include "core/app_context.h"
#include "library/catalogue.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "net/ftp_connection.h"
#include "support/archive.h"
#include "support/confined_removal.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

namespace {

const QString ModList = QStringLiteral("MyConfig/fakeadminlist.fal");

// Called with two roots: staging, to see whether the ticket brings choices for a mod, and later
// the data folder, for the merged copy that is applied.
QString choiceFile(const QString &folder, const QString &modNumber)
{
    return support::resolveCaseInsensitive(folder, QStringLiteral("MyConfig/") + modNumber + QStringLiteral(".opt3"));
}

} // namespace

QStringList TicketModNumbers(const QStringList &lines)
{
    QStringList numbers;
    for (const QString &line : lines) {
        const QString n = line.trimmed();
        // A number listed twice is kept once, at its first place, so a mod is not prepared twice.
        if (library::isModNumber(n) && !numbers.contains(n))
            numbers.append(n);
    }
    return numbers;
}

TicketRebuild::TicketRebuild(core::AppContext &context, library::LibraryState &state,
    std::function<bool(const QString &choiceFile)> applyChoices, QObject *parent)
    : ConsoleAction(context, parent)
    , m_state(state)
    , m_applyChoices(std::move(applyChoices))
{ }

TicketRebuild::~TicketRebuild()
{
    // Waits here and not in the base destructor: the running action uses this object, and m_state
    // and m_applyChoices would already be gone by then.
    waitUntilIdle();
}

void TicketRebuild::Rebuild(const QString &ticket)
{
    if (ticket.isEmpty())
        return;
    if (m_context.GameDir.isEmpty() || m_context.GameVersionDir.isEmpty()) {
        m_context.prompter.message(QStringLiteral("No game folder or game version known: nothing rebuilt."));
        return;
    }
    const QString uploads = UserUploadsFolder(m_context);
    const QString zip = uploads + QLatin1Char('/') + ticket + QStringLiteral(".zip");
    // Both names sit side by side in the uploads folder: ticket "T" gives T.zip and the folder
    // T.rebuild.
    const QString staging = uploads + QLatin1Char('/') + ticket + QStringLiteral(".rebuild");
    const bool started = start(QStringLiteral("RebuildTicket"), [this, ticket, zip, staging](net::FtpConnection &ftp) {
        try {
            openServer();
            // Files left by an interrupted run would otherwise mix with this ticket's.
            QDir(staging).removeRecursively();
            const QString name = ticket + QStringLiteral(".zip");
            ftp.get(name, zip, net::Download::file(ftp.size(name)));
            try {
                support::extractArchive(zip, staging);
            } catch (const support::Error &e) {
                QDir(staging).removeRecursively();
                // Thrown again with a clearer text, so that the outer catch does the logging and
                // reporting for this case too.
                throw support::Error(QStringLiteral("The ticket's archive cannot be used: ") + e.text());
            }
            Fetched fetched {staging, {}, {}};
            const QString list = support::resolveCaseInsensitive(staging, ModList);
            // Without a list the run still goes on: mods stays empty, the folders are refilled and
            // nothing is queued.
            if (QFileInfo(list).isFile()) {
                const QStringList lines = support::TextFile::read(list).lines;
                fetched.mods = TicketModNumbers(lines);
                // A repeated valid number is not logged, because its trimmed text is already in
                // mods; blank lines are passed over too.
                for (const QString &line : lines)
                    if (!line.trimmed().isEmpty() && !fetched.mods.contains(line.trimmed()))
                        logLine(QStringLiteral("ERROR: Not a mod number in fakeadminlist.fal, skipped: ") + line);
            }
            // The library copies the choices go into: archives fetched where missing.
            for (const QString &n : std::as_const(fetched.mods)) {
                // Mods without choices need no archive at this point; the second stage queues them
                // by whether one exists.
                if (!QFileInfo(choiceFile(staging, n)).isFile())
                    continue;
                fetched.withChoices.append(n);
                const QString archive = support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("ZIP"))
                    + QLatin1Char('/') + n + QStringLiteral(".zip");
                if (!QFileInfo(archive).isFile()) {
                    const QString remote = n + QStringLiteral(".zip");
                    ftp.get(remote, archive, net::Download::file(ftp.size(remote)));
                }
            }
            // The closure holds its own copy of fetched, since the local one ends with this
            // function.
            return Report([this, fetched] { applyOnUiThread(fetched); });
        } catch (const support::Error &e) {
            QDir(staging).removeRecursively();
            logLine(QStringLiteral("ERROR: Rebuilding the ticket's config: ") + e.text());
            message(e.text());
            return Report([this] { emit finished(false); });
        }
    });
    // When the action did not start, neither Report above will run, so the end is signalled here.
    if (!started)
        emit finished(false);
}

void TicketRebuild::applyOnUiThread(const Fetched &fetched)
{
    core::AppContext &c = m_context;
    bool rebuilt = false;
    // The queues are the rebuilt player's from here on.
    m_state.ReadyList.clear();
    m_state.FetchList.clear();
    m_state.DownloadSize = 0;
    // An error partway ends the run with finished(false); what was already emptied is not put
    // back.
    try {
        support::removeConfined({c.GameDir, QStringLiteral("mods")});
        support::removeConfined({c.GameDir, QStringLiteral("res_mods")});
        for (const QString &folder : TicketStateFolders)
            support::removeConfined({c.DataDir, folder});
        support::makePathCaseInsensitive(c.GameDir, QStringLiteral("res_mods/") + c.GameVersionDir);
        support::makePathCaseInsensitive(c.GameDir, QStringLiteral("mods/") + c.GameVersionDir);
        for (const QString &folder : TicketStateFolders) {
            // The target is made even when the ticket lacks the folder, which then ends up empty
            // instead of keeping earlier contents.
            const QString target = support::makePathCaseInsensitive(c.DataDir, folder);
            const QString source = support::resolveCaseInsensitive(fetched.staging, folder);
            if (QFileInfo(source).isDir())
                support::mergeCopy(source, target);
        }
        for (const QString &n : fetched.mods) {
            const QString archive
                = support::resolveCaseInsensitive(c.DataDir, QStringLiteral("ZIP/") + n + QStringLiteral(".zip"));
            if (fetched.withChoices.contains(n)) {
                // The old copy goes first, so that no file of an earlier extraction survives
                // beside the new ones.
                support::removeConfined({c.DataDir, QStringLiteral("Files/") + n});
                library::ExtractModArchive(archive, c.DataDir, n);
                // Must be set before m_applyChoices runs, which works on CurrentMod and gets only
                // the file's path.
                m_state.CurrentMod = n;
                if (m_applyChoices)
                    m_applyChoices(choiceFile(c.DataDir, n));
            }
            // With an archive for mod A but none for mod B, A goes to ReadyList and B to
            // FetchList.
            QList<QString> &queue = QFileInfo(archive).isFile() ? m_state.ReadyList : m_state.FetchList;
            if (!queue.contains(n))
                queue.append(n);
        }
        // Reached only when nothing above threw, so a failure reports false.
        rebuilt = true;
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: Rebuilding the ticket's config: ") + e.text());
        c.prompter.message(e.text(), support::Prompter::Kind::Error);
    }
    QDir(fetched.staging).removeRecursively();
    emit finished(rebuilt);
}

} // namespace admin
