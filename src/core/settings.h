#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace core {

// One font choice of the main window (category group or mod list). Empty parts keep the
// design font.
struct FontSetting
{
    QString name;
    std::optional<int> size;
    std::optional<int> colour; // colour value as the settings file stores it (0x00BBGGRR)
    bool resetMark = false; // write empty lines so the design font applies at next start
};

// The player's settings (Settings.txt) as values. The windows show and edit these values;
// the file format lives in readSettings/buildSettingsLines. Defaults are the design state of
// the windows before any settings file is applied.
struct SettingsValues
{
    QString gamePath; // "Game PATH"
    QStringList gamePaths; // the game path list (wotpaths.txt)
    std::array<bool, 4> multiPath {}; // "MultiPathOptions"
    bool logByStartup = true; // "open Runtime Log by startup"
    bool extendedLog = false; // "enable extended Log"
    bool startLauncherToo = false;
    bool preloadMods = true; // hidden "PreDownload most used Mods by startup"
    bool proLog = false; // hidden "Extended Log (Only for Development)"
    bool preloadPictures = true; // "Update PreviewPicture DB by Startup"
    bool dbOncePerDay = false; // "Update Database only 1x per day"
    bool removeAppreciation = false; // "Remove Varnok markings of appreciation" (not stored)

    // Cleaning choices, in the order of the cleaning page.
    bool cleanMods = true, cleanResMods = true, cleanXvmLog = false, cleanPythonLog = true,
         cleanDownloadContent = false, cleanGameCache = true, cleanScreenshots = false, cleanReplays = false,
         cleanPictures = false, cleanConfigs = false, deleteSkins = false;

    std::optional<QPoint> logPos, mainPos, xvmPos;
    std::optional<QSize> logSize, mainSize, xvmSize;
    int xvmFontZoom = 8; // the XVM settings window's font size
    int exeDesign = 0; // index into the style list
    QString language = QStringLiteral("English");
    FontSetting categoryFont, modListFont;
    QStringList hiddenCategories; // dCats.txt
};

// The lines of the default settings file for a detected game path.
QStringList defaultSettingsLines(const QString &gamePath);

// Applies settings lines over values, key by key from the first line to the last (keys are
// whole lines, case-sensitive). A value that must be a whole number and is not stops at that
// line: the values before it stay applied and the error text is returned.
std::optional<QString> applySettingsLines(const QStringList &lines, SettingsValues &values);

// The lines written when the settings are saved.
QStringList buildSettingsLines(const SettingsValues &values);

} // namespace core
