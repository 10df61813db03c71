#pragma once

#include <QString>
#include <QStringList>

namespace admin {

// What one mod's package is made of. The mod's own files are read where they lie; nothing is
// copied into a staging tree.
struct ModPackage
{
    QString modNumber;
    QString modsFolder; // the published folder, named "mods" or "res_mods" (any letter case)
    QString secondModsFolder; // empty: none; packed as the package's "mods" part
    QString breConfigFolder; // empty: none; the option replacement files, packed as BreConfig
    QString optionTemplate; // empty: none; packed as Files/<n>.opt3
    QStringList info; // the five lines of INF_INFO/<n>.inf
};

// The file lists of a package: every file of the mod below its "mods" and "res_mods" parts, as
// paths relative to Files/<n>/ in the form the library's lists use ("res_mods\...").
struct PackageFileLists
{
    QStringList allFiles; // saved as Admin/MultiUse/<n>.inf
    QStringList deletableFiles; // allFiles without the multi-use files: INF_FILES/<n>.inf
    // File names the undefined multi-use check added to the multi-use list, in order.
    QStringList undefinedMultiUse;
};

// Builds the file lists of the package ("Step 12 d"). With checkUndefinedMultiUse, every path
// that also stands in another mod's list in multiUseFolder (Admin/MultiUse, one <m>.inf per
// published mod; the mod's own list is not counted) adds its file name to multiUseList unless
// it stands there already (compared without letter case). Saves allFiles as
// multiUseFolder/<n>.inf. Throws support::Error.
PackageFileLists BuildPackageFileLists(
    const ModPackage &package, const QString &multiUseFolder, QStringList &multiUseList, bool checkUndefinedMultiUse);

// The message shown for one undefined multi-use file.
QString UndefinedMultiUseMessage(const QString &fileName);

// Writes the package archive <n>.zip into uploadFolder (Admin/Upload, made when missing)
// with the generated files INF_INFO/<n>.inf and INF_FILES/<n>.inf written there first:
// entries Files/<n>/<mods|res_mods>/..., Files/<n>/mods/... (second folder), Files/<n>/BreConfig/...,
// Files/<n>.opt3, INF_INFO/<n>.inf, INF_FILES/<n>.inf, all with "/" separators, Deflate.
// The published folder keeps its own name's letter case folded to "mods"/"res_mods".
// Returns the archive's path. Throws support::Error (a file that cannot be read names it).
QString WritePackageArchive(const ModPackage &package, const PackageFileLists &lists, const QString &uploadFolder);

} // namespace admin
