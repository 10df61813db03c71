/*
 * Turns a relative name into a deletion target below one of three root folders and settles at that
 * moment whether it may be deleted. The constructor checks the game and data folders once; game(),
 * data() and gameAppData() hand the verdict on their root to target(), which adds the check of the
 * path itself. A caller can so gather refusals() for a whole list before the first remove().
 */
#include "maintenance/deletions.h"

#include "core/app_context.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

namespace {

QString join(const QString &folder, const QString &relative)
{
    if (folder.isEmpty())
        return relative;
    if (relative.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + relative : folder + QLatin1Char('/') + relative;
}

} // namespace

Deletions::Deletions(const core::AppContext &context)
    : m_gameDir(context.GameDir)
    , m_dataDir(context.DataDir)
    , m_appData(context.platform.folders->appData())
    , m_gameAppData(context.platform.folders->gameAppData())
{
    m_dataDirValid = support::isDirectChild(m_dataDir, m_appData);
    if (m_dataDirValid)
        m_dataDirName = QFileInfo(QDir::cleanPath(m_dataDir)).fileName();
    m_gameDirValid = support::isValidGameDir(m_gameDir, {QDir::homePath(), m_dataDir});
}

Deletions::Target Deletions::target(
    const QString &root, const QString &relative, bool rootValid, const QString &invalidRoot) const
{
    // A bad root decides first, and the path below it is then not inspected at all. An empty
    // refusal is the only sign that the target may go.
    Target t {{root, relative}, QString()};
    if (!rootValid)
        t.refusal = invalidRoot;
    else if (support::inspectConfined(t.path) == support::EntryState::Refused)
        t.refusal = QStringLiteral("ERROR: Not deleted (outside its folder): ") + t.path.path();
    return t;
}

Deletions::Target Deletions::game(const QString &relative) const
{
    return target(
        m_gameDir, relative, m_gameDirValid, QStringLiteral("ERROR: Not deleted, not a game folder: ") + m_gameDir);
}

Deletions::Target Deletions::data(const QString &relative) const
{
    // With DataDir "/a/V" the root is "/a" and "x" becomes "V/x"; an empty relative gives "V", the
    // data folder as an entry of its parent.
    return target(m_appData, join(m_dataDirName, relative), m_dataDirValid,
        QStringLiteral("ERROR: Not deleted (outside its folder): ") + join(m_dataDir, relative));
}

Deletions::Target Deletions::gameAppData(const QString &relative) const
{
    return target(m_gameAppData, relative, QDir::isAbsolutePath(m_gameAppData),
        QStringLiteral("ERROR: Not deleted (outside its folder): ") + join(m_gameAppData, relative));
}

QStringList Deletions::refusals(const QList<Target> &targets)
{
    QStringList lines;
    for (const Target &t : targets) {
        if (!t.refusal.isEmpty() && !lines.contains(t.refusal))
            lines.append(t.refusal);
    }
    return lines;
}

bool Deletions::remove(const Target &target)
{
    if (!target.refusal.isEmpty())
        throw support::RefusedPath(target.refusal);
    return support::removeConfined(target.path);
}

bool Deletions::exists(const Target &target)
{
    // A refused target also answers false, so a caller that must tell "refused" from "absent" has
    // to look at refusal first.
    return target.refusal.isEmpty() && support::inspectConfined(target.path) == support::EntryState::Present;
}

} // namespace maintenance
