#pragma once

#include "platform/program_replacement.h"

#include <QStringList>

namespace platform {

// Replaces the program file in place: the verified file is copied beside the target (same mode,
// flushed to disk) and hashed again, the old file is kept as a hard link "<target>.previous",
// and the copy is renamed over the target, so the target is always one whole program. The new
// program starts with "--after-update <pid> <hand-over file>" after the arguments this one got.
class LinuxProgramReplacement : public ProgramReplacement
{
public:
    // target: the executable's real path, or the AppImage ($APPIMAGE) when appImage.
    LinuxProgramReplacement(QString target, bool appImage, bool packageManaged, QStringList arguments = {});

    QString kind() const override;
    QString target() const override { return m_target; }
    bool replaceable() const override;
    bool answersHandover() const override { return true; }
    void installAndStart(const QString &verifiedFile, const QByteArray &sha256, const QString &handoverFile) override;
    void restorePrevious() override;

    qint64 startedPid() const { return m_startedPid; }

private:
    QString m_target;
    bool m_appImage;
    bool m_packageManaged;
    QStringList m_arguments;
    qint64 m_startedPid = 0;
};

} // namespace platform
