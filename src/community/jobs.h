#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace community {

// What the jobs logic shows in its window (TForm8). UI thread only.
class JobsView
{
public:
    virtual ~JobsView() = default;
    virtual void setJobNames(const QStringList &names) = 0;
    // Empty lines clear the memo.
    virtual void showDescription(const QStringList &lines) = 0;
    virtual void showRequirements(const QStringList &lines) = 0;
};

// True for a job name that can name the local files <Job>.desc and <Job>.requ: one plain
// file-name part (no separator, drive letter or "..").
bool isJobName(const QString &name);

// The jobs board: Jobs.txt in ServerRoot names the jobs the operator looks for volunteers for,
// each with an optional <Job>.desc and <Job>.requ. They are copied into DataDir\Jobs on the
// window's own connection. UI thread only; the transfers run on a worker.
class JobsBoard : public QObject
{
    Q_OBJECT
public:
    explicit JobsBoard(core::AppContext &context, QObject *parent = nullptr);

    void setView(JobsView *view) { m_view = view; }

    // Fetches the jobs on a worker; ends with loaded. Without Jobs.txt on the server (or when
    // the server cannot be reached) the list is left as it is.
    void LoadJobs();
    bool loading() const { return m_loading; }
    QStringList jobs() const { return m_jobs; }

    // The local description and requirements of a listed job, a memo cleared whose file is missing.
    void ChooseJob(const QString &name);
    // "Discord": the server settings' Discord link with the shell.
    void OpenDiscord();

signals:
    void loaded();

private:
    QString jobsFolder() const;

    core::AppContext &m_context;
    JobsView *m_view = nullptr;
    QStringList m_jobs;
    bool m_loading = false;
};

} // namespace community
