#pragma once

#include "support/text_file.h"

#include <QString>
#include <QStringList>
#include <array>

namespace options {

// A mod's option definition <n>.opt3: a list of lines addressed by fixed, zero-based indexes.
// Line 0 holds the state ("ENABLED" offers the options), lines 1 to 10400 hold 20 options x 10
// alternatives in blocks of 52 lines, line 10555 the XVM relation flag. The same layout serves
// the library copy Files/<n>.opt3, the player's choices MyConfig/<n>.opt3 (a full copy whose
// preselection lines hold the chosen item numbers) and the publisher's working copy.

inline constexpr int OptionCount = 20;
inline constexpr int AlternativeCount = 10;
inline constexpr int ModificationCount = 7;
inline constexpr int BlockLineCount = 52;
inline constexpr int XvmFlagLine = 10555;
// The editor creates 11001 lines; a definition holding only the XVM flag has 10601.
inline constexpr int EditorLineCount = 11001;
inline constexpr int FlagOnlyLineCount = 10601;
// A loaded file shorter than this gets GrowthLineCount empty lines appended before it is saved,
// so every fixed index exists.
inline constexpr int GrowthThreshold = 10500;
inline constexpr int GrowthLineCount = 10601;

inline const QString EnabledState = QStringLiteral("ENABLED");
inline const QString DisabledState = QStringLiteral("DISABLED");
inline const QString OpenXvmFlag = QStringLiteral("OPEN_XVM");
inline const QString NotXvmCompatibleFlag = QStringLiteral("NOT_XVM_COMP");
inline const QString GameVersionPlaceholder = QStringLiteral("VNWOTVERSION");

// The first line of the block of option o (1 to 20), alternative k (1 to 10):
// 1 + 520 (o - 1) + 52 (k - 1).
int BlockStart(int o, int k);
// The action line of modification m (1 to 7) of that block: BlockStart(o, k) + 3 + 4 (m - 1).
int ModificationStart(int o, int k, int m);
// The preselection (in the choice file: the chosen item number) of option o: 32 + 520 (o - 1).
int PreselectionLine(int o);

// Action "1" replaces one line of a text file, "2" a whole file; anything else does nothing.
enum class ModificationAction { None, ReplaceLine, ReplaceFile };

struct OptionModification
{
    QString action; // "0", "1" or "2" as stored
    QString newValue; // the new line, or the replacement file below the mod's library folder
    QString target; // the file to change, relative to the mod's library folder
    QString lineNumber; // one-based, for a line replacement

    ModificationAction kind() const;
};

// The 52 lines of one alternative of one option.
struct OptionBlock
{
    QString title; // +0, shown from the block of alternative 1
    QString inputKind = QStringLiteral("1"); // +1
    QString name; // +2; empty: the alternative does not exist
    std::array<OptionModification, ModificationCount> modifications; // +3 to +30
    QString preselection; // +31, meaningful in the block of alternative 1
};

class OptionDefinition
{
public:
    QStringList lines;
    support::TextEncoding encoding = support::TextEncoding::Ansi;

    // Throws support::Error when the file cannot be read.
    static OptionDefinition load(const QString &path);
    // lineCount empty lines (EditorLineCount, or FlagOnlyLineCount for a flag-only file).
    static OptionDefinition create(int lineCount = EditorLineCount);

    // Grows a short definition (see GrowthThreshold), then writes it in its encoding.
    // Throws support::Error.
    void save(const QString &path);

    // A line that lies beyond the end of the file reads as empty.
    QString line(int index) const;
    // Grows the definition first when the index lies beyond its end.
    void setLine(int index, const QString &text);

    bool enabled() const { return line(0) == EnabledState; }
    QString xvmFlag() const { return line(XvmFlagLine); }

    OptionBlock block(int o, int k) const;
    // Writes all 52 lines of the block (the reserved ones empty); nothing else changes.
    void setBlock(int o, int k, const OptionBlock &block);

    // The choice list of option o: the non-empty alternative names, alternative 1 first.
    QStringList choiceItems(int o) const;

    // Every "VNWOTVERSION", in any letter case, becomes the game version.
    void replaceGameVersion(const QString &gameVersion);

private:
    void grow(int minimumSize);
};

QString ReplaceGameVersion(QString text, const QString &gameVersion);

// The position (0-based) a preselection text selects in a list of itemCount entries: a whole
// number n other than 0 selects n - 1, or the last entry when beyond it; -1 for none.
int PreselectedPosition(const QString &preselection, int itemCount);

// The picture of alternative k of option o of mod n: "<n>-OPT<o><k>.jpg".
QString OptionPictureName(const QString &modNumber, int o, int k);

// The folder of the replacement file of modification m, relative to the mod's library folder:
// "BreConfig\F2R\<o>\<k>\<m>". The editor stores the file as "\" + folder + "\" + file name.
QString ReplacementFolder(int o, int k, int m);
QString ReplacementFileValue(int o, int k, int m, const QString &fileName);

// XVM is installed when <GameDir>\res_mods\mods\xfw_packages\xvm_main\xfw_package.json exists.
bool XvmInstalled(const QString &gameDir);

// What the options window shows of one option: its title, its choice list and the entry
// selected (-1 for none).
struct OptionChoice
{
    QString title;
    QStringList items;
    int selected = -1;
};
using OptionChoices = std::array<OptionChoice, OptionCount>;

// The choice lists of a definition with their preselections; all empty unless it is "ENABLED".
OptionChoices FillChoices(const OptionDefinition &definition);

} // namespace options
