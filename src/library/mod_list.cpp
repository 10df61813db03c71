/*
 * Builds the rows of one category from the local catalogue, the markers on disk and the two
 * install queues.
 */
#include "library/mod_list.h"

#include "core/language.h"
#include "library/library_state.h"
#include "library/mod_record.h"

#include <QFileInfo>

namespace library {

QList<ModListEntry> FillModList(
    LibraryState &state, const QString &dataDir, const QString &category, const QStringList &translations)
{
    // A catalogue line begins with the display name, so sorting whole lines orders the mods by
    // name.
    state.LocalCatalogue.sort(Qt::CaseInsensitive);
    QList<ModListEntry> entries;
    for (const QString &line : std::as_const(state.LocalCatalogue)) {
        const auto record = ModRecord::parse(line);
        if (!record || record->Category != category)
            continue;
        ModListEntry entry;
        entry.englishName = entry.text = record->DisplayName;
        entry.modNumber = record->ModNumber;
        // dataDir is joined without a separator, so it must already end with one.
        entry.ticked
            = QFileInfo::exists(dataDir + QStringLiteral("INF_ACTIVE/") + entry.modNumber + QStringLiteral(".inf"))
            || state.ReadyList.contains(entry.modNumber) || state.FetchList.contains(entry.modNumber);
        entry.text = core::TranslateModName(translations, entry.englishName, core::NameMatch::First);
        entries.append(entry);
    }
    return entries;
}

} // namespace library
