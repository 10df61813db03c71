#include "admin/mod_package.h"

#include "library/mod_record.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/text_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace admin {

namespace {

const QString ModsPart = QStringLiteral("mods");
const QString ResModsPart = QStringLiteral("res_mods");

// One file of the package: where it lies and its path below Files/<n>/ ("/" separators).
struct PackageFile
{
    QString source;
    QString path;
};

void checkModNumber(const QString &modNumber)
{
    if (!library::isModNumber(modNumber))
        throw support::Error(QStringLiteral("Cannot build a package for \"%1\": not a mod number").arg(modNumber));
}

// The package part a published folder becomes: its own name, with the letter case folded.
QString packagePart(const QString &folder)
{
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    for (const QString &part : {ModsPart, ResModsPart}) {
        if (name.compare(part, Qt::CaseInsensitive) == 0)
            return part;
    }
    throw support::Error(QStringLiteral("The folder %1 is named neither \"mods\" nor \"res_mods\"").arg(folder));
}

// Every file below folder, with its path relative to it. Empty folders carry nothing a player
// installs and are left out. Anything that is not a readable file (a dangling link, a device)
// fails the package with its name rather than leaving a hole in the mod.
QList<PackageFile> filesBelow(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw support::Error(QStringLiteral("Cannot read the folder %1: it does not exist").arg(folder));
    const QDir root(folder);
    QList<PackageFile> files;
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (!info.isFile() || !info.isReadable())
            throw support::Error(QStringLiteral("Cannot read %1").arg(info.filePath()));
        files.append({info.filePath(), root.relativeFilePath(info.filePath())});
    }
    std::sort(files.begin(), files.end(),
        [](const PackageFile &a, const PackageFile &b) { return a.path.compare(b.path, Qt::CaseInsensitive) < 0; });
    return files;
}

// The files of the package's "mods" and "res_mods" parts, sorted by path. The second folder
// is packed as "mods" and wins over the published folder where both give one path (in any
// letter case: the players' file systems do not tell them apart).
QList<PackageFile> modFiles(const ModPackage &package)
{
    checkModNumber(package.modNumber);
    if (package.modsFolder.isEmpty())
        throw support::Error(QStringLiteral("Mod %1 has no mods or res_mods folder").arg(package.modNumber));

    QList<PackageFile> files;
    QHash<QString, qsizetype> indexOf; // lower-case path -> position in files
    const auto add = [&](const QString &part, const QString &folder) {
        for (const PackageFile &file : filesBelow(folder)) {
            const PackageFile packed {file.source, part + QLatin1Char('/') + file.path};
            const QString key = packed.path.toLower();
            if (const auto at = indexOf.constFind(key); at != indexOf.cend()) {
                files[*at] = packed;
            } else {
                indexOf.insert(key, files.size());
                files.append(packed);
            }
        }
    };
    add(packagePart(package.modsFolder), package.modsFolder);
    if (!package.secondModsFolder.isEmpty())
        add(ModsPart, package.secondModsFolder);
    std::sort(files.begin(), files.end(),
        [](const PackageFile &a, const PackageFile &b) { return a.path.compare(b.path, Qt::CaseInsensitive) < 0; });
    return files;
}

// The players' lists name files with "\" separators.
QString listPath(const QString &path)
{
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString fileNameOf(const QString &listedPath)
{
    return listedPath.section(QLatin1Char('\\'), -1);
}

// The multi-use names, as compared: without letter case and surrounding blanks.
QSet<QString> multiUseNames(const QStringList &multiUseList)
{
    QSet<QString> names;
    for (const QString &name : multiUseList) {
        if (!name.trimmed().isEmpty())
            names.insert(name.trimmed().toLower());
    }
    return names;
}

// Lists are 8-bit like the library's own; a file name the code page cannot hold would come
// back as "?", so such a list is written as UTF-8 with byte-order mark, which the library
// reads as well.
void writeList(const QString &path, const QStringList &lines)
{
    const bool fitsCodePage
        = support::TextFile::decode(support::TextFile::encode(lines, support::TextEncoding::Ansi)).lines == lines;
    support::TextFile::write(path, lines, fitsCodePage ? support::TextEncoding::Ansi : support::TextEncoding::Utf8Bom);
}

// The undefined multi-use check: a path of this mod that another published mod's list holds
// too is a shared file nobody declared; its name joins the multi-use list.
QStringList addUndefinedMultiUse(
    const QString &modNumber, const QStringList &allFiles, const QString &multiUseFolder, QStringList &multiUseList)
{
    QSet<QString> known = multiUseNames(multiUseList);
    QStringList added;
    const QString ownList = modNumber + QStringLiteral(".inf");
    const QFileInfoList lists
        = QDir(multiUseFolder).entryInfoList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &list : lists) {
        if (list.fileName().compare(ownList, Qt::CaseInsensitive) == 0)
            continue;
        QSet<QString> theirs;
        for (const QString &line : support::TextFile::read(list.filePath()).lines)
            theirs.insert(listPath(line.trimmed()).toLower());
        for (const QString &path : allFiles) {
            const QString name = fileNameOf(path);
            if (theirs.contains(path.toLower()) && !known.contains(name.toLower())) {
                known.insert(name.toLower());
                multiUseList.append(name);
                added.append(name);
            }
        }
    }
    return added;
}

} // namespace

PackageFileLists BuildPackageFileLists(
    const ModPackage &package, const QString &multiUseFolder, QStringList &multiUseList, bool checkUndefinedMultiUse)
{
    const QList<PackageFile> files = modFiles(package);
    if (!QDir().mkpath(multiUseFolder))
        throw support::Error(QStringLiteral("Cannot create the folder %1").arg(multiUseFolder));

    PackageFileLists lists;
    for (const PackageFile &file : files)
        lists.allFiles.append(listPath(file.path));
    if (checkUndefinedMultiUse)
        lists.undefinedMultiUse = addUndefinedMultiUse(package.modNumber, lists.allFiles, multiUseFolder, multiUseList);
    writeList(QDir(multiUseFolder).filePath(package.modNumber + QStringLiteral(".inf")), lists.allFiles);

    const QSet<QString> shared = multiUseNames(multiUseList);
    for (const QString &path : std::as_const(lists.allFiles)) {
        if (!shared.contains(fileNameOf(path).toLower()))
            lists.deletableFiles.append(path);
    }
    return lists;
}

QString UndefinedMultiUseMessage(const QString &fileName)
{
    return QStringList {QStringLiteral("!!! UNDEFINED MULTIUSE FOUND !!!"), QString(),
        QStringLiteral("FILE:        ") + fileName + QStringLiteral("       added to MultiUse List!"), QString(),
        QStringLiteral("VERY IMPORTANT: RE-UPLOAD ALL MODS WITH THIS FILE INSIDE!")}
        .join(QStringLiteral("\r\n"));
}

QString WritePackageArchive(const ModPackage &package, const PackageFileLists &lists, const QString &uploadFolder)
{
    const QList<PackageFile> files = modFiles(package);
    const QString &n = package.modNumber;
    const QDir upload(uploadFolder);
    for (const QString &folder : {QStringLiteral("INF_INFO"), QStringLiteral("INF_FILES")}) {
        if (!upload.mkpath(folder))
            throw support::Error(QStringLiteral("Cannot create the folder %1").arg(upload.filePath(folder)));
    }
    const QString infoFile = upload.filePath(QStringLiteral("INF_INFO/%1.inf").arg(n));
    const QString listFile = upload.filePath(QStringLiteral("INF_FILES/%1.inf").arg(n));
    writeList(infoFile, package.info);
    writeList(listFile, lists.deletableFiles);

    const QString payload = QStringLiteral("Files/%1/").arg(n);
    QList<std::pair<QString, QString>> entries;
    for (const PackageFile &file : files)
        entries.append({file.source, payload + file.path});
    if (!package.breConfigFolder.isEmpty()) {
        for (const PackageFile &file : filesBelow(package.breConfigFolder))
            entries.append({file.source, payload + QStringLiteral("BreConfig/") + file.path});
    }
    if (!package.optionTemplate.isEmpty())
        entries.append({package.optionTemplate, QStringLiteral("Files/%1.opt3").arg(n)});
    entries.append({infoFile, QStringLiteral("INF_INFO/%1.inf").arg(n)});
    entries.append({listFile, QStringLiteral("INF_FILES/%1.inf").arg(n)});

    const QString archive = upload.filePath(n + QStringLiteral(".zip"));
    support::createArchive(archive, entries);
    return archive;
}

} // namespace admin
