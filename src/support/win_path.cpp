#include "support/win_path.h"

#include "support/error.h"
#include "support/safe_path.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace support {

namespace {

// What one folder holds, for finding a name the way Windows does.
class FolderIndex
{
public:
    FolderIndex() = default;

    explicit FolderIndex(const QString &dir)
    {
        QFileInfoList entries = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        // Code-unit order, so the choice among case variants does not depend on the locale.
        std::sort(entries.begin(), entries.end(),
            [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
        for (const QFileInfo &entry : std::as_const(entries))
            add(entry.fileName(), entry.isDir());
    }

    // The exact spelling when present, else the first case variant in sorted order.
    std::optional<QString> find(const QString &name) const
    {
        if (m_isDir.contains(name))
            return name;
        const auto it = m_folded.constFind(name.toCaseFolded());
        if (it == m_folded.constEnd() || it->isEmpty())
            return std::nullopt;
        return it->first();
    }

    bool isDir(const QString &name) const { return m_isDir.value(name); }
    void setIsDir(const QString &name, bool isDir) { m_isDir[name] = isDir; }

    void add(const QString &name, bool isDir)
    {
        if (m_isDir.contains(name))
            return;
        m_isDir.insert(name, isDir);
        QStringList &variants = m_folded[name.toCaseFolded()];
        variants.insert(std::lower_bound(variants.begin(), variants.end(), name), name);
    }

    void remove(const QString &name)
    {
        if (!m_isDir.remove(name))
            return;
        const QString folded = name.toCaseFolded();
        QStringList &variants = m_folded[folded];
        variants.removeOne(name);
        if (variants.isEmpty())
            m_folded.remove(folded);
    }

private:
    QHash<QString, bool> m_isDir;
    QHash<QString, QStringList> m_folded; // case variants in code-unit order
};

QString childPath(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// Something to merge into the target: a file (source set) or a folder (source empty), at its
// path relative to the target.
struct Item
{
    QString source;
    QStringList parts;
    bool last = false; // placed after all items that are not
};

// One step of a merge: a folder to create, a staged folder to move into place or a file to place.
struct Placement
{
    enum Kind { CreateFolder, MoveFolder, PlaceFile };
    QString source;
    QString target;
    Kind kind = PlaceFile;
    bool replaces = false; // a file of that name (in some case) is already there
};

// The files and folders below dir, each folder before what it holds, in name order.
void collectTree(const QString &dir, const QStringList &parts, QList<Item> &items)
{
    const QFileInfoList entries
        = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link could make the copy read or loop outside the tree being merged.
        if (entry.isSymLink() || (!entry.isDir() && !entry.isFile()))
            throw Error(QStringLiteral("Cannot copy %1: not a plain file or folder").arg(entry.filePath()));
        const QStringList path = parts + QStringList {entry.fileName()};
        items.append({entry.isDir() ? QString() : entry.filePath(), path});
        if (entry.isDir())
            collectTree(entry.filePath(), path, items);
    }
}

} // namespace

// Folder path -> what it holds.
struct FolderCache::Folders
{
    QHash<QString, FolderIndex> indexes;
};

FolderCache::FolderCache()
    : m_folders(std::make_unique<Folders>())
{ }

FolderCache::~FolderCache() = default;

namespace {

// The relative paths of the folders that hold an item placed last (a last folder item counts
// as holding itself): moving one of them whole would place that item early.
QSet<QString> foldersHoldingLast(const QList<Item> &items)
{
    QSet<QString> folders;
    for (const Item &item : items) {
        if (!item.last)
            continue;
        QString relative;
        const qsizetype folderParts = item.source.isEmpty() ? item.parts.size() : item.parts.size() - 1;
        for (qsizetype i = 0; i < folderParts; ++i) {
            relative = i ? relative + QLatin1Char('/') + item.parts[i] : item.parts[i];
            folders.insert(relative);
        }
    }
    return folders;
}

// Records what a staged folder moved to target holds: the parts of item from first on. Its
// folders get indexes of their own, so none from before (a copy deleted since) is taken for them.
void indexMovedItem(QHash<QString, FolderIndex> &indexes, QString dir, const Item &item, qsizetype first)
{
    for (qsizetype i = first; i < item.parts.size(); ++i) {
        const QString &name = item.parts[i];
        const bool isDir = item.source.isEmpty() || i + 1 < item.parts.size();
        const QString path = childPath(dir, name);
        FolderIndex &folder = indexes[dir];
        if (isDir && !folder.find(name))
            indexes.insert(path, FolderIndex());
        indexes[dir].add(name, isDir);
        dir = path;
    }
}

// Plans the whole merge before anything is touched, so a conflict changes nothing. Folder
// indexes are shared between items: two source folders that differ only in case ("New",
// "NEW") land in one target folder, as they would on Windows. Indexes of a cache may be older
// than the disk: each name they match is checked once per merge. A staged folder (relative
// path -> the folder where the items below it are staged, nothing else there) that the target
// has in no case moves whole, with everything below it, unless it holds an item placed last.
QList<Placement> planMerge(const QString &targetDir, const QList<Item> &items, FolderCache *cache,
    const QHash<QString, QString> &stagedFolders = {})
{
    FolderCache::Folders local;
    QHash<QString, FolderIndex> &indexes = cache ? cache->folders().indexes : local.indexes;
    QSet<QString> confirmed;
    QList<Placement> plan;
    const bool staged = !stagedFolders.isEmpty();
    const QSet<QString> holdingLast = staged ? foldersHoldingLast(items) : QSet<QString>();
    QHash<QString, QString> moved; // relative path of a staged folder moved whole -> its target
    for (const Item &item : items) {
        QString dir = targetDir;
        QString relative;
        for (qsizetype i = 0; i < item.parts.size(); ++i) {
            const QString &name = item.parts[i];
            const bool isDir = item.source.isEmpty() || i + 1 < item.parts.size();
            if (staged) {
                relative = i ? relative + QLatin1Char('/') + name : name;
                const auto carried = moved.constFind(relative);
                if (carried != moved.constEnd()) {
                    indexMovedItem(indexes, *carried, item, i + 1);
                    break;
                }
            }
            auto folder = indexes.find(dir);
            if (folder == indexes.end())
                folder = indexes.insert(dir, FolderIndex(dir));

            std::optional<QString> match = folder->find(name);
            while (cache && match && !confirmed.contains(childPath(dir, *match))) {
                const QFileInfo onDisk(childPath(dir, *match));
                if (onDisk.exists() || onDisk.isSymLink()) {
                    folder->setIsDir(*match, onDisk.isDir());
                    confirmed.insert(onDisk.filePath());
                    break;
                }
                folder->remove(*match);
                match = folder->find(name);
            }
            const QString target = childPath(dir, match.value_or(name));
            if (match && folder->isDir(*match) != isDir)
                throw Error(QStringLiteral("Cannot put %1 at %2: one is a folder, the other a file")
                                .arg(item.parts.join(QLatin1Char('/')), target));
            if (!match) {
                folder->add(name, isDir);
                confirmed.insert(target);
                const auto stagedFolder = isDir && staged && !holdingLast.contains(relative)
                    ? stagedFolders.constFind(relative)
                    : stagedFolders.constEnd();
                if (stagedFolder != stagedFolders.constEnd()) {
                    plan.append({*stagedFolder, target, Placement::MoveFolder});
                    moved.insert(relative, target);
                    indexes.insert(target, FolderIndex());
                    indexMovedItem(indexes, target, item, i + 1);
                    break;
                }
                if (isDir) {
                    plan.append({QString(), target, Placement::CreateFolder});
                    // A folder the merge creates starts empty: nothing to read (folder is
                    // not used after this insertion).
                    indexes.insert(target, FolderIndex());
                }
            }
            if (!isDir)
                plan.append({item.source, target, Placement::PlaceFile, match.has_value()});
            dir = target;
        }
    }
    return plan;
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// A new file is copied straight to its name. An existing one is replaced through a file beside
// it that is renamed over it when complete, so it is never seen half-written, and keeps its
// permissions. copy_file copies inside the kernel; unlike QSaveFile it does not fsync every
// file, which made installing thousands of files fifty times slower than cp.
void copyFile(const QString &source, const QString &target, bool replaces)
{
    const std::filesystem::path to = fsPath(target);
    std::filesystem::path written = to;
    if (replaces)
        written += ".varnok-part";
    std::error_code error;
    if (replaces)
        std::filesystem::remove(written, error); // left over from an interrupted copy
    if (!error)
        std::filesystem::copy_file(fsPath(source), written, error); // never overwrites
    if (!error && replaces) {
        std::error_code gone; // a dangling link: nothing to keep
        const std::filesystem::file_status existing = std::filesystem::status(to, gone);
        if (!gone)
            std::filesystem::permissions(written, existing.permissions(), error);
        if (!error)
            std::filesystem::rename(written, to, error);
    }
    if (error) {
        std::error_code ignored;
        if (error != std::errc::file_exists) // else the file is not ours to remove
            std::filesystem::remove(written, ignored);
        throw Error(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(source, target, QString::fromStdString(error.message())));
    }
}

void moveFile(const QString &source, const QString &target)
{
    // Unlike QFile::rename, this replaces an existing target in one step.
    std::error_code error;
    std::filesystem::rename(fsPath(source), fsPath(target), error);
    if (error)
        throw Error(
            QStringLiteral("Cannot move %1 to %2: %3").arg(source, target, QString::fromStdString(error.message())));
}

void merge(const QList<Item> &items, const QString &targetDir, bool move, FolderCache *cache = nullptr,
    const QHash<QString, QString> &stagedFolders = {})
{
    // A merge beside others on the same cache holds it until its folders exist: another one's
    // plan counts on the folders the cache names. Staged folders move in then too: a rename is
    // quick, and the cache already describes the folder where it lands.
    std::unique_lock<std::mutex> planning;
    if (cache)
        planning = std::unique_lock(cache->mutex());
    const QList<Placement> plan = planMerge(QDir(targetDir).absolutePath(), items, cache, stagedFolders);
    if (!QDir().mkpath(targetDir))
        throw Error(QStringLiteral("Cannot create folder %1").arg(targetDir));
    for (const Placement &step : plan) {
        if (step.kind == Placement::CreateFolder && !QDir().mkdir(step.target) && !QFileInfo(step.target).isDir())
            throw Error(QStringLiteral("Cannot create folder %1").arg(step.target));
        if (step.kind == Placement::MoveFolder)
            moveFile(step.source, step.target);
    }
    if (planning.owns_lock())
        planning.unlock();
    for (const Placement &step : plan) {
        if (step.kind != Placement::PlaceFile)
            continue;
        if (move)
            moveFile(step.source, step.target);
        else
            copyFile(step.source, step.target, step.replaces);
    }
}

QList<Item> treeItems(const QString &sourceDir)
{
    if (!QFileInfo(sourceDir).isDir())
        throw Error(QStringLiteral("Cannot copy %1: no such folder").arg(sourceDir));
    QList<Item> items;
    collectTree(QDir(sourceDir).absolutePath(), {}, items);
    return items;
}

} // namespace

void copyFileReplacing(const QString &source, const QString &target)
{
    copyFile(source, target, true);
}

QString resolveCaseInsensitive(const QString &base, const QString &relative)
{
    QString path = QDir::cleanPath(QDir(base).absolutePath());
    if (relative.isEmpty())
        return path;
    const std::optional<QStringList> parts = safeParts(relative);
    if (!parts)
        throw Error(QStringLiteral("Refused unsafe path: %1").arg(relative));

    bool exists = true; // below a part that exists in no case, nothing can exist
    for (QString part : *parts) {
        if (exists && !QFileInfo::exists(childPath(path, part))) {
            const std::optional<QString> match = FolderIndex(path).find(part);
            if (match)
                part = *match;
            else
                exists = false;
        }
        path = childPath(path, part);
    }
    return path;
}

QString makePathCaseInsensitive(const QString &base, const QString &relative)
{
    const QString path = resolveCaseInsensitive(base, relative);
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw Error(QStringLiteral("Cannot create folder %1").arg(path));
    return path;
}

void mergeCopy(const QString &sourceDir, const QString &targetDir)
{
    merge(treeItems(sourceDir), targetDir, false);
}

void mergeMove(const QString &sourceDir, const QString &targetDir)
{
    merge(treeItems(sourceDir), targetDir, true);
}

void mergeMoveFiles(const QList<std::pair<QString, QString>> &files, const QString &targetDir, FolderCache *cache)
{
    QList<Item> items;
    for (const auto &[source, relative] : files) {
        const std::optional<QStringList> parts = safeParts(relative);
        if (!parts)
            throw Error(QStringLiteral("Refused unsafe path: %1").arg(relative));
        items.append({source, *parts});
    }
    merge(items, targetDir, true, cache);
}

void mergeMoveStaged(
    const QList<StagedEntry> &entries, const QList<StagedFolder> &folders, const QString &targetDir, FolderCache *cache)
{
    const auto checkedParts = [](const QString &relative) {
        const std::optional<QStringList> parts = safeParts(relative);
        if (!parts)
            throw Error(QStringLiteral("Refused unsafe path: %1").arg(relative));
        return *parts;
    };
    QHash<QString, QString> stagedFolders;
    for (const StagedFolder &folder : folders)
        stagedFolders.insert(checkedParts(folder.path).join(QLatin1Char('/')), folder.source);
    QList<Item> items;
    QList<Item> last;
    for (const StagedEntry &entry : entries) {
        (entry.last ? last : items)
            .append({entry.isDir ? QString() : entry.source, checkedParts(entry.path), entry.last});
    }
    merge(items + last, targetDir, true, cache, stagedFolders);
}

} // namespace support
