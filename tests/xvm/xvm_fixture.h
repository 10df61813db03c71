/*
 * Builds a temporary game folder, library and FTP server around a real xvm::XvmSettings and
 * records what that logic asks of its window. A test describes settings as Setting values, which
 * recordLines and pageLines turn into the text served as catalogue pages. The logic downloads
 * those pages, evaluates the set's files and calls RecordingXvmView, whose fields the test then
 * reads. The constructor neither installs a set nor serves a catalogue, so a test puts both in
 * place before the load that needs them. Groups and pages count from 1, positions among the
 * alternatives from 0.
 */
#pragma once

#include "library/library_state.h"
#include "library/recording_install_view.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "xvm/xvm_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <memory>

// One setting as the publisher writes it. Alternatives are (name, line) by slot; an empty name
// leaves the slot unoffered.
struct Setting
{
    explicit Setting(const QString &title = {})
        : caption(title)
    { }

    QString caption;
    QString target = "login.xc";
    QString search = "\"saveLastServer\":";
    // These fill the first two slots; recordLines writes the remaining ones as empty pairs.
    QList<std::pair<QString, QString>> alternatives
        = {{"ON", "\"saveLastServer\": true"}, {"OFF", "\"saveLastServer\": false"}};
    QString picture1, picture2;
    QString secondSearch, secondLine1, secondLine2;
};

// The 34 lines of a record.
inline QStringList recordLines(const Setting &s)
{
    // The order is the record format: one line too many or too few would shift what follows,
    // including the next records of the page. With 10 slots the sum is 4 + 20 + 6 + 4 = 34.
    QStringList lines {s.caption, "Radiogroup", s.target, s.search};
    for (int slot = 0; slot < xvm::AlternativeSlots; ++slot) {
        // Past the end of the list value() gives a default pair, so a short list needs no padding
        // by the caller.
        const auto alternative = s.alternatives.value(slot);
        lines << alternative.first << alternative.second;
    }
    lines << "default" << s.picture1 << s.picture2 << s.secondSearch << s.secondLine1 << s.secondLine2;
    lines << "RESERVE 7"
          << "RESERVE 8"
          << "RESERVE 9"
          << "RESERVE 10";
    return lines;
}

// A page of 20 records: the settings given, then "FAKE" slots.
inline QStringList pageLines(const QList<Setting> &settings)
{
    QStringList lines;
    // Settings beyond RecordsPerPage are dropped silently. The setting at index i of page p
    // becomes group 20 * (p - 1) + i + 1, so the first one on page 2 is group 21.
    for (int i = 0; i < xvm::RecordsPerPage; ++i)
        lines << recordLines(i < settings.size() ? settings.at(i) : Setting {xvm::FakeCaption});
    return lines;
}

// The category file: "Page p" and "Column p.c".
inline QStringList categoryLines()
{
    QStringList lines;
    // The page captions come as one block before the column headings: 9 + 9 * 3 = 36 lines.
    for (int p = 1; p <= xvm::PageCount; ++p)
        lines << QString("Page %1").arg(p);
    for (int p = 1; p <= xvm::PageCount; ++p)
        for (int c = 1; c <= xvm::ColumnsPerPage; ++c)
            lines << QString("Column %1.%2").arg(p).arg(c);
    return lines;
}

// What the XVM logic asked of its window.
class RecordingXvmView : public xvm::XvmSettingsView
{
public:
    struct Group
    {
        QString caption;
        QStringList alternatives;
        bool shown = false;
        // -1 means that no alternative is selected.
        int position = -1;
        int applied = 0; // how often its action ran
    };

    int shown = 0, closed = 0, loads = 0, finished = 0;
    bool messageShown = false, saveEnabled = false;
    QStringList progress, headings;
    QMap<int, QString> tabs; // page -> caption of a shown tab
    // Keyed by group number. operator[] inserts an entry even when a test merely reads, so
    // contains() is the way to ask whether the logic touched a group.
    QMap<int, Group> groups;
    // The marker tells "never called" apart from a call with empty paths.
    QString upper = "(untouched)", lower = "(untouched)";
    QString selectedSet;
    // Runs inside showPictures, where the logic may wait for a picture (and the hover timer run).
    std::function<void()> whileShowingPictures;

    void showWindow() override { ++shown; }
    void closeWindow() override { ++closed; }
    void showMessagePanel(bool on) override { messageShown = on; }
    void showProgress(const QString &text) override { progress << text; }
    void hideProgress(const QString &text) override { progress << text; }
    // Forgets what belonged to the previous load, so the applied counts restart at 0. The other
    // counters, the progress texts and the picture paths carry over from load to load.
    void loadStarted(const QString &config) override
    {
        ++loads;
        selectedSet = config;
        groups.clear();
        tabs.clear();
        headings.clear();
    }
    // Page and column are dropped; tests can check the number and order of the headings but not
    // their place.
    void setColumnHeading(int, int, const QString &text) override { headings << text; }
    void setPageTab(int page, const QString &caption, bool on) override
    {
        if (on)
            tabs[page] = caption;
        else
            tabs.remove(page);
    }
    // Leaves position and applied as they are; those arrive through their own calls.
    void fillGroup(int n, const QString &caption, const QStringList &alternatives, bool on) override
    {
        groups[n].caption = caption;
        groups[n].alternatives = alternatives;
        groups[n].shown = on;
    }
    void setGroupPosition(int n, int position) override { groups[n].position = position; }
    void markGroupApplied(int n) override { ++groups[n].applied; }
    void fitPage(int) override { }
    void showPictures(const QString &u, const QString &l) override
    {
        upper = u;
        lower = l;
        // The hook is emptied before it runs. It may call the logic, which can come back into
        // showPictures, and that inner call must not start the hook again.
        if (whileShowingPictures)
            std::exchange(whileShowingPictures, nullptr)();
    }
    void setSaveEnabled(bool enabled) override { saveEnabled = enabled; }
    void loadFinished() override { ++finished; }
};

// A game folder with an XVM set, a library, a server for the set's catalogue and the XVM logic
// on them.
struct XvmWorld
{
    // Declaration order matters: the server and world exist before the paths derived from them,
    // and destruction runs backwards, so the logic goes before the view, state and context it was
    // given.
    std::unique_ptr<support::FtpTestServer> server;
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString serverFolder;
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    RecordingInstallView mainView;
    RecordingXvmView view;
    std::unique_ptr<xvm::XvmSettings> xvm;

    explicit XvmWorld(support::FtpServerOptions options = {})
        : server(std::make_unique<support::FtpTestServer>(options))
        , serverFolder(server->root() + "/Brelan4/Varnok")
    {
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(*server);
        builtin.backupDnsHost = "127.0.0.2"; // a lost server fails at once
        builtin.backupHost = "127.0.0.2";
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
        state.UpdateFinished = true;
        xvm = std::make_unique<xvm::XvmSettings>(*context, state, mainView);
        xvm->setView(&view);
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    // Path of a file inside one named set of the game folder; the set's name is the directory
    // under configs/xvm.
    QString set(const QString &relative, const QString &config = "Default") const
    {
        return game + "/res_mods/configs/xvm/" + config + "/" + relative;
    }
    void installSet(
        const QString &config = "Default", const QByteArray &login = "{\r\n  \"saveLastServer\": true\r\n}\r\n")
    {
        writeBytes(set("@xvm.xc", config), "{}\r\n");
        writeBytes(set("login.xc", config), login);
    }
    void serve(const QString &name, const QStringList &lines) const
    {
        support::TextFile::write(serverFolder + "/" + name, lines, support::TextEncoding::Ansi);
    }
    // The category file and page 1 of the set.
    void serveCatalogue(const QList<Setting> &page1, const QString &config = "Default") const
    {
        // The name of page 1 carries no page number; tests serve further pages themselves, for
        // example as xvmsettings2Default.txt.
        serve("xvmcat" + config + ".txt", categoryLines());
        serve("xvmsettings" + config + ".txt", pageLines(page1));
    }
    void storeChoices(const QString &file, const QMap<int, QString> &values) const
    {
        // One line for each group, -1 where no choice is given. Keys are group numbers from 1 to
        // GroupCount; {{1, "1"}} puts "1" on the first line, which picks the second alternative of
        // group 1. Values are strings so that damaged or oversized entries can be written too.
        QStringList lines(xvm::GroupCount, "-1");
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            lines[it.key() - 1] = it.value();
        support::TextFile::write(data("NewXVMconfig/" + file), lines, support::TextEncoding::Ansi);
    }
    QStringList messages() const { return world.prompter.texts(); }
    QStringList logLines() const { return context->log.lines(); }
    QByteArray login(const QString &config = "Default") const { return readBytes(set("login.xc", config)); }
};
