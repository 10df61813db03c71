#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace library {

struct LibraryState;

// One entry of the main window's mod list.
struct ModListEntry
{
    QString englishName; // DisplayName in the catalogue
    QString text; // shown: the translation when there is one
    QString modNumber;
    bool ticked = false; // installed (INF_ACTIVE marker) or queued
};

// The mod list of a category: its LocalCatalogue lines in alphabetical order of their display
// names (LocalCatalogue itself is kept sorted from then on), ticked when installed or queued.
// translations is the mod-name list of the interface language (core::Language::modNames(), empty
// in English); an entry shows the translation of its first matching pair (core::TranslateModName).
QList<ModListEntry> FillModList(
    LibraryState &state, const QString &dataDir, const QString &category, const QStringList &translations = {});

} // namespace library
