#include "library/catalogue.h"

#include "core/app_context.h"
#include "library/library_state.h"
#include "library/mod_archive_layout.h"
#include "library/mod_record.h"
#include "net/ftp_connection.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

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
        context.connections.main().get(name, context.dataFile(name), net::Download::text());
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

// Entry names use "\" (archives are made on Windows) and name folders such as "Files" in any
// letter case; extraction splits at both separators and merges case-insensitively.
support::EntryFilter modArchiveFilter(const QString &modNumber)
{
    return [modNumber](const QString &entry) { return IsModArchiveEntry(entry, modNumber); };
}

// The file list goes last: a library copy with its list is complete.
support::StagedExtraction listLast(support::StagedExtraction staged)
{
    staged.placeLast(
        [](const QString &path) { return path.startsWith(QLatin1String("INF_FILES/"), Qt::CaseInsensitive); });
    return staged;
}

} // namespace

void LoadCategories(core::AppContext &context, LibraryState &state)
{
    downloadKeepingCopy(context, CategoryFile);
    downloadKeepingCopy(context, SingleChoiceFile);
    LoadLocalCategories(context, state);
}

void LoadLocalCategories(core::AppContext &context, LibraryState &state)
{
    const QString categories = context.dataFile(CategoryFile);
    if (!QFileInfo::exists(categories))
        throw support::Error(QStringLiteral("No category list: %1 could not be downloaded").arg(CategoryFile));
    QStringList categoryList = support::TextFile::read(categories).lines;
    // Each category is a button of the main window: a server's list cannot make thousands.
    if (categoryList.size() > MaxCategories) {
        context.log.LogLine(QStringLiteral("ERROR: %1 has %2 categories, only the first %3 are shown")
                                .arg(CategoryFile)
                                .arg(categoryList.size())
                                .arg(MaxCategories));
        categoryList.resize(MaxCategories);
    }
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
    const QStringList disabledLines = support::TextFile::read(disabledFile).lines;
    const QSet<QString> disabled(disabledLines.cbegin(), disabledLines.cend());

    QStringList removed;
    for (qsizetype i = state.CategoryList.size() - 1; i >= 0; --i) {
        if (disabled.contains(state.CategoryList.at(i)))
            removed.prepend(state.CategoryList.takeAt(i));
    }
    return removed;
}

QString CatalogueDamage(const QStringList &lines)
{
    bool anyRecord = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        if (!ModRecord::parse(line))
            return QStringLiteral("line %1 is no mod record: %2").arg(i + 1).arg(line.left(80));
        anyRecord = true;
    }
    return anyRecord ? QString() : QStringLiteral("it holds no mod record");
}

void LoadServerCatalogue(core::AppContext &context, LibraryState &state)
{
    // Fetched beside the earlier copy, which stays until the new one proved usable. Its size
    // is asked first: a catalogue cut short reads as a catalogue without its later mods.
    const QString local = context.dataFile(ServerCatalogueFile);
    const QString fetched = local + QStringLiteral(".new");
    QString damage;
    QStringList lines;
    net::FtpConnection &ftp = context.connections.main();
    const qint64 size = ftp.sizeForDownload(ServerCatalogueFile);
    // The copy the signed index vouches for is the server's catalogue: it need not come again.
    const bool current = ftp.holds(ServerCatalogueFile, local);
    try {
        if (!current)
            ftp.get(ServerCatalogueFile, fetched, net::Download::text(size));
    } catch (const support::Error &e) {
        // No catalogue, or no session: nothing to judge, the caller's to handle. (A catalogue
        // the accepted index does not list is refused, like one that does not match it.)
        if ((size < 0 && !context.connections.downloadGuard().index()) || !ftp.isConnected())
            throw;
        context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        damage = QStringLiteral("it did not arrive whole");
    }
    try {
        if (damage.isEmpty()) {
            lines = support::TextFile::read(current ? local : fetched).lines;
            damage = CatalogueDamage(lines);
        }
    } catch (const support::Error &e) {
        damage = e.text();
    }
    state.ServerCatalogueDamaged = !damage.isEmpty();
    if (state.ServerCatalogueDamaged) {
        QFile::remove(fetched);
        context.log.LogLine(QStringLiteral("ERROR: Damaged %1 from the server, the mods stay as they are: %2")
                                .arg(ServerCatalogueFile, damage));
        state.ServerCatalogue = QFileInfo::exists(local) ? support::TextFile::read(local).lines : QStringList();
        return;
    }
    if (!current && QFileInfo::exists(local) && !QFile::remove(local))
        throw support::Error(QStringLiteral("Cannot replace %1").arg(local));
    if (!current && !QFile::rename(fetched, local))
        throw support::Error(QStringLiteral("Cannot rename %1 to %2").arg(fetched, local));

    // A number stands for one mod: a second line with it would make the mod count twice, and
    // vanish when that line goes. The line that keeps the mod in the category the library
    // holds it in wins, wherever it stands; else the first.
    QHash<QString, QString> heldIn; // number -> category of Modlist_Local.txt
    if (const QString localList = libraryPath(context.DataDir, LocalCatalogueFile); QFileInfo::exists(localList)) {
        for (const QString &line : support::TextFile::read(localList).lines) {
            if (const std::optional<ModRecord> record = ModRecord::parse(line))
                heldIn.insert(record->ModNumber, record->Category);
        }
    }
    struct Winner
    {
        qsizetype line;
        bool inHeldCategory;
    };
    QHash<QString, Winner> kept; // number -> its winning line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<ModRecord> record = ModRecord::parse(lines.at(i));
        if (!record)
            continue;
        const auto held = heldIn.constFind(record->ModNumber);
        const bool inHeldCategory = held != heldIn.constEnd() && *held == record->Category;
        const auto winner = kept.find(record->ModNumber);
        if (winner == kept.end())
            kept.insert(record->ModNumber, {i, inHeldCategory});
        else if (inHeldCategory && !winner->inHeldCategory)
            *winner = {i, true};
    }
    QStringList unique;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<ModRecord> record = ModRecord::parse(lines.at(i));
        if (!record || kept.value(record->ModNumber).line == i)
            unique.append(lines.at(i));
        else
            context.log.LogLine(QStringLiteral("ERROR: Duplicate mod number in %1, line ignored: %2")
                                    .arg(ServerCatalogueFile, lines.at(i)));
    }
    state.ServerCatalogue = unique;
}

void LoadLocalCatalogue(core::AppContext &context, LibraryState &state)
{
    const QString local = libraryPath(context.DataDir, LocalCatalogueFile);
    if (QFileInfo::exists(local)) {
        state.LocalCatalogue = support::TextFile::read(local).lines;
        return;
    }
    const QString server = libraryPath(context.DataDir, ServerCatalogueFile);
    if (!QFileInfo::exists(server)) {
        state.LocalCatalogue.clear(); // a first start whose catalogue was damaged
        return;
    }
    const support::TextFile seed = support::TextFile::read(server);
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

support::StagedExtraction StageModArchive(const QString &archive, const QString &dataDir, const QString &modNumber)
{
    return listLast(support::StagedExtraction(archive, dataDir, modArchiveFilter(modNumber)));
}

support::StagedExtraction StageModArchive(
    const QString &archive, support::ExtractionTarget &library, const QString &modNumber)
{
    return listLast(support::StagedExtraction(archive, library, modArchiveFilter(modNumber)));
}

void ExtractModArchive(const QString &archive, const QString &dataDir, const QString &modNumber)
{
    StageModArchive(archive, dataDir, modNumber).commit();
}

void ExtractModArchive(const QString &archive, support::ExtractionTarget &library, const QString &modNumber)
{
    StageModArchive(archive, library, modNumber).commit();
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
