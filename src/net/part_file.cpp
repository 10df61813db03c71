/*
 * Creates a uniquely named part in the target's folder, lets others write to it, and either
 * renames it over the target or deletes it. refusal has to come before place: it closes the file,
 * so that the guard reads and the rename moves a finished one.
 */
#include "net/part_file.h"

#include "support/error.h"
#include "trust/download_guard.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <filesystem>

namespace net {

namespace {

QString partName(const QString &localPath)
{
    // Process id and counter keep the names apart between processes and threads: the first part,
    // for b.zip in process 42, is ".b.zip.42-1.varnok-part".
    static std::atomic<quint64> partNumber {0};
    static const qint64 processId = QCoreApplication::applicationPid();
    const QFileInfo target(localPath);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName()
        + QStringLiteral(".%1-%2.varnok-part").arg(processId).arg(++partNumber);
}

} // namespace

PartFile::PartFile(const QString &localPath)
    : m_target(localPath)
    , m_file(partName(localPath))
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw support::Error(QStringLiteral("Cannot write %1: %2").arg(localPath, m_file.errorString()));
}

PartFile::~PartFile()
{
    if (!m_placed)
        m_file.remove();
}

QString PartFile::refusal(const trust::DownloadGuard *guard, const QString &remotePath)
{
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot write %1: %2").arg(m_target, m_file.errorString());
    return guard ? guard->refusal(remotePath, m_file.fileName()) : QString();
}

void PartFile::place()
{
    std::error_code error;
    // Replaces an existing target, which QFile::rename refuses to do. On failure m_placed stays
    // false and the destructor deletes the part.
    std::filesystem::rename(std::filesystem::path(m_file.fileName().toStdU16String()),
        std::filesystem::path(m_target.toStdU16String()), error);
    if (error)
        throw support::Error(
            QStringLiteral("Cannot write %1: %2").arg(m_target, QString::fromStdString(error.message())));
    m_placed = true;
}

} // namespace net
