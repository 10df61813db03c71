/*
 * Turns the lines of the XVM catalogue and choice files into records and positions, and builds the
 * names and paths those files are found under. A page's lines go through XvmSettingsFile::parse,
 * which has XvmOptionRecord::fromLines read each record. Nothing here keeps state between calls.
 * Short or malformed input shows up as empty fields, absent entries and the truncated or damaged
 * flag, so callers must look at those.
 */
#include "xvm/xvm_files.h"

#include "core/builtin_settings.h"
#include "support/win_path.h"

#include <QFileInfo>

namespace xvm {

QStringList XvmConfigNames(const core::BuiltinSettings &builtin)
{
    return QStringList {QStringLiteral("Default")} + builtin.xvmModpackSets;
}

QString setFolder(const QString &gameDir, const QString &config)
{
    return support::resolveCaseInsensitive(gameDir, QStringLiteral("res_mods/configs/xvm/") + config);
}

bool XvmSetInstalled(const QString &gameDir, const QString &config)
{
    // LoadXvmSettings passes GameDir on untested; an empty one counts as no set installed.
    if (gameDir.isEmpty())
        return false;
    return QFileInfo(support::resolveCaseInsensitive(setFolder(gameDir, config), QStringLiteral("@xvm.xc"))).isFile();
}

QString categoryFileName(const QString &config)
{
    return QStringLiteral("xvmcat") + config + QStringLiteral(".txt");
}

namespace {

QString pageDigit(int page)
{
    return page == 1 ? QString() : QString::number(page);
}

} // namespace

QString serverSettingsName(const QString &config, int page)
{
    return QStringLiteral("xvmsettings") + pageDigit(page) + config + QStringLiteral(".txt");
}

QString localSettingsName(const QString &config, int page)
{
    return QStringLiteral("xvm_usr") + pageDigit(page) + config + QStringLiteral(".txt");
}

int GroupHeight(int alternatives)
{
    // The first match wins, so the limits must stay ascending: 5 alternatives fail the first two
    // tests and give 90.
    if (alternatives <= 2)
        return 50;
    if (alternatives <= 4)
        return 75;
    if (alternatives <= 6)
        return 90;
    if (alternatives <= 8)
        return 95;
    return 100;
}

QList<int> XvmOptionRecord::offeredSlots() const
{
    // Empty slots may lie between named ones: names in slots 0, 2 and 5 give {0, 2, 5}, so
    // position 1 means slot 2.
    QList<int> offered;
    for (int s = 0; s < AlternativeSlots; ++s) {
        if (!names[s].isEmpty())
            offered.append(s);
    }
    return offered;
}

QStringList XvmOptionRecord::offeredNames() const
{
    QStringList offered;
    for (int s : offeredSlots())
        offered.append(names[s]);
    return offered;
}

XvmOptionRecord XvmOptionRecord::fromLines(const QStringList &lines, qsizetype start)
{
    XvmOptionRecord r;
    // The reserved lines count too: a last record with only 30 lines has all its fields and is
    // still truncated.
    r.truncated = start + RecordLines > lines.size();
    // value() gives an empty string past the end, where at() would be out of range.
    const auto field = [&lines, start](int offset) { return lines.value(start + offset); };
    r.caption = field(0);
    r.inputKind = field(1);
    r.target = field(2);
    r.searchText = field(3);
    for (int s = 0; s < AlternativeSlots; ++s) {
        // Names and lines alternate: slot 3 is at offsets 10 and 11, and slot 9 ends at 23, just
        // before configSet.
        r.names[s] = field(4 + 2 * s);
        r.lines[s] = field(5 + 2 * s);
    }
    r.configSet = field(24);
    r.picture1 = field(25);
    r.picture2 = field(26);
    r.secondSearchText = field(27);
    r.secondLine1 = field(28);
    r.secondLine2 = field(29);
    return r;
}

QStringList XvmOptionRecord::fieldLines() const
{
    // Keep this order in step with the offsets in fromLines.
    QStringList out {caption, inputKind, target, searchText};
    for (int s = 0; s < AlternativeSlots; ++s)
        out << names[s] << lines[s];
    out << configSet << picture1 << picture2 << secondSearchText << secondLine1 << secondLine2;
    return out;
}

XvmSettingsFile XvmSettingsFile::parse(const QStringList &lines)
{
    XvmSettingsFile file;
    for (int i = 1; i <= RecordsPerPage; ++i) {
        const int start = RecordLines * (i - 1);
        // Later records stay nullopt; one that has begun is still parsed.
        if (start >= lines.size())
            break;
        file.records[i - 1] = XvmOptionRecord::fromLines(lines, start);
    }
    return file;
}

XvmChoices XvmChoices::parse(const QStringList &lines)
{
    XvmChoices choices;
    choices.damaged = lines.size() < GroupCount;
    for (int n = 1; n <= GroupCount && n <= lines.size(); ++n) {
        bool ok = false;
        const int value = lines.at(n - 1).trimmed().toInt(&ok);
        // The range isn't checked here; storedPosition limits the value once the number of
        // alternatives is known.
        if (ok)
            choices.positions[n - 1] = value;
        else
            choices.damaged = true;
    }
    return choices;
}

QStringList XvmChoices::lines(const std::array<int, GroupCount> &positions)
{
    QStringList lines;
    for (int position : positions)
        lines.append(QString::number(position));
    return lines;
}

int storedPosition(int value, int alternatives)
{
    if (value < 0 || alternatives <= 0)
        return -1;
    return std::min(value, alternatives - 1);
}

} // namespace xvm
