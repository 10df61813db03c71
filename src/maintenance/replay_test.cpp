/*
 * Finds the player's replay files and starts the game on one replay. ReplayTest has two routes: a
 * player's replay is copied on the calling thread, while the server's is checked and fetched on a
 * worker that hands its outcome back to the UI thread. Both take m_running before they begin, and
 * it stays set until just before ended is emitted, so a second start is turned away. Errors thrown
 * on the way as support::Error are shown to the player, and the start is still ended.
 */
#include "maintenance/replay_test.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>

namespace maintenance {

namespace {

// Used both as the file's name on the server and as the name of its local copy.
const QString ServerReplay = QStringLiteral("server.wotreplay");

QString imgFile(const core::AppContext &context, const QString &name)
{
    return support::makePathCaseInsensitive(context.DataDir, QStringLiteral("IMG")) + QLatin1Char('/') + name;
}

// The error_code overload keeps the library from throwing its own exception type; a failure
// becomes support::Error, which PlayUserReplay catches.
void copyOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::copy_file(
        from.toStdU16String(), to.toStdU16String(), std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw support::Error(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, QString::fromStdString(error.message())));
}

void report(core::AppContext &context, const QString &line)
{
    context.log.LogLine(line);
    context.prompter.message(line, support::Prompter::Kind::Error);
}

} // namespace

// An empty list means the folder exists but holds no replay, which callers can tell apart from
// nullopt.
std::optional<QList<UserReplay>> FindUserReplays(const QString &gameDir)
{
    if (gameDir.isEmpty())
        return std::nullopt;
    const QString folder = support::resolveCaseInsensitive(gameDir, QStringLiteral("replays"));
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    QList<UserReplay> replays;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        // suffix() is the part after the last dot, so "a.b.WOTREPLAY" is taken and
        // "a.wotreplay.tmp" is not.
        if (file.suffix().compare(QLatin1String("wotreplay"), Qt::CaseInsensitive) == 0)
            replays.append({file.fileName(), file.filePath()});
    }
    return replays;
}

bool StartGameWithReplay(core::AppContext &context, const QString &replay)
{
    const QString game = support::resolveCaseInsensitive(context.GameDir, QStringLiteral("WorldOfTanks.exe"));
    if (context.GameDir.isEmpty() || !QFileInfo(game).isFile()) {
        report(context,
            QStringLiteral("ERROR: ") + context.GameDir + QStringLiteral("\\WorldOfTanks.exe ")
                + context.uiTexts[core::UiTexts::NotFound]);
        return false;
    }
    // The game opens the replay by the name it sees, in its own drives.
    const QString windowsPath = context.platform.folders->windowsPath(replay);
    // Stops here, as the game would otherwise be started with an empty argument.
    if (windowsPath.isEmpty()) {
        report(context, QStringLiteral("ERROR: No drive of the game's Wine prefix leads to the replay: ") + replay);
        return false;
    }
    if (!context.platform.shell->startProgram(game, {windowsPath}, context.GameDir)) {
        report(context, QStringLiteral("ERROR: Cannot start ") + game);
        return false;
    }
    return true;
}

ReplayTest::ReplayTest(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // running() stays true through the pause in end(), so the activity lasts a little longer than
    // the start itself.
    context.activities.add(this, [this] { return running(); });
}

bool ReplayTest::PlayUserReplay(const QString &replayPath)
{
    // exchange sets the flag and returns its old value in one step, so two calls cannot both get
    // through.
    if (m_running.exchange(true))
        return false;
    try {
        // The name is fixed, so each replay played replaces the copy of the one before.
        const QString copy = imgFile(m_context, QStringLiteral("User.wotreplay"));
        copyOver(replayPath, copy);
        StartGameWithReplay(m_context, copy);
    } catch (const support::Error &error) {
        report(m_context, QStringLiteral("ERROR: ") + error.text());
    }
    // Reached after a failure too; otherwise m_running would stay set and later starts would be
    // refused.
    end(true);
    return true;
}

bool ReplayTest::PlayTestReplay()
{
    if (m_running.exchange(true))
        return false;
    core::CopyAccountForWorker(m_context, net::ConnectionId::Replay);
    support::startWorker(QStringLiteral("playreplaythread"), [this] { playreplaythread(); });
    return true;
}

void ReplayTest::playreplaythread()
{
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Replay);
    // Start stands when the file was fetched and also when the local copy could be kept.
    enum { Start, Absent, Failed } outcome = Start;
    QString failure, local;
    try {
        core::OpenAtServerRoot(c, net::ConnectionId::Replay);
        const qint64 serverSize = ftp.size(ServerReplay);
        local = imgFile(c, ServerReplay);
        if (serverSize <= 0)
            outcome = Absent;
        else if (QFileInfo(local).size() != serverSize || !QFileInfo(local).isFile())
            ftp.get(ServerReplay, local, net::Download::file(serverSize));
    } catch (const support::Error &error) {
        outcome = Failed;
        failure = error.text();
    }
    ftp.disconnect();
    // The message and the timer belong on the UI thread. The results are captured by value because
    // the worker's local variables end with this function.
    support::runOnUiThread([this, outcome, failure, local] {
        switch (outcome) {
        case Start:
            StartGameWithReplay(m_context, local);
            end(true);
            break;
        case Absent:
            report(m_context, m_context.uiTexts[core::UiTexts::NoServerReplayFound]);
            // Nothing was started, so there is no pause; the flag is cleared first so that a slot
            // of ended already sees running() as false.
            m_running = false;
            emit ended(false);
            break;
        case Failed:
            report(m_context, QStringLiteral("ERROR: ") + failure);
            end(true);
            break;
        }
    });
}

// The button comes back after a pause, so a second press does not start the game twice.
void ReplayTest::end(bool ready)
{
    // With this as the timer's context, the callback is dropped if the object is destroyed during
    // the pause.
    QTimer::singleShot(PauseMs, this, [this, ready] {
        m_running = false;
        emit ended(ready);
    });
}

} // namespace maintenance
