#pragma once

#include "core/data_store.h"
#include "library/library_state.h"
#include "library/preview_update.h"
#include "library/recording_install_view.h"
#include "options/option_definition.h"
#include "options/option_engine.h"
#include "support/test_world.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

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
        context->DataDir = world.dataHome() + "/Varnok/";
        for (const QString &folder : core::dataStoreFolders())
            QDir().mkpath(context->DataDir + folder);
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
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &call : world.prompter.calls)
            texts << call.text;
        return texts;
    }
    bool stored() const { return QFileInfo::exists(data("MyConfig/" + n + ".opt3")); }
};
