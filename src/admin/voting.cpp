/*
 * Collects the players' vote files from the server, counts them and deletes them there.
 * LoadFromServer copies them into directFolder, CountFolder adds the files below a folder to
 * m_tally, and DeleteServerVotes uses the local copies as its list of what to delete, so a load
 * should come before it. Both server actions run on a worker thread over one connection, and
 * m_busy keeps them from overlapping. Their log lines and closing signals are handed back to the
 * UI thread.
 */
#include "admin/voting.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "net/ftp_connection.h"
#include "support/confined_removal.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace admin {

namespace {

const QString VotedFor = QStringLiteral("VOTED for: ");
const QString OptionalText = QStringLiteral("Optional: Text (Wishes, Ideas, Bugs)");
const QString VoteSuffix = QStringLiteral(".fed");

// The option a line names, 0 for none.
int voteOption(const QString &line)
{
    // Exactly one character from 1 to 9 counts: "3" gives 3, while "0", "12" and "3 " give 0. So 0
    // can stand for no option, and any other result less one is a valid index into counts.
    if (line.size() != 1 || line.at(0) < QLatin1Char('1') || line.at(0) > QLatin1Char('9'))
        return 0;
    return line.at(0).digitValue();
}

bool isVoteFile(const QString &name)
{
    return name.endsWith(VoteSuffix, Qt::CaseInsensitive);
}

} // namespace

void CountVoteFile(const QStringList &lines, VoteTally &tally)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line == VotedFor) {
            // The three lines are only looked at here; i does not skip them. The outer loop meets
            // them again and drops those that name an option, while an empty one goes to the
            // texts. So "VOTED for: ", "3", "7", "", "Hello" adds one to counts[2] and counts[6]
            // and appends "" and "Hello" to texts.
            for (int k = i + 1; k <= i + 3 && k < lines.size(); ++k)
                if (const int option = voteOption(lines.at(k)))
                    ++tally.counts[option - 1];
        } else if (line != OptionalText && !voteOption(line)) {
            tally.texts << line;
        }
    }
    tally.texts << QString() << QString();
}

Voting::Voting(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{ }

QString Voting::directFolder() const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/VotingDirect"));
}

QStringList Voting::localVoteFiles(const QString &folder, bool below) const
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString file = it.next();
        if (isVoteFile(file))
            files << file;
    }
    // Sorted so that the order of the free texts does not depend on the order in which the
    // iterator finds the files.
    files.sort();
    return files;
}

int Voting::CountFolder(const QString &folder)
{
    int counted = 0;
    for (const QString &file : localVoteFiles(folder, true)) {
        try {
            // A read that throws does so before the tally is touched, so the file adds neither
            // votes nor text and is not counted.
            CountVoteFile(support::TextFile::read(file).lines, m_tally);
            ++counted;
        } catch (const support::Error &e) {
            m_context.log.LogLine(QStringLiteral("ERROR: Vote file not read: ") + e.text());
        }
    }
    return counted;
}

bool Voting::LoadFromServer()
{
    if (m_busy)
        return false;
    core::AppContext &c = m_context;
    QString folder;
    try {
        // Old copies have to go first: DeleteServerVotes deletes on the server whatever has a copy
        // here, and leftovers would name votes that this load did not fetch.
        support::removeConfined(
            {support::makePathCaseInsensitive(c.DataDir, QStringLiteral("Admin")), QStringLiteral("VotingDirect")});
        folder = directFolder();
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: Votes: ") + e.text());
        c.log.requestShow();
        return false;
    }
    // Set before the worker starts and cleared only in its closing UI step, so no second action
    // can start on the same connection meanwhile.
    m_busy = true;
    core::CopyAccountForWorker(c, net::ConnectionId::Voting);
    support::startWorker(QStringLiteral("votingladen"), [this, &c, folder] {
        net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Voting);
        QStringList problems;
        bool ok = true;
        try {
            core::OpenAtServerRoot(c, net::ConnectionId::Voting);
            for (const net::FtpEntry &entry : ftp.list()) {
                if (entry.isDirectory || !isVoteFile(entry.name))
                    continue;
                if (!support::isPlainFileName(entry.name)) {
                    problems << QStringLiteral("ERROR: Vote file name not usable, skipped: ") + entry.name;
                    continue;
                }
                try {
                    // An error with one file is noted and the loop goes on with ok still true; ok
                    // turns false only in the outer handler, for instance when the listing fails.
                    ftp.get(entry.name, folder + QLatin1Char('/') + entry.name, net::Download::text(entry.size));
                } catch (const support::Error &e) {
                    problems << QStringLiteral("ERROR: Vote file not loaded: ") + e.text();
                }
            }
        } catch (const support::Error &e) {
            problems << QStringLiteral("ERROR: Votes: ") + e.text();
            ok = false;
        }
        ftp.disconnect();
        support::runOnUiThread([this, &c, problems, ok] {
            for (const QString &line : problems)
                c.log.LogLine(line);
            m_busy = false;
            emit serverLoaded(ok);
        });
    });
    return true;
}

bool Voting::DeleteServerVotes()
{
    if (m_busy)
        return false;
    core::AppContext &c = m_context;
    QStringList names;
    // Only the copies the server load made, which lie directly in the folder.
    for (const QString &file : localVoteFiles(directFolder(), false))
        names << QFileInfo(file).fileName();
    m_busy = true;
    core::CopyAccountForWorker(c, net::ConnectionId::Voting);
    support::startWorker(QStringLiteral("votingloeschen"), [this, &c, names] {
        net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Voting);
        QStringList problems;
        int deleted = 0;
        try {
            core::OpenAtServerRoot(c, net::ConnectionId::Voting);
            // The names are relative to ServerRoot, the folder that LoadFromServer listed. A vote
            // that arrived after the load has no local copy, so it is not in names and stays on
            // the server.
            for (const QString &name : names) {
                try {
                    ftp.remove(name);
                    ++deleted;
                } catch (const support::Error &e) {
                    problems << QStringLiteral("ERROR: Vote file not deleted: ") + e.text();
                }
            }
        } catch (const support::Error &e) {
            problems << QStringLiteral("ERROR: Votes: ") + e.text();
        }
        ftp.disconnect();
        support::runOnUiThread([this, &c, problems, deleted] {
            for (const QString &line : problems)
                c.log.LogLine(line);
            m_busy = false;
            emit serverVotesDeleted(deleted);
        });
    });
    return true;
}

} // namespace admin
