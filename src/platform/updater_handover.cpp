/*
 * Hashes the updater file again right before the start and compares it with the expected SHA-256,
 * then starts it without arguments, passing its own folder along. A mismatch or a refused start
 * throws support::Error, so a normal return means the program was started.
 */
#include "platform/updater_handover.h"

#include "platform/platform.h"
#include "support/error.h"
#include "update/manifest.h"
#include "update/signing.h"

#include <QFileInfo>

namespace platform {

UpdaterHandover::UpdaterHandover(Shell &shell, QString executable)
    : m_shell(shell)
    , m_executable(std::move(executable))
{ }

QString UpdaterHandover::kind() const
{
    return update::WindowsKind;
}

void UpdaterHandover::installAndStart(const QString &verifiedFile, const QByteArray &sha256, const QString &)
{
    if (update::sha256OfFile(verifiedFile) != sha256)
        throw support::Error(QStringLiteral("checksum mismatch"));
    if (!m_shell.startProgram(verifiedFile, {}, QFileInfo(verifiedFile).absolutePath()))
        throw support::Error(QStringLiteral("Updater.exe cant open / doesnt exists"));
}

} // namespace platform
