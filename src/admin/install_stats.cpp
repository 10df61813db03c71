/*
 * Fetches the installation statistics from the server, turns them into a sorted count per mod
 * number and saves or deletes them. Load and DeleteOnServer hand their work to start and run on
 * the console's connection, and Load delivers its lines through the loaded signal.
 * InstallStatResults and SaveResults are plain local steps that need no server.
 */
#include "admin/install_stats.h"

#include "core/app_context.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QHash>

#include <algorithm>

namespace admin {

namespace {

const QString StatFile = QStringLiteral("Statcomplete.txt");

} // namespace

QStringList InstallStatResults(const QStringList &lines)
{
    QHash<QString, qsizetype> counts;
    QStringList order; // the values as first seen
    for (const QString &line : lines) {
        auto it = counts.find(line);
        if (it == counts.end()) {
            counts.insert(line, 1);
            order.append(line);
        } else {
            ++*it;
        }
    }
    qsizetype highest = 0;
    for (const qsizetype c : std::as_const(counts))
        highest = std::max(highest, c);
    // The padding makes a text sort agree with the numbers. With a highest count of 1250 the width
    // is 4, so 999 is written 0999 and sorts before 1000; unpadded it would come after it.
    const int width = std::max(3, int(QString::number(highest).size()));
    QStringList results;
    results.reserve(order.size());
    // The value is filled in by the second arg call, after the count, so a "%1" inside a value is
    // not mistaken for a placeholder.
    for (const QString &value : std::as_const(order))
        results.append(
            QStringLiteral("%1 x Installed ModNr:%2").arg(counts.value(value), width, 10, QLatin1Char('0')).arg(value));
    // Ascending, so the most installed mods are at the end of the list.
    results.sort();
    return results;
}

InstallStats::InstallStats(core::AppContext &context, QObject *parent)
    : ConsoleAction(context, parent)
{ }

InstallStats::~InstallStats()
{
    // Has to happen here and not only in a base class: the running action uses this object and
    // emits its signal, so the InstallStats part must still exist.
    waitUntilIdle();
}

void InstallStats::Load()
{
    const QString local = AdminFile(m_context, QStringLiteral("statdl.txt"));
    start(QStringLiteral("LoadStat"), [this, local](net::FtpConnection &ftp) {
        openServer();
        QStringList lines;
        // An empty file on the server is treated like a missing one. The local copy from an
        // earlier load then stays on disk but is not read.
        if (const qint64 size = ftp.size(StatFile); size > 0) {
            ftp.get(StatFile, local, net::Download::text(size));
            lines = support::TextFile::read(local).lines;
        } else {
            message(QStringLiteral("No Stat File on Server found (Statcomplete.txt)"));
        }
        // Sent in both cases, so a listener showing older lines gets an empty list and can clear
        // them.
        return Report([this, lines] { emit loaded(lines); });
    });
}

void InstallStats::DeleteOnServer()
{
    start(QStringLiteral("DeleteStat"), [this](net::FtpConnection &ftp) {
        openServer();
        // Covers only the look-up and the removal; an error from openServer leaves the action
        // before the closing message.
        try {
            if (ftp.size(StatFile) > 0)
                ftp.remove(StatFile); // the players' own, which the signed index does not list
        } catch (const support::Error &e) {
            logLine(QStringLiteral("ERROR: ") + StatFile + QStringLiteral(": ") + e.text());
        }
        message(QStringLiteral("Deleted"));
        return Report();
    });
}

bool InstallStats::SaveResults(const QStringList &results, const QString &file)
{
    // No file name means nothing to do, and no message is shown for it.
    if (file.isEmpty())
        return false;
    try {
        support::TextFile::write(file, results, support::TextEncoding::Ansi);
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    return true;
}

} // namespace admin
