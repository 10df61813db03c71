#pragma once

#include "maintenance/cleaning.h"
#include "support/test_world.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

// What a view of the maintenance actions was told.
class RecordingMaintenanceView : public maintenance::MaintenanceView
{
public:
    QList<bool> onTop; // every change, in order
    int cleaningTabShown = 0, scans = 0;
    int progress = -1, progressMaximum = -1;
    QString label;
    bool ended = false;

    void setSettingsOnTop(bool on) override { onTop.append(on); }
    void showCleaningTab() override { ++cleaningTabShown; }
    void setUpdateProgress(int value, int maximum) override
    {
        progress = value;
        progressMaximum = maximum;
    }
    void setUpdateLabel(const QString &text) override { label = text; }
    void startInstalledStateScan() override { ++scans; }
    void endProgram() override { ended = true; }
};

// Every entry below root: its kind and content, links as their target (never followed).
inline QMap<QString, QString> snapshot(const QString &root)
{
    QMap<QString, QString> entries;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString relative = QDir(root).relativeFilePath(entry.filePath());
        if (entry.isSymLink())
            entries[relative] = "link " + entry.symLinkTarget();
        else if (entry.isDir())
            entries[relative] = "folder";
        else
            entries[relative]
                = "file " + QCryptographicHash::hash(readBytes(entry.filePath()), QCryptographicHash::Sha1).toHex();
    }
    return entries;
}

// The world after deleting removed (with everything below) and making the folders made.
inline QMap<QString, QString> expectedAfter(
    QMap<QString, QString> before, const QStringList &removed, const QStringList &made)
{
    for (auto it = before.begin(); it != before.end();) {
        bool gone = false;
        for (const QString &path : removed)
            gone = gone || it.key() == path || it.key().startsWith(path + "/");
        it = gone ? before.erase(it) : std::next(it);
    }
    for (const QString &folder : made) {
        // With the folders above it.
        for (QString path = folder; !path.isEmpty() && path != "."; path = QFileInfo(path).path())
            before[path] = "folder";
    }
    return before;
}

// A player's computer: a game folder full of mods, logs, screenshots and replays, the game's
// caches in the Wine prefix, a Varnok data folder with its library and the player's choices, and
// beside them an outside folder that no maintenance action may touch.
struct MaintenanceWorld
{
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString caches = world.prefix() + "/drive_c/users/tester/AppData/Roaming/Wargaming.net/WorldOfTanks";
    QString outside = world.root() + "/outside";
    std::unique_ptr<core::AppContext> context;
    RecordingMaintenanceView view;

    // With recordStarts, programs start through the world's recording runner.
    explicit MaintenanceWorld(core::BuiltinSettings builtin = {}, bool recordStarts = false)
    {
        if (recordStarts)
            builtin.runner = world.makeRecordingRunner();
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
        context->GameVersionDir = "1.24.0.0";

        writeBytes(game + "/WorldOfTanks.exe", "MZ");
        writeBytes(game + "/preferences.xml", "<prefs/>");
        writeBytes(game + "/mods/1.24.0.0/a.wotmod", "a");
        writeBytes(game + "/mods/1.24.0.0/vendor/b.wotmod", "b");
        writeBytes(game + "/res_mods/1.24.0.0/gui/c.xml", "c");
        writeBytes(game + "/res_mods/configs/xvm/xvm.xc", "xvm");
        writeBytes(game + "/python.log", "python");
        writeBytes(game + "/xvm.log", "xvm log");
        writeBytes(game + "/screenshots/shot1.jpg", "jpg");
        writeBytes(game + "/replays/20240101_ussr.wotreplay", "replay");
        writeBytes(game + "/replays/old/20230101_uk.wotreplay", "old replay");
        // Five of the nine cache folders, and what else the game keeps there.
        for (const char *cache : {"dossier_cache", "account_caches", "profile", "custom_data", "tutorial_cache"})
            writeBytes(caches + "/" + cache + "/data.bin", cache);
        writeBytes(caches + "/preferences.xml", "<game prefs/>");
        writeBytes(caches + "/modsettings.dat", "settings");

        const QString data = context->DataDir;
        for (const char *file : {"ZIP/7.zip", "INF_INFO/7.inf", "INF_FILES/7.inf", "INF_ACTIVE/7.inf", "Files/7/x.xml",
                 "IMG/7-0.jpg", "MAP.zip", "Skins/ussr/skin.dds", "Fav.skin", "NewXVMconfig/Preset.xvm",
                 "MyConfig/7.opt3", "LastUserInstall.txt", "Modlist_Local.txt", "Modlist_Server.txt",
                 "Categorys_Server.txt", "Setting_Server.txt", "Settings.txt", "wotpaths.txt", "RaceMod/race.zip"})
            writeBytes(data + file, file);

        writeBytes(outside + "/keep/k.txt", "keep");
        writeBytes(outside + "/file.txt", "outside file");
    }

    QString data(const QString &relative = {}) const { return context->DataDir + relative; }
    QStringList log() const { return context->log.lines(); }
    QStringList messages() const { return world.prompter.texts(); }
    // The world as a test sees it, relative to its root.
    QMap<QString, QString> all() const { return snapshot(world.root()); }
    QString relative(const QString &path) const { return QDir(world.root()).relativeFilePath(path); }
};
