/*
 * Copies the jobs list and two text files per job from the server to a local folder and shows them
 * from there. LoadJobs prepares the load on the UI thread, lets a worker gather the results in
 * local variables, and hands them back to the UI thread, where the job list, the view and the
 * loading flag change. ChooseJob then reads just the local copies, and only for names in the last
 * complete listing.
 */
#include "community/jobs.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "core/server_settings.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QFile>
#include <QFileInfo>

namespace community {

namespace {

const QString JobsList = QStringLiteral("Jobs.txt");

QStringList readIfPresent(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    try {
        return support::TextFile::read(path).lines;
    } catch (const support::Error &) {
        return {};
    }
}

} // namespace

bool isJobName(const QString &name)
{
    return support::isPlainFileName(name);
}

JobsBoard::JobsBoard(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{ }

QString JobsBoard::jobsFolder() const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Jobs"));
}

void JobsBoard::LoadJobs()
{
    // One load at a time: the flag stays set until the result is back on the UI thread, and a
    // second call meanwhile returns without a loaded signal of its own.
    if (m_loading)
        return;
    m_loading = true;
    core::AppContext &c = m_context;
    QString folder;
    try {
        folder = jobsFolder();
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: Jobs: ") + e.text());
        m_loading = false;
        // This early end emits loaded too, so whoever waits for the signal is not left waiting.
        emit loaded();
        return;
    }
    // Done before the worker starts, so the account data is copied on the UI thread.
    core::CopyAccountForWorker(c, net::ConnectionId::Jobs);
    support::startWorker(QStringLiteral("jobsladen"), [this, &c, folder] {
        net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Jobs);
        QStringList jobs;
        bool listed = false;
        QStringList problems;
        try {
            core::OpenAtServerRoot(c, net::ConnectionId::Jobs);
            if (const qint64 size = ftp.size(JobsList); size > 0) {
                const QString local = folder + QLatin1Char('/') + JobsList;
                ftp.get(JobsList, local, net::Download::text(size));
                listed = true;
                for (const QString &name : support::TextFile::read(local).lines) {
                    if (name.isEmpty() || jobs.contains(name))
                        continue;
                    // The name becomes part of local paths, where a separator or ".." could lead
                    // outside the Jobs folder.
                    if (!isJobName(name)) {
                        problems << QStringLiteral("ERROR: Job name not usable, left out: ") + name;
                        continue;
                    }
                    jobs << name;
                    for (const QString &suffix : {QStringLiteral(".desc"), QStringLiteral(".requ")}) {
                        const QString file = name + suffix;
                        const QString localFile = folder + QLatin1Char('/') + file;
                        if (const qint64 fileSize = ftp.size(file); fileSize > 0)
                            ftp.get(file, localFile, net::Download::text(fileSize));
                        else
                            QFile::remove(localFile); // gone from the server: not shown any more
                    }
                }
            }
        } catch (const support::Error &e) {
            problems << QStringLiteral("ERROR: Jobs: ") + e.text();
            // A load that breaks off halfway must not shorten the shown list, so the names
            // gathered so far are dropped.
            listed = false;
        }
        // Stands after the try block, so the connection is closed after a failed load as well.
        ftp.disconnect();
        support::runOnUiThread([this, &c, jobs, listed, problems] {
            for (const QString &line : problems)
                c.log.LogLine(line);
            if (listed) {
                m_jobs = jobs;
                if (m_view)
                    m_view->setJobNames(jobs);
            }
            // Cleared before the signal, so a slot connected to loaded can start the next load.
            m_loading = false;
            emit loaded();
        });
    });
}

void JobsBoard::ChooseJob(const QString &name)
{
    // Names outside the list are ignored, such as the empty one a cleared selection gives.
    if (!m_view || !m_jobs.contains(name))
        return;
    const QString folder = support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Jobs"));
    m_view->showDescription(readIfPresent(folder + QLatin1Char('/') + name + QStringLiteral(".desc")));
    m_view->showRequirements(readIfPresent(folder + QLatin1Char('/') + name + QStringLiteral(".requ")));
}

void JobsBoard::OpenDiscord()
{
    QString link;
    try {
        link = core::serverSetting(m_context.ServerSettings, core::DiscordLinkLine);
    } catch (const support::Error &) {
        return;
    }
    if (!link.isEmpty())
        m_context.platform.shell->open(link); // failures to open a link are ignored
}

} // namespace community
