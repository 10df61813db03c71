/*
 * Gives preset tests a window that only records and a world of real files: a local FTP server's
 * folder, a game folder and a data folder. A test first writes mods, choice files and preset lists
 * into the server folder, may copy archives into the library, and then loads the list or starts an
 * install through the presets logic. The install engine calls back into that logic through hooks
 * set in the constructor. Results are read afterwards from the view's fields, the game folder, the
 * prompter's messages and the log.
 */
#pragma once

#include "library/mod_archive_fixture.h"
#include "options/option_fixture.h"
#include "presets/preset_publisher.h"
#include "presets/presets.h"
#include "xvm/xvm_fixture.h"

#include <algorithm>

// What the presets logic asked of its window.
class RecordingPresetsView : public ::presets::PresetsView
{
public:
    QStringList names, description;
    // Index into the sorted names; -1 means nothing is selected.
    int selected = -1;
    bool listEnabled = true, installEnabled = false, timerRunning = false;
    QList<int> progress;

    void setPresetNames(const QStringList &n) override
    {
        names = n;
        // Sorted here because the real window shows its entries sorted too, while Presets::names()
        // keeps the server's order. Index 0 is therefore the first name by sorting, not the first
        // one served.
        std::sort(names.begin(), names.end());
        selected = -1;
    }
    bool hasSelection() const override { return selected >= 0; }
    QString selectFirstEntry() override
    {
        selected = names.isEmpty() ? -1 : 0;
        // value(0) gives an empty string for an empty list, where at(0) would assert.
        return names.value(0);
    }
    void setListEnabled(bool enabled) override { listEnabled = enabled; }
    void showDescription(const QStringList &lines) override { description = lines; }
    void setInstallEnabled(bool enabled) override { installEnabled = enabled; }
    void setProgress(int value) override { progress << value; }
    void setProgressTimerRunning(bool running) override { timerRunning = running; }
};

// A server with the mods, a game folder with hand-installed files, a library, and the install,
// option, XVM and presets logic wired as the program wires them.
struct PresetWorld
{
    // Declaration order matters: the folder strings below are built from server and world, and
    // destruction runs in reverse, so presets goes before the engines it was given, and those
    // before state and context.
    support::FtpTestServer server;
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    RecordingInstallView mainView;
    RecordingDownloadView downloads;
    RecordingXvmView xvmView;
    RecordingPresetsView view;
    std::unique_ptr<library::InstallEngine> install;
    std::unique_ptr<options::OptionEngine> options;
    std::unique_ptr<xvm::XvmSettings> xvmSettings;
    std::unique_ptr<::presets::Presets> presets;
    QStringList readyAtStart, fetchAtStart; // the queues the install run took

    explicit PresetWorld(support::FtpServerOptions serverOptions = {})
        : server(serverOptions)
    {
        QDir().mkpath(serverFolder);
        context = world.makeContext(builtinWithoutBackups(server));
        world.useLibrary(*context);
        context->GameDir = game;
        context->GameVersionDir = "1.24.0.0";
        context->ServerSettings = QStringList(32, QString());
        state.UpdateFinished = true;
        // One file in each of the two mod folders. A run that goes through clears both away, a run
        // that stops early must leave both, and handInstalledFilesThere() tells the two apart.
        writeBytes(game + "/res_mods/1.24.0.0/by_hand.txt", "installed by hand");
        writeBytes(game + "/mods/1.24.0.0/by_hand.wotmod", "installed by hand");

        xvmSettings = std::make_unique<xvm::XvmSettings>(*context, state, mainView);
        xvmSettings->setView(&xvmView);
        library::InstallHooks hooks;
        // The hooks reach presets through this when they are called, not when they are set,
        // because presets needs the install engine and is created after it. The queues are copied
        // before installStarted(), so nothing it does can alter what is recorded.
        hooks.presetsInstallStarted = [this] {
            readyAtStart = state.ReadyList;
            fetchAtStart = state.FetchList;
            presets->installStarted();
        };
        hooks.presetsInstallFinished = [this] { presets->installFinished(); };
        hooks.applyPresetXvm = [this] { xvmSettings->ApplyPresetXvmChoices(); };
        install = std::make_unique<library::InstallEngine>(*context, state, mainView, hooks);
        options = std::make_unique<options::OptionEngine>(*context, state, mainView, downloads);
        presets = std::make_unique<::presets::Presets>(*context, state, mainView, *install, *options);
        presets->setView(&view);
    }

    // Adds no separator, so DataDir has to end with one.
    QString data(const QString &relative) const { return context->DataDir + relative; }
    void serve(const QString &name, const QStringList &lines) const
    {
        support::TextFile::write(serverFolder + "/" + name, lines, support::TextEncoding::Ansi);
    }
    void publish(const QString &n, const QList<ModFile> &files) const
    {
        writeModArchive(serverFolder + "/" + n + ".zip", world.root() + "/staging/" + n, n, files);
    }
    // A mod whose option 1 offers "Green" (line 1 of <n>.txt becomes "green") and "Red".
    options::OptionDefinition publishWithOptions(const QString &n) const
    {
        options::OptionDefinition definition = options::OptionDefinition::create();
        definition.setLine(0, options::EnabledState);
        definition.setLine(options::BlockStart(1, 1), "Colour");
        const QString target = "res_mods/VNWOTVERSION/" + n + ".txt";
        int k = 1;
        for (const QString &colour : {QString("Green"), QString("Red")}) {
            options::OptionBlock block;
            block.title = "Colour";
            block.name = colour;
            block.modifications[0] = {"1", colour.toLower(), target, "1"};
            // Green is block 1 and preselected, Red is block 2. "red" in a game file therefore
            // proves that a choice file was applied and not the mod's default.
            block.preselection = k == 1 ? "1" : "0";
            definition.setBlock(1, k++, block);
        }
        writeOptionArchive(serverFolder + "/" + n + ".zip", world.root() + "/staging/" + n, n,
            {{"res_mods/1.24.0.0/" + n + ".txt", "plain\r\nsecond\r\n"}}, &definition);
        return definition;
    }
    // The preset's choice of "Red" for mod n as <n><preset>.opt3.
    void serveRedChoice(const QString &n, const QString &preset, options::OptionDefinition definition) const
    {
        // "2" picks the second block, Red. The definition is taken by value, so the caller's copy
        // keeps Green.
        definition.setLine(options::PreselectionLine(1), "2");
        definition.save(serverFolder + "/" + n + preset + ".opt3");
    }
    // The server's archive in the library, extracted, as the synchronisation leaves it.
    void inLibrary(const QString &n) const
    {
        QDir().mkpath(data("ZIP"));
        // QFile::copy does not overwrite, so an older library copy has to go first.
        QFile::remove(data("ZIP/" + n + ".zip"));
        QFile::copy(serverFolder + "/" + n + ".zip", data("ZIP/" + n + ".zip"));
        library::ExtractModArchive(data("ZIP/" + n + ".zip"), context->DataDir, n);
    }
    void servePreset(const QString &name, const QStringList &mods, const QStringList &description = {}) const
    {
        serve(name + ".eal", mods);
        if (!description.isEmpty())
            serve(name + ".des", description);
    }

    // Loads the list as the start-up does and waits for it.
    bool loadList()
    {
        // The spy waits for a signal that comes after the call below has returned; wait() would
        // not notice one emitted during it.
        QSignalSpy loaded(presets.get(), &::presets::Presets::listLoaded);
        presets->LoadPresetList();
        return loaded.wait(20000);
    }
    // "Install this Preset" on entry; true when the run started and ended with its scan.
    bool installPreset(const std::optional<QString> &entry)
    {
        // Both spies exist before the start, and their counts are looked at before waiting,
        // because a signal may already have come and wait() only sees the next one. A refused
        // install gives false at once, without waiting.
        QSignalSpy finished(install.get(), &library::InstallEngine::installFinished);
        QSignalSpy scanned(install.get(), &library::InstallEngine::scanFinished);
        return presets->InstallPreset(entry) && (finished.count() || finished.wait(30000))
            && (scanned.count() || scanned.wait(30000));
    }

    bool installed(const QString &n) const { return QFileInfo::exists(data("INF_ACTIVE/" + n + ".inf")); }
    bool handInstalledFilesThere() const
    {
        return QFileInfo::exists(game + "/res_mods/1.24.0.0/by_hand.txt")
            && QFileInfo::exists(game + "/mods/1.24.0.0/by_hand.wotmod");
    }
    QByteArray gameFile(const QString &relative) const { return readBytes(game + "/" + relative); }
    QStringList messages() const { return world.prompter.texts(); }
    QStringList logLines() const { return context->log.lines(); }
};
