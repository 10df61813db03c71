#pragma once

#include "core/data_store.h"
#include "library/catalogue.h"
#include "library/installed_state.h"
#include "library/library_state.h"
#include "library/preview_update.h"
#include "library/recording_install_view.h"
#include "options/option_definition.h"
#include "options/option_engine.h"
#include "support/archive.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Writes a mod archive as the publisher packs one: the payload (paths relative to the game
// folder, "/" separated) under Files\<n>\ and on the installed-file list, the description,
// the option definition as Files\<n>.opt3 when given, and the replacement files (paths relative
// to the mod's library folder, such as "BreConfig/F2R/1/2/1/red.xml"), which no list names.
inline void writeOptionArchive(const QString &zipPath, const QString &staging, const QString &n,
    const QList<std::pair<QString, QByteArray>> &payload, const options::OptionDefinition *definition = nullptr,
    const QList<std::pair<QString, QByteArray>> &replacements = {})
{
    QList<std::pair<QString, QString>> entries;
    QStringList listed;
    const auto add = [&](const QString &relative, const QByteArray &content) {
        writeBytes(staging + "/Files/" + n + "/" + relative, content);
        entries.append(
            {staging + "/Files/" + n + "/" + relative, "Files\\" + n + "\\" + QString(relative).replace('/', '\\')});
    };
    for (const auto &[path, content] : payload) {
        add(path, content);
        listed << QString(path).replace('/', '\\');
    }
    for (const auto &[path, content] : replacements)
        add(path, content);
    support::TextFile::write(
        staging + "/info", {"uploader", "developer", "", "", "1-1-2024 10:00:00"}, support::TextEncoding::Ansi);
    support::TextFile::write(staging + "/files", listed, support::TextEncoding::Ansi);
    entries.append({staging + "/info", "INF_INFO\\" + n + ".inf"});
    entries.append({staging + "/files", "INF_FILES\\" + n + ".inf"});
    if (definition) {
        options::OptionDefinition copy = *definition;
        copy.save(staging + "/" + n + ".opt3");
        entries.append({staging + "/" + n + ".opt3", "Files\\" + n + ".opt3"});
    }
    support::createArchive(zipPath, entries);
}

// A background-download view that keeps what the refresh left the main window in.
class RecordingDownloadView : public library::LibraryDownloadView
{
public:
    bool mainEnabled = true, selectionEnabled = true;

    void setMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
    void showSettingsMessage(const QString &) override { }
    void setPreviewProgress(int, int) override { }
    void previewUpdateEnded() override { }
    bool modListEmpty() override { return false; }
    void startInstalledStateScan() override { }
    void setModSelectionEnabled(bool enabled) override { selectionEnabled = enabled; }
};

// An options window that keeps what it was asked to show.
class RecordingOptionsView : public options::OptionsView
{
public:
    int shown = 0, closed = 0;
    bool speedDisplay = false;
    options::OptionChoices choices;

    void showOptions(const options::OptionChoices &c) override
    {
        ++shown;
        choices = c;
    }
    void closeOptions() override { ++closed; }
    void setDownloadSpeedDisplay(bool running) override { speedDisplay = running; }
};

// One alternative of an option as a test writes it into a definition.
struct Alternative
{
    QString name;
    QList<options::OptionModification> modifications = {};
};

// A library with one mod and an option engine on it. The context points at serverPort (the
// default: nothing listens there).
struct OptionWorld
{
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    RecordingInstallView mainView;
    RecordingDownloadView downloads;
    RecordingOptionsView optionsView;
    int installs = 0;
    std::unique_ptr<options::OptionEngine> engine;
    options::OptionDefinition definition = options::OptionDefinition::create();
    QString n = "517";

    explicit OptionWorld(core::BuiltinSettings builtin = {})
    {
        if (builtin.host.isEmpty()) {
            builtin.host = "127.0.0.1";
            builtin.port = 1;
        }
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
        context->GameVersionDir = "1.5.1.2";
        state.UpdateFinished = true;
        state.CurrentMod = n;
        definition.setLine(0, options::EnabledState);
        options::OptionHooks hooks;
        hooks.startInstall = [this] { ++installs; };
        engine = std::make_unique<options::OptionEngine>(*context, state, mainView, downloads, hooks);
        engine->setView(&optionsView);
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    QString lib(const QString &relative) const { return data("Files/" + n + "/" + relative); }

    // Option o gets the alternatives, alternative 1 first, and the preselection.
    void setOption(int o, const QList<Alternative> &alternatives, const QString &preselection = "0")
    {
        definition.setLine(options::BlockStart(o, 1), "Option " + QString::number(o));
        for (int k = 1; k <= alternatives.size(); ++k) {
            options::OptionBlock block;
            block.title = definition.line(options::BlockStart(o, 1));
            block.name = alternatives.at(k - 1).name;
            for (int m = 1; m <= alternatives.at(k - 1).modifications.size(); ++m)
                block.modifications[m - 1] = alternatives.at(k - 1).modifications.at(m - 1);
            block.preselection = k == 1 ? preselection : "0";
            definition.setBlock(o, k, block);
        }
    }
    void saveDefinition() { definition.save(data("Files/" + n + ".opt3")); }

    // Selects the alternatives (option, position) and presses SAVE.
    bool save(const QList<std::pair<int, int>> &selections)
    {
        saveDefinition();
        for (const auto &[o, position] : selections)
            engine->selectChoice(o, position);
        return engine->SaveOptionChoices();
    }

    QStringList logLines() const { return context->log.lines(); }
    QStringList messages() const { return world.prompter.texts(); }
    bool stored() const { return QFileInfo::exists(data("MyConfig/" + n + ".opt3")); }
};

// The backups lead nowhere, so a lost server fails at once.
inline core::BuiltinSettings builtinWithoutBackups(const support::FtpTestServer &server)
{
    core::BuiltinSettings builtin = ::builtinFor(server);
    builtin.backupDnsHost = "127.0.0.2";
    builtin.backupHost = "127.0.0.2";
    return builtin;
}

// An option world whose server holds the mod's current archive.
struct ServerWorld
{
    support::FtpTestServer server;
    OptionWorld w {builtinWithoutBackups(server)};
    QString serverFolder = server.root() + "/Brelan4/Varnok";

    ServerWorld() { QDir().mkpath(serverFolder); }

    // Option 1 of mod 517 offers "One" (line 1 of a.txt becomes "one") and "Two", preselected
    // as given.
    void defineOptions(const QString &preselection = "0")
    {
        w.setOption(1,
            {{"One", {{"1", "one", "res_mods/VNWOTVERSION/a.txt", "1"}}},
                {"Two", {{"1", "two", "res_mods/VNWOTVERSION/a.txt", "1"}}}},
            preselection);
        w.saveDefinition();
    }
    void publish(const QByteArray &firstLine, const options::OptionDefinition *definition = nullptr)
    {
        writeOptionArchive(serverFolder + "/517.zip", w.world.root() + "/server-staging", "517",
            {{"res_mods/1.5.1.2/a.txt", firstLine + "\r\nsecond\r\n"}}, definition);
    }
    void putInLibrary(const QByteArray &firstLine)
    {
        writeOptionArchive(w.data("ZIP/517.zip"), w.world.root() + "/library-staging", "517",
            {{"res_mods/1.5.1.2/a.txt", firstLine + "\r\nsecond\r\n"}});
    }
    QByteArray libraryText() const { return readBytes(w.lib("res_mods/1.5.1.2/a.txt")); }
    // The library's archive extracted and installed in the game folder, as an install leaves it.
    void installFromLibrary() const
    {
        library::ExtractModArchive(w.data("ZIP/517.zip"), w.context->DataDir, "517");
        support::mergeCopy(w.lib(""), w.game);
        library::InstalledStateScan(w.context->DataDir, w.game);
    }

    // Waits for the next background refresh to end. Every refresh is counted from the start, so
    // one that ended before the test came to wait for it is not missed.
    bool waitForRefresh()
    {
        const bool ended = QTest::qWaitFor([this] { return refreshes.count() > refreshesWaitedFor; }, 20000);
        refreshesWaitedFor += ended;
        return ended;
    }

private:
    QSignalSpy refreshes {w.engine.get(), &options::OptionEngine::refreshFinished};
    qsizetype refreshesWaitedFor = 0;
};
