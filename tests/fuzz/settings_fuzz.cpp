// The player's Settings.txt, applied, saved and applied again; and varnok.ini, the built-in
// settings of the configuration folder.
#include "fuzz_check.h"

#include "core/builtin_settings.h"
#include "core/settings.h"
#include "support/text_file.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Keys are whole lines wherever they stand, so a saved text value that reads as a key (a game
// path named "Log Pos") is taken for one when the file is read again.
const QStringList keys = {"Language", "Game PATH", "MultiPathOptions", "Log by Startup?", "Log Pos", "Extended Log",
    "Main Pos", "XVMSETTING Pos", "XVM FONT zoom", "Log size", "Main size", "startLauncherToo", "PreLoad Mods?",
    "ProLog?", "PreLoad Pictures?", "CleanMODS", "CleanRES_MODS", "CleanXVMLog", "CleanPythonLog",
    "CleanBrelanDLContent", "CleanWOTCache", "CleanScreenshots", "CleanReplays", "CleanPictures", "CleanBrelanConfigs",
    "deleteskin", "ExeDesign", "DBONCEPERDAY", "FontSettings"};

bool sameFont(const core::FontSetting &a, const core::FontSetting &b)
{
    return a.name == b.name && a.size == b.size && a.colour == b.colour;
}

// What a saved file carries: an unset position or size is saved as zeros.
bool sameSaved(const core::SettingsValues &a, const core::SettingsValues &b)
{
    return a.gamePath == b.gamePath && a.multiPath == b.multiPath && a.logByStartup == b.logByStartup
        && a.extendedLog == b.extendedLog && a.startLauncherToo == b.startLauncherToo && a.preloadMods == b.preloadMods
        && a.proLog == b.proLog && a.preloadPictures == b.preloadPictures && a.dbOncePerDay == b.dbOncePerDay
        && a.cleanMods == b.cleanMods && a.cleanResMods == b.cleanResMods && a.cleanXvmLog == b.cleanXvmLog
        && a.cleanPythonLog == b.cleanPythonLog && a.cleanDownloadContent == b.cleanDownloadContent
        && a.cleanGameCache == b.cleanGameCache && a.cleanScreenshots == b.cleanScreenshots
        && a.cleanReplays == b.cleanReplays && a.cleanPictures == b.cleanPictures && a.cleanConfigs == b.cleanConfigs
        && a.deleteSkins == b.deleteSkins && a.logPos.value_or(QPoint()) == b.logPos.value_or(QPoint())
        && a.mainPos.value_or(QPoint()) == b.mainPos.value_or(QPoint())
        && a.xvmPos.value_or(QPoint()) == b.xvmPos.value_or(QPoint())
        && a.logSize.value_or(QSize(0, 0)) == b.logSize.value_or(QSize(0, 0))
        && a.mainSize.value_or(QSize(0, 0)) == b.mainSize.value_or(QSize(0, 0)) && a.xvmFontZoom == b.xvmFontZoom
        && a.exeDesign == b.exeDesign && a.language == b.language && sameFont(a.categoryFont, b.categoryFont)
        && sameFont(a.modListFont, b.modListFont);
}

void checkSettingsFile(const QByteArray &input)
{
    core::SettingsValues values;
    if (core::applySettingsLines(support::TextFile::decode(input).lines, values))
        return;
    for (const QString &text : {values.gamePath, values.language, values.categoryFont.name, values.modListFont.name}) {
        if (keys.contains(text))
            return;
    }
    core::SettingsValues reread;
    FUZZ_CHECK(!core::applySettingsLines(core::buildSettingsLines(values), reread));
    FUZZ_CHECK(sameSaved(values, reread));
}

void checkIniFile(const QByteArray &input)
{
    static const QTemporaryDir folder;
    fuzz::writeFile(QDir(folder.path()).filePath(QStringLiteral("varnok.ini")), input);
    core::BuiltinSettings::load(folder.path());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    checkSettingsFile(input);
    checkIniFile(input);
    return 0;
}
