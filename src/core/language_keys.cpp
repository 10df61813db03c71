/*
 * Keeps the fixed table of language file keys and carries a file's values to whoever registered
 * for them. The table is built once and indexed by key text; registration and reading a file both
 * go through that index, so they agree on which keys exist and how many value lines each takes.
 * While a file is applied, a line found in the index sends the lines after it to the setters
 * stored under that key. Setters must therefore be registered before a file is applied, as nothing
 * replays its values for later ones.
 */
#include "core/language_keys.h"

#include "support/error.h"

#include <QObject>

namespace core {

QString keyGroupName(KeyGroup group)
{
    switch (group) {
    case KeyGroup::P0:
        return QStringLiteral("P0");
    case KeyGroup::P1:
        return QStringLiteral("P1");
    case KeyGroup::P2:
        return QStringLiteral("P2");
    case KeyGroup::P2b:
        return QStringLiteral("P2-b");
    case KeyGroup::P3:
        return QStringLiteral("P3");
    case KeyGroup::P4:
        return QStringLiteral("P4");
    case KeyGroup::P5:
        return QStringLiteral("P5");
    case KeyGroup::P6:
        return QStringLiteral("P6");
    }
    // Reached only by a value outside the enumeration, which gets an empty name. A new enumerator
    // needs its own case above, or it ends up here too.
    return {};
}

namespace {

// Appends the groups in checking order. The number beside a key is how many lines after it belong
// to it: "//MultiPathOptions" with 4 takes the next four lines. A wrong number makes apply()
// report a complete key as failed or leave its last values unread.
QList<LanguageKey> buildKeys()
{
    struct Row
    {
        const char *key;
        int values;
    };
    QList<LanguageKey> keys;
    auto group = [&keys](KeyGroup g, std::initializer_list<Row> rows) {
        for (const Row &row : rows)
            keys.append({QString::fromLatin1(row.key), row.values, g});
    };
    group(KeyGroup::P0,
        {{"//MainCat", 1}, {"//InstallButton", 1}, {"//PlayReplay", 1}, {"//PlayServerorLocal", 2},
            {"//PlayReplayWindowsCaption", 1}, {"//mainformButtonReplay", 1}, {"//NoServerReplayfound", 1},
            {"//UNINSTALL", 1}, {"//WaitforUninstall", 2}, {"//Locked", 3}, {"//UninstallButton", 1},
            {"//JobsButton", 1}, {"//extendedLog", 1}, {"//MultiPathLabel", 1}, {"//MultiPathButton", 1},
            {"//MultiPathOptions", 4}, {"//removemultipath", 1}, {"//UploadUserSkinText", 1}, {"//CleaningTABtitle", 1},
            {"//FONtTABtitle", 1}, {"//LogTABtitle", 1}, {"//SetDefaultButton", 1}, {"//SelectWotPathManuall", 1},
            {"//SelectALLButton", 1}, {"//UpdatePreviePictureSTARTUP", 1}, {"//StartWoTLauncherwithVNSTARTUP", 1},
            {"//UpdateDB1xperDay", 1}, {"//RemoveVNPromoMods", 1}, {"//SaveWindowsPosandSize", 1},
            {"//MainEnterSkinBrowser", 1}});
    group(KeyGroup::P1,
        {{"//StartButton", 1}, {"//DownloadContent", 1}, {"//UpdateMessageFinish", 1}, {"//InstallMessageFinish", 1},
            {"//WrongWoTPath", 1}, {"//restartvarnok", 1}, {"//ClosingVarnok", 4}, {"//RestartVNtoSeeEffect", 1},
            {"//AutoSelectWoTPathInfoMessage", 1}, {"//UninstallQuestion", 1}, {"//UninstallFinish", 1},
            {"//BugReport", 1}, {"//XVMbutton", 1}, {"//Donate", 1}, {"//CleaningButton", 1}, {"//Comments", 1},
            {"//DownloadAllPreviewPicturesNOW", 3}, {"//Settings", 1}, {"//StartCleaning", 1}, {"//DonationTab", 1},
            {"//LoadPreset", 1}, {"//MainEnterPreset", 1}});
    group(KeyGroup::P2,
        {{"//PresetSelect", 1}, {"//PresetINFO", 1}, {"//PresetDeleteMods", 1}, {"//PresetInstallButton", 1},
            {"//RaceTranslations", 8}, {"//MainEnterVNButton", 1}, {"//ZeroCaptionofProgressbar", 1},
            {"//FirstCaptionofProgressbar", 1}, {"//CategoryVisibleText", 1}});
    group(KeyGroup::P2b,
        {{"//RestoreUserConfigInfo", 1}, {"//SelectaOption", 1}, {"//NotFound", 1}, {"//BugReportLine1", 1},
            {"//BugReportLine2", 1}, {"//BugReportLine3", 1}, {"//BugReportNameorEmail", 1}, {"//BugReportCategory", 1},
            {"//BugReportDescription", 1}, {"//BugReportButtonSend", 1}});
    group(KeyGroup::P3,
        {{"//SelectLanguage", 1}, {"//LanguageDownload", 1}, {"//LanguageTabTitle", 1}, {"//SettingsCancelButton", 1},
            {"//SettingsSaveButton", 1}, {"//CleaningSettingsINFO", 1}, {"//modsfolder", 1}, {"//resmodsfolder", 1},
            {"//replays", 1}, {"//screenshots", 1}, {"//dlcontentreset", 1}, {"//userconfigs", 1},
            {"//prevpictures", 1}, {"//deleteskin", 1}, {"//deleteXVMlog", 1}, {"//deletePYTlog", 1},
            {"//deletecaches", 1}});
    group(KeyGroup::P4,
        {{"//SetDefaultFont", 1}, {"//EditFontModlist", 1}, {"//EditFontCategorys", 1}, {"//ShowLogbyStartup", 1},
            {"//MostUsedModsbyStartup", 1}, {"//AutoDetect", 1}, {"//WotDirectory", 1}, {"//SettingTabTitle", 1},
            {"//SettingsFormTitle", 1}, {"//DeleteQuestion", 1}, {"//NothingSelected", 1}, {"//cleaningend", 1},
            {"//notxvmcompatible", 1}, {"//NotCompatibleMod", 1}, {"//Donationinlast3month", 1},
            {"//xvmnotfoundmessage", 1}});
    // The numbered categories are split between two groups: "//MainCat18" still reports a failure
    // as P5, "//MainCat19" as P6. The plain "//MainCat" of P0 is a separate key, because lookups
    // compare the whole line.
    for (int n = 1; n <= 30; ++n)
        keys.append({QStringLiteral("//MainCat%1").arg(n), 1, n <= 18 ? KeyGroup::P5 : KeyGroup::P6});
    keys.append({QStringLiteral("//SaveWindowsPOSSettings"), 1, KeyGroup::P6});
    // The tooltips of the welcome and main windows' buttons.
    for (const char *tip : {"//TipEnterVarnok", "//TipLoadPreset", "//TipSkinManager", "//TipRaceMode", "//TipDiscord",
             "//TipJobs", "//TipXvm", "//TipCleaning", "//TipSettings", "//TipBugReport", "//TipDonate", "//TipReplay",
             "//TipSyncAllPaths", "//TipStartGame", "//TipModOptions", "//TipInstall"})
        keys.append({QString::fromLatin1(tip), 1, KeyGroup::P6});
    return keys;
}

} // namespace

const QList<LanguageKey> &languageKeys()
{
    // Built on the first call and constant from then on. The index below stores addresses of these
    // elements, so the list must never be changed or rebuilt.
    static const QList<LanguageKey> keys = buildKeys();
    return keys;
}

const LanguageKey *findLanguageKey(const QString &line)
{
    // Maps the exact key text to its entry in the static list, so the returned pointers stay valid
    // after the call. The match is case-sensitive and on the full line: a key with a trailing
    // space is not found.
    static const QHash<QString, const LanguageKey *> byKey = [] {
        QHash<QString, const LanguageKey *> index;
        for (const LanguageKey &key : languageKeys())
            index.insert(key.key, &key);
        return index;
    }();
    return byKey.value(line, nullptr);
}

bool LanguageTargets::add(const QString &key, int valueIndex, Setter setter, const QObject *owner, Reader reader)
{
    const LanguageKey *known = findLanguageKey(key);
    // For a key with three values, such as "//Locked", the indexes 0 to 2 pass and 3 is refused.
    // An empty setter is refused here because calling one would throw std::bad_function_call,
    // which the handler in apply() does not catch.
    if (!known || valueIndex < 0 || valueIndex >= known->valueCount || !setter) {
        qWarning("Language key %s has no value %d", qPrintable(key), valueIndex);
        return false;
    }
    // The flag remembers that an owner was given. A QPointer becomes null when its object is
    // destroyed, so without the flag a target whose owner is gone would look like one that never
    // had an owner, and its setter would still run.
    m_targets[key].append({valueIndex, owner, owner != nullptr, std::move(setter), std::move(reader)});
    return true;
}

std::optional<QString> LanguageTargets::read(const QString &key, int valueIndex) const
{
    for (const Target &target : m_targets.value(key))
        if (target.valueIndex == valueIndex && target.reader && (!target.owned || target.owner))
            return target.reader();
    return std::nullopt;
}

QList<KeyGroup> LanguageTargets::apply(const QStringList &lines) const
{
    QList<KeyGroup> failures;
    // Moves on by one line even after a key was found, so value lines are looked up as keys as
    // well. A value that equals a key's text is both shown as a value and treated as the start of
    // that key.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line matches at most one key, so checking the groups in order against line i comes
        // down to finding its key.
        const LanguageKey *key = lines.at(i).isEmpty() ? nullptr : findLanguageKey(lines.at(i));
        if (!key)
            continue;
        // Works on a copy of the list, so a setter that registers further targets does not disturb
        // the loops below. A key without targets gives an empty list, but its value lines are
        // still counted.
        const QList<Target> targets = m_targets.value(key->key);
        try {
            for (int k = 0; k < key->valueCount; ++k) {
                if (i + 1 + k >= lines.size())
                    throw support::Error(QStringLiteral("%1: value %2 missing").arg(key->key).arg(k + 1));
                const QString &value = lines.at(i + 1 + k);
                // The owner is tested right before each call, since an earlier setter may have
                // destroyed it.
                for (const Target &target : targets)
                    if (target.valueIndex == k && (!target.owned || target.owner))
                        target.setter(value);
            }
        } catch (const support::Error &) {
            // Ends only this key: its remaining setters and values are skipped and the loop goes
            // on with the next line. A group appears once per failed key line, so it can be listed
            // repeatedly.
            failures.append(key->group);
        }
    }
    return failures;
}

} // namespace core
