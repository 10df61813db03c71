/*
 * Maps the fixed line layout of an option definition to typed blocks and back, and derives choice
 * lists, picture names and replacement paths. The index functions turn option, alternative and
 * modification numbers, counted from 1, into line numbers, and block(), setBlock() and
 * FillChoices() build on them. Reads go through line(), which tolerates short files, while writes
 * extend the list first. Callers keep the numbers within their ranges, since the index functions
 * do not check them.
 */
#include "options/option_definition.h"

#include "support/win_path.h"

#include <QFileInfo>

namespace options {

int BlockStart(int o, int k)
{
    return 1 + 520 * (o - 1) + BlockLineCount * (k - 1);
}

int ModificationStart(int o, int k, int m)
{
    return BlockStart(o, k) + 3 + 4 * (m - 1);
}

int PreselectionLine(int o)
{
    return BlockStart(o, 1) + 31;
}

ModificationAction OptionModification::kind() const
{
    if (action == QLatin1String("1"))
        return ModificationAction::ReplaceLine;
    if (action == QLatin1String("2"))
        return ModificationAction::ReplaceFile;
    return ModificationAction::None;
}

OptionDefinition OptionDefinition::load(const QString &path)
{
    const support::TextFile file = support::TextFile::read(path);
    return {file.lines, file.encoding};
}

OptionDefinition OptionDefinition::create(int lineCount)
{
    return {QStringList(lineCount, QString()), support::TextEncoding::Ansi};
}

// The first step appends a full 10601 lines whatever the shortfall, so 500 lines become 11101. The
// second adds just the missing ones: 10601 lines asked for 10701 gain 100.
void OptionDefinition::grow(int minimumSize)
{
    if (lines.size() < GrowthThreshold)
        lines.append(QStringList(GrowthLineCount, QString()));
    if (lines.size() < minimumSize)
        lines.append(QStringList(minimumSize - lines.size(), QString()));
}

void OptionDefinition::save(const QString &path)
{
    grow(0);
    support::TextFile::write(path, lines, encoding);
}

QString OptionDefinition::line(int index) const
{
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

void OptionDefinition::setLine(int index, const QString &text)
{
    if (index < 0)
        return;
    if (index >= lines.size())
        grow(index + 1);
    lines[index] = text;
}

OptionBlock OptionDefinition::block(int o, int k) const
{
    const int start = BlockStart(o, k);
    OptionBlock block;
    block.title = line(start);
    block.inputKind = line(start + 1);
    block.name = line(start + 2);
    for (int m = 1; m <= ModificationCount; ++m) {
        const int first = ModificationStart(o, k, m);
        block.modifications[m - 1] = {line(first), line(first + 1), line(first + 2), line(first + 3)};
    }
    block.preselection = line(start + 31);
    return block;
}

void OptionDefinition::setBlock(int o, int k, const OptionBlock &block)
{
    const int start = BlockStart(o, k);
    // The direct indexing below needs these lines: block (20, 10) asks for 10349 + 52 = 10401
    // entries, so that index 10400 exists.
    grow(start + BlockLineCount);
    lines[start] = block.title;
    lines[start + 1] = block.inputKind;
    lines[start + 2] = block.name;
    for (int m = 1; m <= ModificationCount; ++m) {
        const OptionModification &modification = block.modifications[m - 1];
        const int first = ModificationStart(o, k, m);
        lines[first] = modification.action;
        lines[first + 1] = modification.newValue;
        lines[first + 2] = modification.target;
        lines[first + 3] = modification.lineNumber;
    }
    lines[start + 31] = block.preselection;
    for (int offset = 32; offset < BlockLineCount; ++offset)
        lines[start + offset].clear();
}

// Empty names are skipped and the gap closes: names in alternatives 1 and 3 give positions 0 and
// 1.
QStringList OptionDefinition::choiceItems(int o) const
{
    QStringList items;
    for (int k = 1; k <= AlternativeCount; ++k) {
        const QString name = line(BlockStart(o, k) + 2);
        if (!name.isEmpty())
            items.append(name);
    }
    return items;
}

void OptionDefinition::replaceGameVersion(const QString &gameVersion)
{
    for (QString &text : lines)
        text = ReplaceGameVersion(text, gameVersion);
}

QString ReplaceGameVersion(QString text, const QString &gameVersion)
{
    return text.replace(GameVersionPlaceholder, gameVersion, Qt::CaseInsensitive);
}

int PreselectedPosition(const QString &preselection, int itemCount)
{
    bool whole = false;
    const int number = preselection.trimmed().toInt(&whole, 10);
    if (!whole || number <= 0)
        return -1;
    // With 3 items, "5" gives min(5, 3) - 1 = 2; an empty list gives min(n, 0) - 1 = -1, no
    // selection.
    return std::min(number, itemCount) - 1;
}

// The digits join without a separator yet stay distinct, as 10 is the sole k ending in 0: (1, 10)
// gives 110 and (11, 1) gives 111.
QString OptionPictureName(const QString &modNumber, int o, int k)
{
    return QStringLiteral("%1-OPT%2%3.jpg").arg(modNumber).arg(o).arg(k);
}

QString ReplacementFolder(int o, int k, int m)
{
    return QStringLiteral("BreConfig\\F2R\\%1\\%2\\%3").arg(o).arg(k).arg(m);
}

QString ReplacementFileValue(int o, int k, int m, const QString &fileName)
{
    return QLatin1Char('\\') + ReplacementFolder(o, k, m) + QLatin1Char('\\') + fileName;
}

bool XvmInstalled(const QString &gameDir)
{
    if (gameDir.isEmpty())
        return false;
    return QFileInfo(support::resolveCaseInsensitive(
                         gameDir, QStringLiteral("res_mods/mods/xfw_packages/xvm_main/xfw_package.json")))
        .isFile();
}

OptionChoices FillChoices(const OptionDefinition &definition)
{
    OptionChoices choices;
    if (!definition.enabled())
        return choices;
    for (int o = 1; o <= OptionCount; ++o) {
        OptionChoice &choice = choices[o - 1];
        choice.title = definition.line(BlockStart(o, 1));
        choice.items = definition.choiceItems(o);
        // The items must be filled first, because their number caps the selection.
        choice.selected = PreselectedPosition(definition.line(PreselectionLine(o)), int(choice.items.size()));
    }
    return choices;
}

} // namespace options
