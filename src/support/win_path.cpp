#include "support/win_path.h"

#include "support/error.h"
#include "support/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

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
        if (it == m_folded.constEnd())
            return std::nullopt;
        return *it;
    }

    bool isDir(const QString &name) const { return m_isDir.value(name); }

    void add(const QString &name, bool isDir)
    {
        m_isDir.insert(name, isDir);
        const QString folded = name.toCaseFolded();
        if (!m_folded.contains(folded))
            m_folded.insert(folded, name);
    }

private:
    QHash<QString, bool> m_isDir;
    QHash<QString, QString> m_folded;
};

QString childPath(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// One step of a merge: a folder to create or a file to place.
struct Placement
{
    QString source;
    QString target;
    bool isDir = false;
};

// Plans the whole merge before anything is touched, so a conflict changes nothing. Folder
// indexes are shared between steps: two source folders that differ only in case ("New",
// "NEW") land in one target folder, as they would on Windows.
void planMerge(
    const QString &sourceDir, const QString &targetDir, QHash<QString, FolderIndex> &indexes, QList<Placement> &plan)
{
    auto indexIt = indexes.find(targetDir);
    if (indexIt == indexes.end())
        indexIt = indexes.insert(targetDir, FolderIndex(targetDir));

    const QFileInfoList entries = QDir(sourceDir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link could make the copy read or loop outside the tree being merged.
        if (entry.isSymLink() || (!entry.isDir() && !entry.isFile()))
            throw Error(QStringLiteral("Cannot copy %1: not a plain file or folder").arg(entry.filePath()));

        const std::optional<QString> match = indexIt->find(entry.fileName());
        const QString target = childPath(targetDir, match.value_or(entry.fileName()));
        if (match && indexIt->isDir(*match) != entry.isDir())
            throw Error(QStringLiteral("Cannot copy %1 to %2: one is a folder, the other a file")
                            .arg(entry.filePath(), target));
        if (!match) {
            indexIt->add(entry.fileName(), entry.isDir());
            if (entry.isDir())
                plan.append({entry.filePath(), target, true});
        }
        if (entry.isDir()) {
            planMerge(entry.filePath(), target, indexes, plan);
            indexIt = indexes.find(targetDir); // the recursion may have rehashed
        } else {
            plan.append({entry.filePath(), target, false});
        }
    }
}

void copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            throw Error(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            throw Error(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    if (!out.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
}

void moveFile(const QString &source, const QString &target)
{
    // Unlike QFile::rename, this replaces an existing target in one step.
    std::error_code error;
    std::filesystem::rename(
        std::filesystem::path(source.toStdU16String()), std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw Error(
            QStringLiteral("Cannot move %1 to %2: %3").arg(source, target, QString::fromStdString(error.message())));
}

void merge(const QString &sourceDir, const QString &targetDir, bool move)
{
    if (!QFileInfo(sourceDir).isDir())
        throw Error(QStringLiteral("Cannot copy %1: no such folder").arg(sourceDir));

    QHash<QString, FolderIndex> indexes;
    QList<Placement> plan;
    planMerge(QDir(sourceDir).absolutePath(), QDir(targetDir).absolutePath(), indexes, plan);

    if (!QDir().mkpath(targetDir))
        throw Error(QStringLiteral("Cannot create folder %1").arg(targetDir));
    for (const Placement &step : std::as_const(plan)) {
        if (step.isDir) {
            if (!QDir().mkdir(step.target) && !QFileInfo(step.target).isDir())
                throw Error(QStringLiteral("Cannot create folder %1").arg(step.target));
        } else if (move) {
            moveFile(step.source, step.target);
        } else {
            copyFile(step.source, step.target);
        }
    }
}

} // namespace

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
    merge(sourceDir, targetDir, false);
}

void mergeMove(const QString &sourceDir, const QString &targetDir)
{
    merge(sourceDir, targetDir, true);
}

} // namespace support
