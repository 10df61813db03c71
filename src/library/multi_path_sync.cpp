/*
 * Mirrors the current game folder's mods into the other game folders in three stages. prepare
 * empties the targets on the UI thread, a worker copies, and done, back on the UI thread, ends the
 * run and starts another if one was requested meanwhile. The two flags that steer this are used on
 * the UI thread, so they need no lock.
 */
#include "library/multi_path_sync.h"

#include "core/app_context.h"
#include "core/game_paths.h"
#include "support/error.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace library {

namespace {

// The same folder, whatever the spelling: links resolved where it exists, letter case ignored
// as on Windows.
QString folderIdentity(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a path that does not exist, which would make all missing
    // folders look the same; those are compared by their cleaned absolute path.
    const QString canonical = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return canonical.toLower();
}

const QStringList ModFolders = {QStringLiteral("mods"), QStringLiteral("res_mods")};

} // namespace

QStringList OtherGamePaths(const core::AppContext &context)
{
    // Starting with the current folder's identity lets the duplicate check below skip it as well.
    QStringList seen = {folderIdentity(context.GameDir)};
    QStringList others;
    for (const QString &entry : context.settings.values().gamePaths) {
        if (entry.trimmed().isEmpty())
            continue;
        const QString local = core::localGameDir(context.platform, entry);
        if (!QDir::isAbsolutePath(local))
            continue; // no folder a Windows path could name
        const QString identity = folderIdentity(local);
        if (seen.contains(identity))
            continue;
        seen.append(identity);
        others.append(local);
    }
    return others;
}

MultiPathSync::MultiPathSync(core::AppContext &context, std::function<void(bool)> setButtonEnabled, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_setButtonEnabled(std::move(setButtonEnabled))
{ }

void MultiPathSync::SyncMultiPath()
{
    // Several requests during one run lead to a single further run, which reads the path list
    // afresh.
    if (m_running) {
        m_requestedAgain = true;
        return;
    }
    m_running = true;
    const QStringList others = OtherGamePaths(m_context);
    prepare(others);

    // The worker gets its own copy of the folder name and does not read GameDir from another
    // thread.
    const QString current = m_context.GameDir;
    core::AppContext *c = &m_context;
    QPointer<MultiPathSync> self(this);
    support::startWorker(QStringLiteral("SyncMultipathTHREAD"), [self, c, current, others] {
        for (const QString &other : others) {
            if (!QFileInfo(other).isDir()) {
                c->log.LogLine(QStringLiteral("ADMIN_INFO: Sync Multi Paths: DOESNT EXISTS") + other);
                continue;
            }
            // An error is logged for this folder only; the loop goes on with the next one.
            try {
                for (const QString &folder : {QStringLiteral("res_mods"), QStringLiteral("mods")}) {
                    const QString source = support::resolveCaseInsensitive(current, folder);
                    if (QFileInfo(source).isDir())
                        support::mergeCopy(source, support::makePathCaseInsensitive(other, folder));
                }
            } catch (const support::Error &error) {
                c->log.LogLine(QStringLiteral("ERROR: Sync Multi Paths: ") + error.text());
            }
        }
        // This object may be gone by the time the copying ends; self is then null and done is not
        // called.
        support::runOnUiThread([self] {
            if (self)
                self->done();
        });
    });
}

void MultiPathSync::prepare(const QStringList &others)
{
    // With a single game path the list of others is empty and nothing is prepared.
    if (others.isEmpty())
        return;
    if (m_setButtonEnabled)
        m_setButtonEnabled(false);
    m_context.log.LogLine(QStringLiteral("INFO: Start Sync Multi Path installations"));
    for (const QString &other : others) {
        if (!QFileInfo(other).isDir())
            continue;
        try {
            for (const QString &name : ModFolders) {
                const QString folder = support::resolveCaseInsensitive(other, name);
                const QFileInfo info(folder);
                // A link is removed as a link: emptying it would delete the files in the folder it
                // points to.
                if (info.isSymLink() ? !QFile::remove(folder) : (info.isDir() && !QDir(folder).removeRecursively()))
                    throw support::Error(folder);
                support::makePathCaseInsensitive(other, name);
            }
        } catch (const support::Error &) {
            m_context.log.LogLine(QStringLiteral("ERROR: Sync Multi Paths: during preparing"));
        }
    }
    // The button comes back before the copying starts; a request made from then on just sets
    // m_requestedAgain.
    if (m_setButtonEnabled)
        m_setButtonEnabled(true);
}

void MultiPathSync::done()
{
    m_context.log.LogLine(QStringLiteral("INFO: Sync Multi Paths finish"));
    // Cleared before the signal, so a slot that calls SyncMultiPath starts a run at once; a
    // request still pending then waits behind that run.
    m_running = false;
    emit finished();
    if (m_requestedAgain) {
        m_requestedAgain = false;
        SyncMultiPath();
    }
}

} // namespace library
