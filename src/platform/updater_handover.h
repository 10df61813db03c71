#pragma once

#include "platform/program_replacement.h"

namespace platform {

// The windows kind: a separate updater program, Updater.exe, replaces the executable that
// ExePlace.txt names once this program has ended. Updater.exe is started through the shell
// without parameters, and only after its checksum was compared once more; it must check what it
// installs itself. It answers nothing: this program ends once it started.
class UpdaterHandover : public ProgramReplacement
{
public:
    UpdaterHandover(Shell &shell, QString executable);

    QString kind() const override;
    QString target() const override { return m_executable; }
    bool replaceable() const override { return true; }
    bool answersHandover() const override { return false; }
    void installAndStart(const QString &verifiedFile, const QByteArray &sha256, const QString &handoverFile) override;
    void restorePrevious() override { } // the updater keeps what it replaced

private:
    Shell &m_shell;
    QString m_executable;
};

} // namespace platform
