/*
 * Runs one self-update attempt, with the slow part on a worker thread and every outcome decided on
 * the UI thread. start() launches fetchAndStart(), which checks the signed description before it
 * downloads the program that the description names, and returns a refusal text or nothing. The
 * posted result then leads to refuse(), to waitForHandover() or straight to end(). DataDir/Update
 * holds the files of the attempt, including the handover file by which the new program answers.
 * end() is the common exit: it either asks the program to end or lets the start-up go on.
 */
#include "maintenance/exe_update.h"

#include "core/app_context.h"
#include "platform/program_replacement.h"
#include "support/confined_removal.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "update/manifest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace maintenance {

namespace {

// A file that cannot be opened and one above the limit both come back as an empty array, so the
// caller needs no error path of its own. The size is compared before anything is read into memory.
QByteArray readSmallFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.readAll();
}

} // namespace

QString refusalText(const QString &reason)
{
    return QStringLiteral("The update was not installed: ") + reason
        + QStringLiteral("\r\nVarnok keeps running the installed version.");
}

ExeUpdate::ExeUpdate(core::AppContext &context, platform::ProgramReplacement &replacement,
    std::function<void(qint64)> setProgressMaximum, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_replacement(replacement)
    , m_setProgressMaximum(std::move(setProgressMaximum))
{ }

void ExeUpdate::start(const QString &installedVersion, const QString &offeredVersion, std::function<void()> notUpdated)
{
    // A second call during an update is dropped together with its callback; the callback of the
    // running update stays in place.
    if (m_running)
        return;
    m_notUpdated = std::move(notUpdated);
    if (m_context.installedByPackageManager() || !m_replacement.replaceable()) {
        // Nothing is fetched: the package manager would put its own version back anyway.
        m_context.log.LogLine(QStringLiteral("INFO: ") + PackageManagerText);
        m_context.prompter.message(PackageManagerText, support::Prompter::Kind::Information);
        end(false);
        return;
    }
    m_running = true;
    const QString updateFolder = m_context.dataFile(QStringLiteral("Update/"));
    const QString handoverFile = updateFolder + QStringLiteral("handover.txt");
    // The result reaches the UI thread later, when this object may already be gone. The QPointer
    // is null by then, and the result is dropped.
    QPointer<ExeUpdate> self(this);
    support::startWorker(QStringLiteral("ExeUpdate"), [this, self, installedVersion, offeredVersion, handoverFile] {
        QString refusal;
        try {
            refusal = fetchAndStart(installedVersion, offeredVersion, handoverFile);
        } catch (const support::Error &error) {
            refusal = error.text();
        }
        support::postToUiThread([self, refusal, handoverFile] {
            if (!self)
                return;
            // A refusal comes first. Without one the new program was started, and only a
            // replacement that answers the handover is waited for; otherwise the start alone is
            // enough to end this program.
            if (!refusal.isEmpty())
                self->refuse(refusal);
            else if (self->m_replacement.answersHandover())
                self->waitForHandover(handoverFile);
            else
                self->end(true);
        });
    });
}

QString ExeUpdate::fetchAndStart(
    const QString &installedVersion, const QString &offeredVersion, const QString &handoverFile)
{
    // The updater finds the executable to replace through ExePlace.txt.
    support::TextFile::write(
        m_context.dataFile(QStringLiteral("ExePlace.txt")), {m_replacement.target()}, support::TextEncoding::Ansi);
    support::runOnUiThread([this] { m_context.log.LogLine(QStringLiteral("INFO: Varnok.exe Update available!")); });

    // Both sources of keys form one comma-separated list, so a signature may be checked against a
    // key from either. Without a key nothing could be verified, and the update stops before the
    // server is asked.
    const QList<QByteArray> keys
        = update::parsePublicKeys(update::compiledPublicKeys() + QLatin1Char(',') + m_context.builtin.updatePublicKeys);
    if (keys.isEmpty())
        return update::Refusal::NoKey;

    const QString kind = m_replacement.kind();
    const QString manifestName = update::manifestFileName(kind);
    const QString signatureName = update::signatureFileName(kind);
    const QString folder = QFileInfo(handoverFile).absolutePath() + QLatin1Char('/');
    removeUpdateFolder(); // nothing of an earlier attempt is reused unchecked
    if (!QDir().mkpath(folder))
        throw support::Error(QStringLiteral("cannot create ") + folder);

    net::FtpConnection &main = m_context.connections.main();
    const qint64 manifestSize = main.size(manifestName);
    const qint64 signatureSize = main.size(signatureName);
    // A size of zero or less means that no signed update is offered. Sizes above the limits are a
    // different refusal, and neither case downloads anything.
    if (manifestSize <= 0 || signatureSize <= 0)
        return update::Refusal::NoSignedUpdate;
    if (manifestSize > update::MaxManifestBytes || signatureSize > update::MaxSignatureFileBytes)
        return update::Refusal::BadDescription;
    main.get(manifestName, folder + manifestName, net::Download::text(manifestSize));
    main.get(signatureName, folder + signatureName, net::Download::text(signatureSize));
    // Checked as read: a file that grew on the server since its size was asked is still too big.
    const update::ManifestCheck check
        = update::checkManifest(readSmallFile(folder + manifestName, update::MaxManifestBytes + 1),
            readSmallFile(folder + signatureName, update::MaxSignatureFileBytes), keys, kind, offeredVersion,
            installedVersion);
    // From here on, file name, size and checksum come from the checked manifest and not from the
    // server's listing.
    if (!check.manifest)
        return check.refusal;
    const update::Manifest &manifest = *check.manifest;

    QString program;
    if (kind == update::WindowsKind) {
        // A local Updater.exe is used again only when it is the described one.
        program = m_context.dataFile(update::WindowsUpdaterName);
        if (!update::fileMatches(program, manifest)) {
            const QString fetched = download(manifest, folder);
            if (fetched.isEmpty())
                return update::Refusal::ChecksumMismatch;
            // QFile::rename does not overwrite an existing file, so the old updater must go first.
            // This happens only after the new copy has matched the manifest.
            QFile::remove(program);
            if (!QFile::rename(fetched, program))
                throw support::Error(QStringLiteral("cannot move Updater.exe into ") + m_context.DataDir);
        }
    } else {
        program = download(manifest, folder);
        if (program.isEmpty())
            return update::Refusal::ChecksumMismatch;
    }
    // A failed start becomes a returned refusal here instead of travelling on as an exception, so
    // that the Windows case can add its own log line. start() treats both ways alike.
    try {
        m_replacement.installAndStart(program, manifest.sha256, handoverFile);
    } catch (const support::Error &error) {
        if (kind == update::WindowsKind)
            support::runOnUiThread(
                [this] { m_context.log.LogLine(QStringLiteral("Updater.exe cant open / doesnt exists")); });
        return error.text();
    }
    return {};
}

QString ExeUpdate::download(const update::Manifest &manifest, const QString &folder)
{
    net::FtpConnection &main = m_context.connections.main();
    const QString staged = folder + manifest.fileName;
    // Attempt 0 is the normal download and attempt 1 the recovery. A first copy that fails the
    // check is removed and fetched again; a second failure leaves the loop, removes the copy and
    // returns an empty path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            // The recovery: one more download of a copy that did not match.
            QFile::remove(staged);
            support::runOnUiThread(
                [this, &manifest] { m_context.log.LogLine(manifest.fileName + QStringLiteral(" begin recovery")); });
        }
        support::runOnUiThread([this, &manifest] {
            if (m_setProgressMaximum)
                m_setProgressMaximum(manifest.size);
        });
        try {
            main.get(manifest.fileName, staged, net::Download::file(manifest.size));
        } catch (const support::Error &) {
            // A copy of another length than described matches nothing: the same recovery.
            if (!main.isConnected())
                throw;
            continue;
        }
        if (update::fileMatches(staged, manifest))
            return staged;
    }
    QFile::remove(staged);
    return {};
}

void ExeUpdate::waitForHandover(const QString &handoverFile)
{
    // Polled from the event loop: the windows stay responsive while the new program starts.
    auto *timer = new QTimer(this);
    // The time starts here, after the new program was launched. With the default of 30000 ms and a
    // check every 50 ms there are at most about 600 checks.
    const QDeadlineTimer deadline(handoverTimeoutMs);
    connect(timer, &QTimer::timeout, this, [this, timer, handoverFile, deadline] {
        // A missing file has size 0, just like an empty one, so both mean "no answer yet". The
        // answer is tested before the deadline: one that arrives just as the time runs out still
        // counts.
        if (QFileInfo(handoverFile).size() > 0) {
            // This code runs inside the timer's own signal, so the timer may not be deleted
            // directly.
            timer->deleteLater();
            end(true);
        } else if (deadline.hasExpired()) {
            timer->deleteLater();
            // The previous program is put back before the message says that it was restored.
            m_replacement.restorePrevious();
            removeUpdateFolder();
            m_context.log.LogLine(QStringLiteral("ERROR: ") + NotStartedText);
            m_context.prompter.message(NotStartedText, support::Prompter::Kind::Error);
            end(false);
        }
    });
    timer->start(50);
}

// DataDir/Update goes as the cleaning deletes: a link there goes itself, never what it points at.
void ExeUpdate::removeUpdateFolder()
{
    // A folder that cannot be deleted is logged and otherwise ignored, so clearing up does not
    // hide the actual outcome of the update.
    try {
        support::removeConfined({m_context.DataDir, QStringLiteral("Update")});
    } catch (const support::Error &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
    }
}

void ExeUpdate::refuse(const QString &reason)
{
    m_context.log.LogLine(QStringLiteral("ERROR: Update refused: ") + reason);
    removeUpdateFolder();
    m_context.prompter.message(refusalText(reason), support::Prompter::Kind::Error);
    end(false);
}

void ExeUpdate::end(bool handedOver)
{
    // Cleared before the signals and the callback, so that whatever they run already finds
    // running() false.
    m_running = false;
    if (handedOver) {
        emit this->handedOver();
        emit m_context.requests.endProgram();
        return;
    }
    emit notUpdated();
    if (m_notUpdated)
        m_notUpdated();
}

void AnswerHandover(const QString &handoverFile)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so the waiting program
    // does not see a half-written answer. The waiting side looks only at the size, not at the
    // process ID inside. If the file cannot be written, the old program runs into its deadline and
    // restores itself.
    QSaveFile file(handoverFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + "\r\n");
        file.commit();
    }
}

} // namespace maintenance
