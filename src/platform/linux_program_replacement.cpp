/*
 * Swaps the program's file for a new one and starts it, keeping a way back.
 * createProgramReplacement finds the file to replace and the arguments to pass on. installAndStart
 * then copies, hashes, links the old file, renames and starts, in that order; a failure after the
 * copy removes it or puts the old file back. The ".previous" file is what restorePrevious returns
 * to, until removePreviousVersion deletes it, and m_startedPid tells restorePrevious which process
 * to stop.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "platform/linux_program_replacement.h"

#include "support/error.h"
#include "update/signing.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads errno, so it has to run before any clean-up call that could change it.
QString systemError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// A rename is a change to the folder, so the folder itself must be synced for it to survive a
// power loss. Failing to open or sync it is ignored, as the rename has already taken effect.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A copy of source in folder under a hidden temporary name, with mode and content on disk.
QString stageCopy(const QString &source, const QString &folder, const QString &name, QFile::Permissions mode)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw support::Error(QStringLiteral("cannot read ") + source + QStringLiteral(": ") + in.errorString());
    // The copy sits in the target's own folder because a rename cannot cross file systems.
    QTemporaryFile out(folder + QStringLiteral("/.") + name + QStringLiteral(".update-XXXXXX"));
    // Until the copy is complete, each throw below deletes the partial file.
    out.setAutoRemove(true);
    if (!out.open())
        throw support::Error(QStringLiteral("cannot write beside ") + name + QStringLiteral(": ") + out.errorString());
    QByteArray piece(1 << 16, Qt::Uninitialized);
    qint64 read = 0;
    // read() gives 0 at the end and -1 on an error. Both end the loop, so the error is told apart
    // afterwards.
    while ((read = in.read(piece.data(), piece.size())) > 0) {
        if (out.write(piece.constData(), read) != read)
            throw support::Error(
                QStringLiteral("cannot write beside ") + name + QStringLiteral(": ") + out.errorString());
    }
    // flush() hands Qt's buffer to the system and fsync() then brings it to disk; the other way
    // round, the last piece could be left out.
    if (read < 0 || !out.flush() || ::fsync(out.handle()) != 0 || !out.setPermissions(mode))
        throw support::Error(QStringLiteral("cannot write beside ") + name + QStringLiteral(": ") + out.errorString());
    // From here the caller owns the file and must rename or remove it.
    out.setAutoRemove(false);
    return out.fileName();
}

} // namespace

LinuxProgramReplacement::LinuxProgramReplacement(
    QString target, bool appImage, bool packageManaged, QStringList arguments)
    : m_target(std::move(target))
    , m_appImage(appImage)
    , m_packageManaged(packageManaged)
    , m_arguments(std::move(arguments))
{ }

QString LinuxProgramReplacement::kind() const
{
    // For example "linux-x86_64", or "linux-x86_64-appimage" for an AppImage.
    return QStringLiteral("linux-") + QSysInfo::currentCpuArchitecture()
        + (m_appImage ? QStringLiteral("-appimage") : QString());
}

bool LinuxProgramReplacement::replaceable() const
{
    // Replacing takes a new file in the target's folder (a rename); a folder such as /usr/bin that
    // this user cannot write belongs to the system's package manager.
    const QFileInfo info(m_target);
    // Creating and renaming entries needs write and search permission on the folder; the
    // permissions of the target file itself do not matter.
    return !m_packageManaged && info.isFile()
        && ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) == 0;
}

void LinuxProgramReplacement::installAndStart(
    const QString &verifiedFile, const QByteArray &sha256, const QString &handoverFile)
{
    const QFileInfo target(m_target);
    const QString folder = target.absolutePath();
    // Taking over the target's permissions keeps the new file executable.
    const QString copy = stageCopy(verifiedFile, folder, target.fileName(), QFile::permissions(m_target));
    // What is renamed into place is what was checked, byte for byte.
    if (update::sha256OfFile(copy) != sha256) {
        QFile::remove(copy);
        throw support::Error(QStringLiteral("checksum mismatch"));
    }
    const QString previous = previousVersionPath(m_target);
    // link() fails when the new name exists, so a copy kept by an earlier update has to go first.
    QFile::remove(previous);
    if (::link(QFile::encodeName(m_target).constData(), QFile::encodeName(previous).constData()) != 0) {
        // The message is built before the copy is removed, while errno still belongs to link().
        const QString problem = systemError(QStringLiteral("cannot keep the previous version"));
        QFile::remove(copy);
        throw support::Error(problem);
    }
    // The name now leads to the new file, while the running program keeps its old one, which stays
    // reachable as ".previous".
    if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_target).constData()) != 0) {
        const QString problem = systemError(QStringLiteral("cannot replace ") + m_target);
        QFile::remove(copy);
        QFile::remove(previous);
        throw support::Error(problem);
    }
    syncFolder(folder);

    const QStringList arguments = m_arguments
        + QStringList {
            QStringLiteral("--after-update"), QString::number(QCoreApplication::applicationPid()), handoverFile};
    // Clears the pid of an earlier start, so that a failed start does not make restorePrevious
    // signal an unrelated process.
    m_startedPid = 0;
    if (!QProcess::startDetached(m_target, arguments, QString(), &m_startedPid)) {
        restorePrevious();
        throw support::Error(QStringLiteral("the new version could not be started"));
    }
}

void LinuxProgramReplacement::restorePrevious()
{
    // kill() with 0 or a negative number would signal a whole process group, so only a real pid
    // gets through. The signal asks the program to end; nothing here waits for it.
    if (m_startedPid > 0)
        ::kill(pid_t(m_startedPid), SIGTERM);
    const QString previous = previousVersionPath(m_target);
    // The rename uses up the ".previous" file. Without one, the target stays as it is.
    if (QFileInfo::exists(previous)
        && ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(m_target).constData()) == 0)
        syncFolder(QFileInfo(m_target).absolutePath());
}

bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it does,
    // but belongs to another user.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    // A process that ended but was not yet collected by its parent is gone for our purposes.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Without a readable stat file, the answer from kill() stands.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program name in parentheses may itself hold spaces and ")", so the last ")" is the one
    // that ends it. In "42 (my app) Z 1" it is at 10, and the state at 12 is "Z", a zombie, which
    // counts as ended.
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

void removePreviousVersion(const QString &target)
{
    QFile::remove(previousVersionPath(target));
}

std::unique_ptr<ProgramReplacement> createProgramReplacement(Shell &, bool packageManaged)
{
    // An AppImage runs from a mount of itself; the file to replace is the image the runtime names.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    const bool isAppImage = !appImage.isEmpty() && QFileInfo(appImage).isFile();
    // Links are resolved so that the rename replaces the real file and not a link to it.
    const QString target = isAppImage ? QFileInfo(appImage).canonicalFilePath()
                                      : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // The new program gets the options this one got, without a hand-over of its own.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const qsizetype afterUpdate = arguments.indexOf(QStringLiteral("--after-update"));
    // Drops the option with its two values: in "-x --after-update 42 f" the index is 1 and three
    // entries go, leaving "-x". The minimum keeps the count inside a list that ends early.
    // Otherwise the old hand-over would be passed on with each update.
    if (afterUpdate >= 0)
        arguments.remove(afterUpdate, std::min<qsizetype>(3, arguments.size() - afterUpdate));
    return std::make_unique<LinuxProgramReplacement>(target, isAppImage, packageManaged, arguments);
}

} // namespace platform

#endif
