#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace core {
struct BuiltinSettings;
}

namespace xvm {

// The XVM settings catalogue a server publishes for one configuration set: nine pages of twenty
// settings, each offering up to ten alternatives, and a category file naming pages and columns.
inline constexpr int PageCount = 9;
inline constexpr int RecordsPerPage = 20;
inline constexpr int GroupCount = PageCount * RecordsPerPage; // 180
inline constexpr int ColumnsPerPage = 3;
inline constexpr int AlternativeSlots = 10;
inline constexpr int RecordLines = 34;
inline constexpr int CategoryLines = 36;
inline const QString FakeCaption = QStringLiteral("FAKE");

// The configuration sets the window knows, in list order: "Default" and the two modpacks' sets
// that varnok.ini names ([xvm] modpackSet1, modpackSet2).
QStringList XvmConfigNames(const core::BuiltinSettings &builtin);

// <GameDir>/res_mods/configs/xvm/<config>, and whether @xvm.xc there marks the set installed.
QString setFolder(const QString &gameDir, const QString &config);
bool XvmSetInstalled(const QString &gameDir, const QString &config);

// Server and local names of a set's catalogue; page 1 has no digit in its names.
QString categoryFileName(const QString &config); // xvmcat<config>.txt, the same on both sides
QString serverSettingsName(const QString &config, int page); // xvmsettings[<p>]<config>.txt
QString localSettingsName(const QString &config, int page); // xvm_usr[<p>]<config>.txt

// Page p (1 to 9), record i (1 to 20) <-> group n (1 to 180).
inline int groupNumber(int page, int record)
{
    return RecordsPerPage * (page - 1) + record;
}
inline int pageOf(int group)
{
    return (group - 1) / RecordsPerPage + 1;
}
inline int recordOf(int group)
{
    return group - RecordsPerPage * (pageOf(group) - 1);
}
// Records 1 to 7 of a page fill column 1, 8 to 14 column 2, 15 to 20 column 3.
inline int columnOf(int record)
{
    return record <= 7 ? 1 : record <= 14 ? 2 : 3;
}

// A group's height for its number of alternatives.
int GroupHeight(int alternatives);

// One setting (34 lines). The alternatives the player is offered are the slots with a name;
// position k of a group is its k-th such slot, so the name shown, the line compared and the
// line written always belong to the same alternative.
struct XvmOptionRecord
{
    QString caption; // "FAKE": an empty slot; empty: evaluated but not shown
    QString inputKind;
    QString target; // relative to the set folder
    QString searchText;
    std::array<QString, AlternativeSlots> names;
    std::array<QString, AlternativeSlots> lines;
    QString configSet;
    QString picture1, picture2;
    QString secondSearchText; // empty: no second line
    QString secondLine1, secondLine2; // for alternatives 1 and 2
    bool truncated = false; // the file ended inside this record; missing fields are empty

    // The record starting at line `start` of a page's lines; fields past the end stay empty.
    static XvmOptionRecord fromLines(const QStringList &lines, qsizetype start);
    // Lines 0 to 29 of the record (the reserved lines 30 to 33 are not part of the model).
    QStringList fieldLines() const;

    bool fake() const { return caption == FakeCaption; }
    // The slots (0-based) offered, in order; position k -> slots()[k].
    QList<int> offeredSlots() const;
    QStringList offeredNames() const;
};

// A page's settings file: records 1 to 20, absent where the file ended before their caption.
struct XvmSettingsFile
{
    std::array<std::optional<XvmOptionRecord>, RecordsPerPage> records;

    static XvmSettingsFile parse(const QStringList &lines);
    const std::optional<XvmOptionRecord> &record(int i) const { return records.at(i - 1); }
};

// Page captions (lines 0 to 8) and column headings (9 + 3 x (p - 1) + (c - 1)).
struct XvmCategoryFile
{
    QStringList lines;

    bool complete() const { return lines.size() >= CategoryLines; }
    QString pageCaption(int page) const { return lines.value(page - 1); }
    QString columnCaption(int page, int column) const { return lines.value(9 + 3 * (page - 1) + (column - 1)); }
};

// A choice file (NewXVMconfig\<config>.gxc, NewXVMconfig\Preset.xvm): line n - 1 holds the
// position of group n, "-1" for none.
struct XvmChoices
{
    // nullopt where the file has no usable value for the group (missing or not a number).
    std::array<std::optional<int>, GroupCount> positions;
    bool damaged = false; // fewer than 180 lines, or a line that is no whole number

    static XvmChoices parse(const QStringList &lines);
    static QStringList lines(const std::array<int, GroupCount> &positions);
};

// The position a stored value selects among `alternatives`: too large selects the last, a
// negative one none (-1).
int storedPosition(int value, int alternatives);

} // namespace xvm
