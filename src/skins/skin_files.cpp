/*
 * Turns a skin name into its two .wotmod paths, one in the game folder and one in the install
 * cache, and tests, copies, lists and deletes the files there. Game paths pass through skinFolder,
 * which throws when skinFolderRefusal has a text, so code that wants an answer instead of an
 * exception asks for the refusal first. A skin has to be in the cache before copySkinToGame can
 * put it into the game folder. A listed skin counts as installed when both places hold it.
 */
#include "skins/skin_files.h"

#include "core/app_context.h"
#include "library/skin_path.h"
#include "support/confined_removal.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>

namespace skins {

namespace {

// The game's version folder below mods/. It comes from the server's settings: empty (not yet
// known) or anything but one plain folder name would put skins where the game never looks.
QString skinFolder(const core::AppContext &context)
{
    if (const QString refusal = skinFolderRefusal(context); !refusal.isEmpty())
        throw support::Error(refusal);
    return QStringLiteral("mods/") + context.GameVersionDir;
}

} // namespace

QString skinFolderRefusal(const core::AppContext &context)
{
    if (library::isSkinNamePart(context.GameVersionDir))
        return {};
    return QStringLiteral("Skins cannot be installed: the game version folder \"%1\" from the server is not a folder "
                          "name")
        .arg(context.GameVersionDir);
}

QString skinGameFile(const core::AppContext &context, const QString &skin)
{
    return support::resolveCaseInsensitive(
        context.GameDir, skinFolder(context) + QLatin1Char('/') + skin + QStringLiteral(".wotmod"));
}

QString skinCacheFile(const core::AppContext &context, const QString &skin)
{
    return support::resolveCaseInsensitive(
        context.DataDir, QStringLiteral("Skins/") + skin + QStringLiteral(".wotmod"));
}

bool skinInstalled(const core::AppContext &context, const QString &skin)
{
    // The refusal is tested first because skinGameFile throws while the version folder is
    // unusable; the short circuit turns that case into "not installed".
    return skinFolderRefusal(context).isEmpty() && QFileInfo(skinGameFile(context, skin)).isFile();
}

bool skinCached(const core::AppContext &context, const QString &skin)
{
    return QFileInfo(skinCacheFile(context, skin)).isFile();
}

void copySkinToGame(const core::AppContext &context, const QString &skin)
{
    support::makePathCaseInsensitive(context.GameDir, skinFolder(context));
    // Never seen half-written by the game, and not flushed (QFile::copy flushes, which costs more
    // than the copy itself).
    support::copyFileReplacing(skinCacheFile(context, skin), skinGameFile(context, skin));
}

bool removeFileIfPresent(const QString &path)
{
    // False also covers a folder of that name and a file that is there but could not be deleted.
    return QFileInfo(path).isFile() && QFile::remove(path);
}

Favourites::Favourites(const core::AppContext &context)
    : m_file(support::resolveCaseInsensitive(context.DataDir, QStringLiteral("Fav.skin")))
{ }

void Favourites::load()
{
    // Emptied before the file is looked at, so that neither early exit below leaves the lines of
    // an earlier load behind.
    lines.clear();
    if (!exists())
        return;
    try {
        lines = support::TextFile::read(m_file).lines;
    } catch (const support::Error &) { }
}

void Favourites::save() const
{
    support::TextFile::write(m_file, lines, support::TextEncoding::Ansi);
}

bool Favourites::exists() const
{
    return QFileInfo(m_file).isFile();
}

void Favourites::remove()
{
    removeFileIfPresent(m_file);
}

void DeleteInstalledSkin(const core::AppContext &context, const QString &fileName)
{
    if (!library::isSkinNamePart(fileName))
        return;
    // Cuts seven characters by length without looking at them, "Abc.wotmod" to "Abc", so the
    // caller must pass a name that ends in the extension.
    const QString skin = fileName.chopped(QStringLiteral(".wotmod").size());
    removeFileIfPresent(skinGameFile(context, skin));
    removeFileIfPresent(skinCacheFile(context, skin));
    Favourites favourites(context);
    favourites.load();
    // Runs from the end so that removeAt shifts no line that is still to be visited.
    for (qsizetype i = favourites.lines.size() - 1; i >= 0; --i) {
        const std::optional<QString> name = library::skinNameOf(favourites.lines.at(i));
        if (name && (*name + QStringLiteral(".wotmod")).compare(fileName, Qt::CaseInsensitive) == 0)
            favourites.lines.removeAt(i);
    }
    favourites.save();
}

void DeleteAllSkins(const core::AppContext &context, const QStringList &installedFileNames)
{
    // The cached copies need no loop of their own: the whole cache folder goes below.
    for (const QString &fileName : installedFileNames) {
        if (library::isSkinNamePart(fileName))
            removeFileIfPresent(skinGameFile(context, fileName.chopped(QStringLiteral(".wotmod").size())));
    }
    // Removed as the cleaning removes: a linked Skins folder goes as the link, never what it
    // points at.
    support::removeConfined({context.DataDir, QStringLiteral("Skins")});
    Favourites(context).remove();
    QDir().mkpath(support::resolveCaseInsensitive(context.DataDir, QStringLiteral("Skins")));
}

// The context is kept by reference and read at each refresh, so it must outlive the list.
InstalledSkinList::InstalledSkinList(const core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{ }

void InstalledSkinList::RefreshInstalledSkins()
{
    m_skins.clear();
    // Before the server settings name the version folder, the search would cover all of mods/.
    if (skinFolderRefusal(m_context).isEmpty() && !m_context.GameDir.isEmpty()) {
        // Names are kept in lower case and looked up in lower case, so "Abc.wotmod" in the game
        // folder matches "abc.wotmod" in the cache.
        QSet<QString> cached;
        const QDir cache(support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Skins")));
        for (const QString &name : cache.entryList(QDir::Files))
            cached.insert(name.toLower());
        const QString folder = support::resolveCaseInsensitive(m_context.GameDir, skinFolder(m_context));
        QDirIterator found(folder, {QStringLiteral("*.wotmod")}, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString name = QFileInfo(found.next()).fileName();
            if (cached.contains(name.toLower()))
                m_skins.append(name);
        }
    }
    // Sent after each refresh, also when the list came out empty or unchanged.
    emit changed(m_skins);
}

} // namespace skins
