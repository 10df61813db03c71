#pragma once

#include "library/mod_record.h"

#include <QString>
#include <QStringList>

namespace support {
class FolderCache;
}

namespace core {
struct AppContext;
}

namespace library {

struct LibraryState;

// Catalogue, category and library files of DataDir and the server. Transfers use the main
// connection, which the caller has connected and moved into ServerRoot.

// Downloads Categorys_Server.txt and SC.txt (a failed download logs "ERROR: Download <name>" and
// keeps the earlier copy) and loads CategoryList and SingleChoiceCategories. Throws
// support::Error when there is no category file at all.
void LoadCategories(core::AppContext &context, LibraryState &state);

// The categories the player switched off (dCats.txt) leave CategoryList. Returns the names
// that were removed; names no longer on the server remove nothing. Throws support::Error when
// dCats.txt cannot be read.
QStringList ApplyDisabledCategories(core::AppContext &context, LibraryState &state);

// Downloads Modlist_Server.txt into DataDir and loads ServerCatalogue. Throws support::Error.
void LoadServerCatalogue(core::AppContext &context, LibraryState &state);

// Loads LocalCatalogue from Modlist_Local.txt, seeding that file from Modlist_Server.txt on
// the first run so that no mod counts as changed. Throws support::Error.
void LoadLocalCatalogue(core::AppContext &context, LibraryState &state);

// The Category / DisplayName of the ServerCatalogue line of a mod; empty when unknown.
// The display name is translated through translations (pairs of lines: English name,
// translated name; the line after the first match) when the language is not English.
QString FindModCategory(const LibraryState &state, const QString &modNumber);
QString FindModDisplayName(const LibraryState &state, const QString &modNumber, const QStringList &translations = {});

// Sets CurrentMod from a mod list entry: the LocalCatalogue line of that category whose
// DisplayName is the entry's English name. Returns the number (empty when not found).
QString SelectedModNumber(LibraryState &state, const QString &category, const QString &englishName);

// Extracts a mod archive into DataDir (never outside it). Throws support::Error for a damaged
// archive, which callers answer by downloading it again, and for an archive with an entry that
// would land outside DataDir (then nothing of it is extracted). An activity that extracts many
// archives passes one cache of the library's folders to all of them.
void ExtractModArchive(const QString &archive, const QString &dataDir, support::FolderCache *cache = nullptr);

// Deletes the library copy of a mod: Files/<n>/, ZIP/<n>.zip, INF_INFO/<n>.inf,
// INF_FILES/<n>.inf, INF_ACTIVE/<n>.inf and Files/<n>.opt3. Pictures, texts, the .inc list
// and the player's MyConfig/<n>.opt3 stay. Throws support::Error for a modNumber that is no mod
// number (nothing is deleted) or when something cannot be deleted.
void DeleteLibraryCopy(const QString &dataDir, const QString &modNumber);

// Drops the MissedMods.txt lines of a category.
void RemoveMissedModsOfCategory(const QString &dataDir, const QString &category);

// The size of a local file, or -1 when it does not exist.
qint64 LocalFileSize(const QString &path);

// Appends the files (not folders) in folder matching mask to list, as full paths or bare
// names; when recursive, descends into every subfolder and matches "*" there.
void ListFiles(const QString &folder, bool recursive, const QString &mask, QStringList &list, bool fullPaths);

} // namespace library
