#pragma once

#include "library/mod_archive_layout.h"
#include "library/mod_record.h"
#include "support/archive.h"

#include <QString>
#include <QStringList>

namespace support {
class ExtractionTarget;
}

namespace core {
struct AppContext;
}

namespace library {

struct LibraryState;

// Catalogue, category and library files of DataDir and the server. Transfers use the main
// connection, which the caller has connected and moved into ServerRoot.

// The categories a catalogue may have; further lines of Categorys_Server.txt are left out.
constexpr qsizetype MaxCategories = 200;

// Downloads Categorys_Server.txt and SC.txt (a failed download logs "ERROR: Download <name>" and
// keeps the earlier copy) and loads CategoryList (at most MaxCategories; more are logged) and
// SingleChoiceCategories. Throws support::Error when there is no category file at all.
void LoadCategories(core::AppContext &context, LibraryState &state);
// The same from the DataDir copies alone (an operator's save has just written them).
void LoadLocalCategories(core::AppContext &context, LibraryState &state);

// The categories the player switched off (dCats.txt) leave CategoryList. Returns the names
// that were removed; names no longer on the server remove nothing. Throws support::Error when
// dCats.txt cannot be read.
QStringList ApplyDisabledCategories(core::AppContext &context, LibraryState &state);

// Downloads Modlist_Server.txt and loads ServerCatalogue from it. A damaged catalogue (no mod
// record, or a line that is none) is logged as "ERROR: ", set aside and leaves the earlier
// copy and its lines in place with ServerCatalogueDamaged set: the synchronisation must not take
// it for the server's mods. Of several lines with one mod number the first counts; the others
// are logged and dropped. Throws support::Error when the download fails.
void LoadServerCatalogue(core::AppContext &context, LibraryState &state);

// Why catalogue lines are damaged; empty when they are a usable catalogue (blank lines aside).
QString CatalogueDamage(const QStringList &lines);

// Loads LocalCatalogue from Modlist_Local.txt, seeding that file from Modlist_Server.txt on
// the first run so that no mod counts as changed (without either file it stays empty). Throws
// support::Error.
void LoadLocalCatalogue(core::AppContext &context, LibraryState &state);

// The Category / DisplayName of the ServerCatalogue line of a mod; empty when unknown.
// The display name is translated through translations (pairs of lines: English name,
// translated name; the line after the first match) when the language is not English.
QString FindModCategory(const LibraryState &state, const QString &modNumber);
QString FindModDisplayName(const LibraryState &state, const QString &modNumber, const QStringList &translations = {});

// Sets CurrentMod from a mod list entry: the LocalCatalogue line of that category whose
// DisplayName is the entry's English name. Returns the number (empty when not found).
QString SelectedModNumber(LibraryState &state, const QString &category, const QString &englishName);

// Checks a mod archive in full (entry names and kinds, the layout of its mod, the expansion
// limits, every entry's CRC) and stages its files inside DataDir; commit() puts them in place.
// Throws support::Error and changes nothing when the archive is refused or damaged; for an entry
// of another layout the error text is that entry's name.
support::StagedExtraction StageModArchive(const QString &archive, const QString &dataDir, const QString &modNumber);
// An activity that extracts many archives passes one target for DataDir to all of them.
support::StagedExtraction StageModArchive(
    const QString &archive, support::ExtractionTarget &library, const QString &modNumber);

// Stages and commits at once. Callers answer a damaged archive by downloading it again.
void ExtractModArchive(const QString &archive, const QString &dataDir, const QString &modNumber);
void ExtractModArchive(const QString &archive, support::ExtractionTarget &library, const QString &modNumber);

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
