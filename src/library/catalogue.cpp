#include "library/catalogue.h"

#include "core/app_context.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace library {

namespace {

const QString CategoryFile = QStringLiteral("Categorys_Server.txt");
const QString SingleChoiceFile = QStringLiteral("SC.txt");
const QString ServerCatalogueFile = QStringLiteral("Modlist_Server.txt");
const QString LocalCatalogueFile = QStringLiteral("Modlist_Local.txt");

// Replaces the DataDir copy of a server file. A failure is logged and leaves the earlier copy,
// since get() only renames a complete download into place.
void downloadKeepingCopy(core::AppContext &context, const QString &name)
{
    try {
        context.connections.main().get(name, context.dataFile(name));
    } catch (const support::Error &) {
        context.log.LogLine(QStringLiteral("ERROR: Download ") + name);
    }
}

// The library is shared with Windows installs, where names differ only in letter case.
QString libraryPath(const QString &dataDir, const QString &relative)
{
    return support::resolveCaseInsensitive(dataDir, relative);
}

// Removes a file, a link or a whole folder when present; a link to a folder goes, never what
// it points at. False when something could not be removed.
bool removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return !(info.exists() || info.isSymLink()) || QFile::remove(path);
}

} // namespace

void LoadCategories(core::AppContext &context, LibraryState &state)
{
    downloadKeepingCopy(context, CategoryFile);
    downloadKeepingCopy(context, SingleChoiceFile);

    const QString categories = context.dataFile(CategoryFile);
    if (!QFileInfo::exists(categories))
        throw support::Error(QStringLiteral("No category list: %1 could not be downloaded").arg(CategoryFile));
    const QStringList categoryList = support::TextFile::read(categories).lines;
    // Without single-choice categories every category simply allows several mods.
    const QString singleChoice = context.dataFile(SingleChoiceFile);
    state.SingleChoiceCategories
        = QFileInfo::exists(singleChoice) ? support::TextFile::read(singleChoice).lines : QStringList();
    state.CategoryList = categoryList;
}

QStringList ApplyDisabledCategories(core::AppContext &context, LibraryState &state)
{
    const QString disabledFile = context.dataFile(QStringLiteral("dCats.txt"));
    if (!QFileInfo::exists(disabledFile))
        return {};
    const QStringList disabled = support::TextFile::read(disabledFile).lines;

    QStringList removed;
    for (qsizetype i = state.CategoryList.size() - 1; i >= 0; --i) {
        if (disabled.contains(state.CategoryList.at(i)))
            removed.prepend(state.CategoryList.takeAt(i));
    }
    return removed;
}

void LoadServerCatalogue(core::AppContext &context, LibraryState &state)
{
    const QString local = context.dataFile(ServerCatalogueFile);
    context.connections.main().get(ServerCatalogueFile, local);
    state.ServerCatalogue = support::TextFile::read(local).lines;
}

void LoadLocalCatalogue(core::AppContext &context, LibraryState &state)
{
    const QString local = libraryPath(context.DataDir, LocalCatalogueFile);
    if (QFileInfo::exists(local)) {
        state.LocalCatalogue = support::TextFile::read(local).lines;
        return;
    }
    const support::TextFile seed = support::TextFile::read(libraryPath(context.DataDir, ServerCatalogueFile));
    seed.save(context.dataFile(LocalCatalogueFile));
    state.LocalCatalogue = seed.lines;
}

QString FindModCategory(const LibraryState &state, const QString &modNumber)
{
    for (const QString &line : state.ServerCatalogue) {
        const std::optional<ModRecord> record = ModRecord::parse(line);
        if (record && record->ModNumber == modNumber)
            return record->Category;
    }
    return {};
}

QString FindModDisplayName(const LibraryState &state, const QString &modNumber, const QStringList &translations)
{
    for (const QString &line : state.ServerCatalogue) {
        const std::optional<ModRecord> record = ModRecord::parse(line);
        if (!record || record->ModNumber != modNumber)
            continue;
        const qsizetype at = translations.indexOf(record->DisplayName);
        if (at >= 0 && at + 1 < translations.size() && !translations.at(at + 1).isEmpty())
            return translations.at(at + 1);
        return record->DisplayName;
    }
    return {};
}

QString SelectedModNumber(LibraryState &state, const QString &category, const QString &englishName)
{
    state.CurrentMod.clear();
    for (const QString &line : state.LocalCatalogue) {
        const std::optional<ModRecord> record = ModRecord::parse(line);
        if (record && record->Category == category && record->DisplayName == englishName) {
            state.CurrentMod = record->ModNumber;
            break;
        }
    }
    return state.CurrentMod;
}

void ExtractModArchive(const QString &archive, const QString &dataDir, support::FolderCache *cache)
{
    // Entry names use "\" (archives are made on Windows) and name folders such as "Files" in
    // any letter case; extraction splits at both separators and merges case-insensitively.
    support::extractArchive(archive, dataDir, cache);
}

void DeleteLibraryCopy(const QString &dataDir, const QString &modNumber)
{
    // An empty or dotted "number" would name Files/ itself or a path outside the library.
    if (!isModNumber(modNumber))
        throw support::Error(
            QStringLiteral("Refused to delete the library copy of \"%1\": not a mod number").arg(modNumber));

    const QStringList entries = {QStringLiteral("Files/%1").arg(modNumber), QStringLiteral("ZIP/%1.zip").arg(modNumber),
        QStringLiteral("INF_INFO/%1.inf").arg(modNumber), QStringLiteral("INF_FILES/%1.inf").arg(modNumber),
        QStringLiteral("INF_ACTIVE/%1.inf").arg(modNumber), QStringLiteral("Files/%1.opt3").arg(modNumber)};
    QStringList failed;
    for (const QString &entry : entries) {
        const QString path = libraryPath(dataDir, entry);
        if (!removeEntry(path))
            failed.append(path);
    }
    if (!failed.isEmpty())
        throw support::Error(QStringLiteral("Cannot delete %1").arg(failed.join(QStringLiteral(", "))));
}

void RemoveMissedModsOfCategory(const QString &dataDir, const QString &category)
{
    const QString path = libraryPath(dataDir, QStringLiteral("MissedMods.txt"));
    if (!QFileInfo::exists(path))
        return;
    support::TextFile file = support::TextFile::read(path);
    const qsizetype removed
        = file.lines.removeIf([&](const QString &line) { return ParseModRecord(line).value(1) == category; });
    if (removed > 0)
        file.save(path);
}

qint64 LocalFileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

void ListFiles(const QString &folder, bool recursive, const QString &mask, QStringList &list, bool fullPaths)
{
    const QDir dir(folder);
    // On Windows "*.*" matches names without an extension too.
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    const QFileInfoList files
        = dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files)
        list.append(fullPaths ? file.absoluteFilePath() : file.fileName());
    if (!recursive)
        return;
    // Linked folders are not followed: they could lead in circles or out of the tree.
    const QFileInfoList folders = dir.entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &sub : folders)
        ListFiles(sub.filePath(), true, QStringLiteral("*"), list, fullPaths);
}

} // namespace library
