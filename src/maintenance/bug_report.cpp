/*
 * Sends the player's bug report to the server in three stages. Send checks the form and makes the
 * main connection on the UI thread, then gathers the facts there and hands everything to a worker.
 * The worker, sendthread, picks a free ticket name and uploads the text report, then the archive,
 * and adds the name to the server's list last. Its result returns to the UI thread, where finish
 * shows the message and emits finished. m_sending stays true from Send to finish, so one report is
 * under way at a time.
 */
#include "maintenance/bug_report.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "maintenance/deletions.h"
#include "net/ping_display.h"
#include "net/server_folder_sizes.h"
#include "net/server_write.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace maintenance {

namespace {

// Serves as a switch as well as a list: sendthread reports the function as disabled when the
// server does not hold this file.
const QString TicketList = QStringLiteral("pythoncat.txt");
const QString ReportFile = QStringLiteral("python.log");
const QString ReportFallbackFile = QStringLiteral("python2.log");
const QString History = QStringLiteral("vnloghistory.log");
const QString WorkFolder = QStringLiteral("tmp");
const QString WorkArchive = QStringLiteral("tmp.zip");

// Every file below folder, as (file, entry name below the archive folder name).
void addFolder(QList<std::pair<QString, QString>> &entries, const QString &folder, const QString &entryFolder)
{
    // Entry names are relative to folder, so tmp/UserFiles/a/b.txt becomes UserFiles/a/b.txt. Only
    // files are listed; an empty folder leaves no entry in the archive.
    const QDir root(folder);
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        entries.append({file, entryFolder + QLatin1Char('/') + root.relativeFilePath(file)});
    }
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy never overwrites: an existing target counts as a failure and throws here, so the
    // caller has to check for one first.
    if (!QFile::copy(from, to))
        throw support::Error(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
}

} // namespace

const QStringList &BugReportCategories()
{
    // The position is the value BugReportForm::category holds, so the order must match what the
    // window offers. The separators and the empty last entry count too: valid indexes run from 0
    // to 16.
    static const QStringList categories = {
        QStringLiteral("WoT doesnt start"),
        QStringLiteral("Problem by Battle Loading"),
        QStringLiteral("Problem During Battle"),
        QStringLiteral("Problem at Battle end (Back to Hangar)"),
        QStringLiteral("Problem in Hangar"),
        QStringLiteral("Problem with Varnok.exe"),
        QStringLiteral("Problem with Options of Mods"),
        QStringLiteral("Problems with Skins (Skin Manager)"),
        QStringLiteral("----------------------------------------------------"),
        QStringLiteral("Add this MOD  (Please add Download Link)"),
        QStringLiteral("Update this MOD (Please add Download Link)"),
        QStringLiteral("Add this SKIN (Please add Download Link)"),
        QStringLiteral("Update this SKIN (Please add Download Link)"),
        QStringLiteral("----------------------------------------------------"),
        QStringLiteral("Other"),
        QStringLiteral("I dont know"),
        QString(),
    };
    return categories;
}

QString ticketNameRefusal(const QString &name)
{
    // An empty name would pass the count comparison as 0 == 0, hence the extra test; Send turns
    // blank names away before this. ".." is refused, "a.b" is not.
    const bool dotsOnly = !name.isEmpty() && name.count(QLatin1Char('.')) == name.size();
    // Control characters include line breaks, which would split one ticket into several lines of
    // the server's list.
    const bool unsafe = std::any_of(name.begin(), name.end(),
        [](QChar c) { return c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control; });
    return dotsOnly || unsafe ? QStringLiteral("The name may not contain / \\ : or control characters.") : QString();
}

QString FreeTicketName(const QString &name, const std::function<bool(const QString &ticket)> &taken)
{
    // The name box keeps the suffix of the last report, so numbering goes on from there.
    static const QRegularExpression lastSuffix(QStringLiteral("  Ticket(\\d+)$"));
    // The name itself is tried first, whatever its suffix. "Crash  Ticket4" is returned unchanged
    // when free; when taken, n starts at 5 and the next candidate is "Crash  Ticket4  Ticket5".
    const QRegularExpressionMatch match = lastSuffix.match(name);
    QString ticket = name;
    for (int n = match.hasMatch() ? match.captured(1).toInt() + 1 : 2, tries = 1; taken(ticket); ++n, ++tries) {
        // Checked after taken has answered, so exactly MaxTicketTries names are asked about, the
        // plain one included, before giving up.
        if (tries == MaxTicketTries)
            throw support::Error(
                QStringLiteral("No free ticket name for %1 after %2 tries").arg(name).arg(MaxTicketTries));
        // Suffixes pile up on the previous candidate: "Crash", then "Crash  Ticket2", then "Crash
        // Ticket2  Ticket3".
        ticket += QStringLiteral("  Ticket%1").arg(n);
    }
    return ticket;
}

bool AddAttachment(support::Prompter &prompter, QStringList &attachments)
{
    // Refused before the dialog opens, so the player does not pick a file in vain.
    if (attachments.size() >= MaxAttachments) {
        prompter.message(QStringLiteral("At most %1 files can be attached.").arg(MaxAttachments));
        return false;
    }
    const QString file = prompter.openFile(QString(), QString());
    // An empty path means that no file was chosen; the list stays as it was.
    if (file.isEmpty())
        return false;
    attachments.append(file);
    return true;
}

BugReport::BugReport(core::AppContext &context, BugReportView &view, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_view(view)
{
    context.activities.add(this, [this] { return sending(); });
}

void BugReport::Send(const BugReportForm &form)
{
    if (m_sending)
        return;
    support::Prompter &prompter = m_context.prompter;
    // Trimming serves this test only; the name goes on as typed, spaces included.
    if (form.name.trimmed().isEmpty()) {
        prompter.message(QStringLiteral("Please enter a Name..."));
        return;
    }
    if (const QString refusal = ticketNameRefusal(form.name); !refusal.isEmpty()) {
        prompter.message(refusal, support::Prompter::Kind::Warning);
        return;
    }
    // Also catches -1, the value of a form where no category was chosen.
    if (form.category < 0 || form.category >= BugReportCategories().size()) {
        prompter.message(QStringLiteral("Please select a Problem Category"));
        m_view.dropDownCategories();
        return;
    }
    // Set before ConnectMain, which may show its fallback on this thread: a second Send in the
    // meantime then returns at the top. From here on every way out must reach finish, or sending
    // stays blocked.
    m_sending = true;
    m_view.setSending(true);
    // The fallback decides which server answers; the report then goes over a connection of its
    // own with that account, so the windows and an install keep the main one.
    if (!core::ConnectMain(m_context, net::FallbackVariant::FV)) {
        finish({Outcome::Disabled, {}, {}});
        return;
    }
    m_context.connections.copyAccountFrom(net::ConnectionId::Main, net::ConnectionId::BugReport);
    // The captures are evaluated here, so gatherFacts still runs on the UI thread. The worker gets
    // copies because form is only a reference and may be gone by the time it runs.
    support::startWorker(QStringLiteral("SendBugReport"),
        [this, name = form.name, facts = gatherFacts(form), attachments = form.attachments] {
            const Result result = sendthread(name, facts, attachments);
            // finish touches the view and shows messages, so it has to run on the UI thread.
            support::runOnUiThread([this, result] { finish(result); });
        });
}

net::FtpConnection &BugReport::connection()
{
    // The upload methods fetch the connection again here and pass bare file names; they rely on
    // sendthread having connected it and changed to ServerRoot.
    return m_context.connections.connection(net::ConnectionId::BugReport);
}

BugReportFacts BugReport::gatherFacts(const BugReportForm &form) const
{
    const core::AppContext &c = m_context;
    BugReportFacts facts;
    facts.gameDir = c.GameDir;
    facts.gamePathSetting = c.settings.values().gamePath;
    facts.gameVersionDir = c.GameVersionDir;
    facts.dataDir = c.DataDir;
    // The hook is optional; without it the caption stays empty.
    facts.versionCaption = m_hooks.versionCaption ? m_hooks.versionCaption() : QString();
    facts.time = QDateTime::currentDateTime(); // the player's local time
    facts.category = BugReportCategories().value(form.category);
    facts.description = form.description;
    facts.preferencesFile = support::resolveCaseInsensitive(
        c.platform.folders->gameAppData(), QStringLiteral("Wargaming.net/WorldOfTanks/preferences.xml"));
    const platform::KnownFolders *folders = c.platform.folders.get();
    // The function runs later on the worker and holds a plain pointer, so the platform's folders
    // must outlive the sending.
    facts.driveFolder = [folders](const QString &windowsFolder) { return folders->localPath(windowsFolder); };
    facts.secrets = configurationSecrets(c);
    return facts;
}

BugReport::Result BugReport::sendthread(const QString &name, BugReportFacts facts, const QStringList &attachments)
{
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = connection();
    Result result;
    try {
        ftp.connect();
        ftp.changeDirectory(c.ServerRoot);
        // One listing answers every question about the tickets already there.
        net::ServerFolderSizes server(ftp, net::ServerFolderSizes::Writers::Players);
        // A file of unknown size counts as present, an empty one as absent. An empty pythoncat.txt
        // therefore disables reporting, and an empty leftover does not block a ticket name.
        const auto present = [&server](const QString &file) {
            const qint64 size = server.size(file);
            return size > 0 || size == net::ServerFolderSizes::Unknown;
        };
        if (!present(TicketList)) {
            result.outcome = Outcome::Disabled;
        } else {
            ftp.get(TicketList, c.dataFile(TicketList), net::Download::playersText(server.size(TicketList)));
            // Either file takes the name, so a report that broke off after its .log is not
            // overwritten by the next one.
            result.ticket = FreeTicketName(name, [&present](const QString &ticket) {
                return present(ticket + QStringLiteral(".zip")) || present(ticket + QStringLiteral(".log"));
            });
            // Shown before the uploads: after a failure the box already holds this name, and the
            // next attempt starts from it.
            support::runOnUiThread([this, ticket = result.ticket] {
                m_view.setTicketName(ticket);
                if (m_hooks.refreshPing)
                    m_hooks.refreshPing();
            });
            // Measured here rather than in gatherFacts, so waiting for the answer does not hold up
            // the UI thread.
            facts.pingText
                = net::pingDisplay(platform::pingMilliseconds(c.builtin.effectivePingHost(), quint16(c.builtin.port)))
                      .text;
            // The order matters: the name joins the list only after both files have arrived, since
            // a throw in either upload skips the rest.
            uploadReport(result.ticket, ComposeBugReport(facts));
            uploadArchive(result.ticket, attachments);
            addToTicketList(result.ticket);
            result.outcome = Outcome::Sent;
        }
    } catch (const support::Error &error) {
        result.outcome = Outcome::Failed;
        result.failure = error.text();
    }
    // Reached after success, a disabled function and a caught support::Error alike.
    ftp.disconnect();
    return result;
}

// python.log in DataDir, uploaded as <ticket>.log; when that cannot be written or sent,
// python2.log is tried.
void BugReport::uploadReport(const QString &ticket, const QStringList &report)
{
    net::FtpConnection &ftp = connection();
    const QString remote = ticket + QStringLiteral(".log");
    const QString fallback = m_context.dataFile(ReportFallbackFile);
    try {
        support::TextFile::write(m_context.dataFile(ReportFile), report, support::TextEncoding::Utf16LE);
        ftp.put(m_context.dataFile(ReportFile), remote);
    } catch (const support::Error &) {
        // The second attempt uses the same remote name. If it fails too, its own error is the one
        // rethrown and shown, not the first.
        try {
            support::TextFile::write(fallback, report, support::TextEncoding::Utf16LE);
            ftp.put(fallback, remote);
        } catch (const support::Error &) {
            QFile::remove(fallback);
            throw;
        }
    }
    QFile::remove(fallback);
}

// tmp\MyConfig (the installed mods' numbers), tmp\NewXVMconfig, INF_ACTIVE and tmp\UserFiles (the
// attachments) as tmp.zip, uploaded as <ticket>.zip.
void BugReport::uploadArchive(const QString &ticket, const QStringList &attachments)
{
    const core::AppContext &c = m_context;
    const QString work = c.dataFile(WorkFolder);
    const Deletions deletions(c);
    QDir().mkpath(work);
    for (const QString &folder :
        {QStringLiteral("MyConfig"), QStringLiteral("NewXVMconfig"), QStringLiteral("UserFiles")}) {
        // Emptied first so that files of an earlier report do not travel with this one. A refused
        // target throws and ends the sending.
        Deletions::remove(deletions.data(WorkFolder + QLatin1Char('/') + folder));
        if (!QDir().mkpath(work + QLatin1Char('/') + folder))
            throw support::Error(QStringLiteral("Cannot create %1/%2").arg(work, folder));
    }

    for (const QString &file : attachments) {
        const QString copy = work + QStringLiteral("/UserFiles/") + QFileInfo(file).fileName();
        // The copies lie side by side in UserFiles. Of several attachments with the same file name
        // the first stays; without this test copyFile would throw on the second.
        if (!QFileInfo::exists(copy))
            copyFile(file, copy);
    }
    const QString xvmChoices = support::resolveCaseInsensitive(c.DataDir, QStringLiteral("NewXVMconfig"));
    if (QFileInfo(xvmChoices).isDir())
        support::mergeCopy(xvmChoices, work + QStringLiteral("/NewXVMconfig"));
    const QString installed = support::resolveCaseInsensitive(c.DataDir, QStringLiteral("INF_ACTIVE"));
    QStringList modNumbers;
    QDirIterator active(installed, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Only the name without its last extension is kept: "12.34.txt" gives "12.34".
    while (active.hasNext())
        modNumbers.append(active.nextFileInfo().completeBaseName());
    support::TextFile::write(
        work + QStringLiteral("/MyConfig/fakeadminlist.fal"), modNumbers, support::TextEncoding::Utf16LE);

    // Collected after the work folders are filled, as addFolder lists what exists at that moment.
    // INF_ACTIVE is read in place from the data folder, without a copy in tmp.
    QList<std::pair<QString, QString>> entries;
    addFolder(entries, work + QStringLiteral("/MyConfig"), QStringLiteral("MyConfig"));
    addFolder(entries, work + QStringLiteral("/NewXVMconfig"), QStringLiteral("NewXVMconfig"));
    addFolder(entries, installed, QStringLiteral("INF_ACTIVE"));
    addFolder(entries, work + QStringLiteral("/UserFiles"), QStringLiteral("UserFiles"));
    const QString archive = c.dataFile(WorkArchive);
    support::createArchive(archive, entries);
    connection().put(archive, ticket + QStringLiteral(".zip"));
    QFile::remove(archive);
}

// The ticket name joins the server's list, fetched once more so a report sent meanwhile by
// another player stays in it.
void BugReport::addToTicketList(const QString &ticket)
{
    net::FtpConnection &ftp = connection();
    const QString local = m_context.dataFile(TicketList);
    ftp.get(TicketList, local, net::Download::playersText());
    QStringList lines = support::TextFile::read(local).lines;
    lines.append(ticket);
    support::TextFile::write(local, lines, support::TextEncoding::Utf16LE);
    // Cut off on the way, a half list would read as a function switched off for everyone.
    net::putAtomically(ftp, local, TicketList, [this](const QString &line) { m_context.log.LogLine(line); });
}

void BugReport::finish(const Result &result)
{
    support::Prompter &prompter = m_context.prompter;
    // Cleared before any message, so the window is usable again by the time the player reads it.
    m_sending = false;
    m_view.setSending(false);
    switch (result.outcome) {
    case Outcome::Sent:
        // The report carried the log history; a report that did not reach the list keeps it.
        QFile::remove(m_context.dataFile(History));
        m_context.log.LogLine(QStringLiteral("INFO: Bug report sent: ") + result.ticket);
        prompter.message(QStringLiteral("OK, Thank You ! "));
        m_view.sent();
        break;
    // Also the outcome when Send gets no main connection, not just when the list is absent.
    case Outcome::Disabled:
        prompter.message(QStringLiteral("Report Bug Function Disabled by the Server Admin!"));
        break;
    case Outcome::Failed:
        m_context.log.LogLine(QStringLiteral("ERROR: Bug report not sent: ") + result.failure);
        prompter.message(result.failure, support::Prompter::Kind::Error);
        break;
    }
    emit finished(result.outcome == Outcome::Sent);
}

} // namespace maintenance
