#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace platform {

class Shell;

// How this system puts a verified new program in place of the running one and hands over to
// it. One implementation per way of installing; createProgramReplacement picks the one for the
// system and the copy that runs.
class ProgramReplacement
{
public:
    virtual ~ProgramReplacement() = default;

    // The kind of update this copy takes: "windows", "linux-<arch>", "linux-<arch>-appimage".
    virtual QString kind() const = 0;
    // The program file the update replaces.
    virtual QString target() const = 0;
    // False when this user may not replace the target (a copy the package manager keeps).
    virtual bool replaceable() const = 0;
    // True when the started program writes the hand-over file once it runs, and the old program
    // waits for it (else it ends as soon as the new one started).
    virtual bool answersHandover() const = 0;

    // Puts verifiedFile (checked against sha256) in place and starts the new program, which
    // writes handoverFile once it runs. Throws support::Error with the reason when nothing was
    // started; the target is then as before.
    virtual void installAndStart(const QString &verifiedFile, const QByteArray &sha256, const QString &handoverFile)
        = 0;
    // The new program never answered: put the previous program back and stop the started one.
    virtual void restorePrevious() = 0;
};

// The new program's side of a hand-over: true while the process pid still runs.
bool processAlive(qint64 pid);
// The new program, once connected: the kept previous version (target + ".previous") goes.
void removePreviousVersion(const QString &target);
inline QString previousVersionPath(const QString &target)
{
    return target + QStringLiteral(".previous");
}

// The replacement for the running copy of this system. packageManaged: the build was made for a
// system package. shell starts Windows programs.
std::unique_ptr<ProgramReplacement> createProgramReplacement(Shell &shell, bool packageManaged);

} // namespace platform
