/*
 * Runs the welcome, settings and main windows on one shared context and checks that a change of
 * language reaches all of them. A test puts language files into the FTP server's folder, picks a
 * language in the settings list or in the welcome window, and then reads captions, the context's
 * texts and the saved settings. The files must be on the server before the pick, and the event
 * loop has to run after it, because the pick is handled with a delay.
 */
#include "app/ui/welcome_window.h"
#include "core/data_store.h"
#include "core/ui/settings_window.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "library/ui/main_window_language.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

// Switching the interface language relabels the windows, each through the keys it registered.

namespace {

// Ends with a slash because serverFileFromDemo() appends the bare file name.
const QString DemoServer = QStringLiteral(VARNOK_TEST_SOURCE_DIR "/../demo/server/Brelan4/Varnok/");
// The demo server's categories.
const QStringList Categories = {"Crosshairs", "Minimaps", "Damage Panels", "Sounds", "Hangars", "Tools"};

struct LanguageWindows
{
    // Members are destroyed in reverse order, so the windows go before the state and context they
    // refer to, and those before the world and the server.
    support::FtpTestServer server;
    TestWorld world;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    std::unique_ptr<app::WelcomeWindow> welcome;
    std::unique_ptr<core::SettingsWindow> settings;
    std::unique_ptr<library::MainWindow> main;

    LanguageWindows()
    {
        QDir().mkpath(serverFolder);
        // One language per line; these two are the entries the settings list shows after a
        // refresh.
        serverLines("Langcat.txt", {"German", "English"});
        core::BuiltinSettings builtin = builtinFor(server);
        context = world.makeContext(builtin);
        welcome = std::make_unique<app::WelcomeWindow>(*context);
        settings = std::make_unique<core::SettingsWindow>(*context);
        main = std::make_unique<library::MainWindow>(*context, state);
        // Throws because gtest's ASSERT macros cannot be used in a constructor; the exception
        // fails the test before it runs on an unprepared context.
        if (core::PrepareDataStore(*context) != core::PrepareResult::Ready)
            throw std::runtime_error("data store");
        // All three receive the same list, and the tests rely on its order: item 1 is "Minimaps"
        // and item 2 "Damage Panels".
        context->language.setCategoryOrder(Categories);
        settings->setCategories(Categories);
        main->setCategories(Categories);
    }

    // The entries of the main window's translated category group.
    QStringList translatedEntries() const
    {
        QStringList entries;
        // The buttons come in the order they were added to the group, which the tests compare with
        // the order of Categories.
        for (const QPushButton *button : main->translatedCategoryGroup->findChildren<QPushButton *>())
            entries << button->text();
        return entries;
    }

    void serverLines(const QString &name, const QStringList &lines) const
    {
        support::TextFile::write(serverFolder + "/" + name, lines, support::TextEncoding::Utf16LE);
    }
    // QFile::copy() does not replace an existing file, so a name already written with
    // serverLines() would keep that content.
    void serverFileFromDemo(const QString &name) const { QFile::copy(DemoServer + name, serverFolder + "/" + name); }

    // Picks an entry of the settings window's language list, as the player does.
    void pickInSettings(const QString &name)
    {
        // Fills the list from the server first; without it findText() could return -1 for a
        // language that exists there.
        ASSERT_TRUE(context->language.RefreshLanguageList());
        QComboBox *list = settings->language()->languages;
        const int index = list->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        list->setCurrentIndex(index);
        // Qt emits activated() only when a user picks an entry, not for setCurrentIndex(), so it
        // is emitted by hand.
        emit list->activated(index);
        QTest::qWait(20); // the pick is handled once the list's own handler has returned
    }
    QString savedLanguage() const
    {
        const QStringList lines = support::TextFile::read(context->DataDir + "Settings.txt").lines;
        // The file puts a value on the line after its caption.
        return lines.value(lines.indexOf("Language") + 1);
    }
};

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList warnings;

void recordWarning(QtMsgType, const QMessageLogContext &, const QString &message)
{
    warnings.append(message);
}

} // namespace

TEST(LanguageWindows, EveryControlIsBoundToAKeyOfTheFormat)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    {
        // Created after the handler is installed, so warnings raised while the windows register
        // their keys are recorded. The inner block also ends their lifetime before the previous
        // handler returns.
        LanguageWindows w;
        // Every text the main window can show, so each of its keys is registered.
        library::MainWindowLanguage all;
        const auto ignore = [](const QString &) {};
        library::MainWindowTexts &t = all.texts;
        // Each of these texts gets a setter that does nothing, because only the registration of
        // its key matters here.
        for (auto *show : {&t.translatedCategoriesCaption, &t.installButton, &t.startGame, &t.downloadSizePrefix,
                 &t.modOptions, &t.syncAllPaths, &t.updateLabel, &t.gameRunningBugReport})
            *show = ignore;
        t.buttonList.fill(ignore);
        t.downloadAllPreviews.fill(ignore);
        QObject owner;
        library::adoptMainWindowLanguage(w.context->language, &owner, all);
    }
    qInstallMessageHandler(previous);
    // Warnings about other things are ignored; only those that begin with "Language key" fail the
    // test.
    for (const QString &warning : std::as_const(warnings))
        EXPECT_FALSE(warning.startsWith("Language key")) << warning.toStdString();
}

TEST(LanguageWindows, OnlyTheCategoryCaptionChangesTheTwoCaptionsAndLeavesTheRestEnglish)
{
    LanguageWindows w;
    // A language file has a key line starting with "//" and its text on the next line. This one
    // translates a single key, so every other caption checked below must stay English.
    w.serverLines("German.lang", {"//MainCat", "Kategorien"});
    w.pickInSettings("German");

    EXPECT_EQ(w.settings->tabs()->tabText(core::SettingsWindow::CategoriesTab), "Kategorien");
    EXPECT_EQ(w.main->translatedCategoryGroup->title(), "Kategorien");
    EXPECT_FALSE(w.main->translatedCategoryGroup->isHidden());
    EXPECT_TRUE(w.main->categoryGroup->isHidden());
    // One button per category, six in all, each without text because the file names no categories.
    // The translated group is shown in place of the English one all the same.
    EXPECT_EQ(w.translatedEntries(), QStringList(Categories.size(), QString()));

    EXPECT_EQ(w.settings->tabs()->tabText(core::SettingsWindow::SettingsTab), "Settings");
    EXPECT_EQ(w.settings->okButton()->text(), "Ok, save");
    EXPECT_EQ(w.settings->windowTitle(), "Varnok Settings");
    EXPECT_EQ(w.welcome->enterButton->text(), "enter Varnok");
    EXPECT_EQ(w.main->installButton->text(), "Install selected Mods (0)");
    const QStringList defaults = core::UiTexts::defaults();
    for (int i = 0; i < core::UiTexts::Count; ++i)
        EXPECT_EQ(w.context->uiTexts[i], defaults.at(i)) << i;
    EXPECT_EQ(w.main->statusLabel->text(), defaults.at(core::UiTexts::UpdateMessageFinish));
    // The category check list keeps names the language leaves out readable.
    EXPECT_EQ(w.settings->categories()->categories->item(1)->text(), "Minimaps");
}

TEST(LanguageWindows, TheDemoGermanRelabelsTheWindowsWithoutErrors)
{
    LanguageWindows w;
    // Set before the pick, so that it is in force while the language files are read; the loop
    // below then looks for reported errors in the log.
    w.context->flags.AdminMode = true;
    for (const char *file : {"German.lang", "GermanMODLS.lang"})
        w.serverFileFromDemo(file);
    // The first field is the mod name that TranslateModName() is asked for below.
    w.state.LocalCatalogue = {"Hit Log,8,Damage Panels,9-2-2024 13:22:36,Optional=NEIN"};
    w.pickInSettings("German");

    for (const QString &line : w.context->log.lines())
        EXPECT_FALSE(line.startsWith("ADMIN ERROR")) << line.toStdString();
    EXPECT_EQ(w.welcome->enterButton->text(), "Varnok betreten");
    EXPECT_EQ(w.welcome->presetButton->text(), "Voreinstellungen laden");
    // Index 1 is the German entry: a pick made in the settings window also moves the welcome
    // window's chooser.
    EXPECT_EQ(w.welcome->languageChooser->currentIndex(), 1);
    EXPECT_EQ(w.settings->windowTitle(), "Varnok Einstellungen");
    EXPECT_EQ(w.settings->okButton()->text(), "Ok, speichern");
    EXPECT_EQ(w.settings->tabs()->tabText(core::SettingsWindow::LanguageTab), "Sprache");
    EXPECT_EQ(w.settings->uninstall()->enableButton->text(), "Knopf freigeben");
    EXPECT_EQ(w.settings->general()->multiPath[3]->text(), "Abgleich-Knopf im Hauptfenster zeigen");
    EXPECT_EQ(w.settings->categories()->categories->item(2)->text(), "Schadensanzeigen");
    EXPECT_EQ(w.main->installButton->text(), "Ausgewählte Mods installieren (0)");
    EXPECT_EQ(w.main->downloadLabel->text(), "Download: 0 MB");
    EXPECT_EQ(w.translatedEntries(),
        QStringList({"Fadenkreuze", "Minikarten", "Schadensanzeigen", "Klänge", "Garagen", "Werkzeuge"}));
    EXPECT_EQ(w.context->uiTexts[core::UiTexts::InstallMessageFinish], "Installation fertig. Viel Spaß!");
    EXPECT_EQ(w.context->language.TranslateModName("Hit Log"), "Trefferliste");
    EXPECT_EQ(w.savedLanguage(), "German");
}

TEST(LanguageWindows, PickingEnglishSavesShowsRestartAndEndsTheProgram)
{
    LanguageWindows w;
    w.serverLines("German.lang", {"//SettingsSaveButton", "Ok, speichern"});
    w.pickInSettings("German");
    // Connected after German was picked, so it counts only what the change to English emits.
    QSignalSpy end(&w.context->requests, &core::UiRequests::endProgram);
    w.pickInSettings("English");

    // Ending the program is only a request sent as a signal, so the test goes on and can still
    // read the saved settings.
    EXPECT_EQ(end.count(), 1);
    ASSERT_FALSE(w.world.prompter.calls.isEmpty());
    EXPECT_EQ(w.world.prompter.calls.last().text, "Restart Varnok");
    EXPECT_EQ(w.savedLanguage(), "English");
}

TEST(LanguageWindows, TheWelcomeFlagFetchesTheLanguagesAppliesAndSaves)
{
    LanguageWindows w;
    w.serverLines("German.lang", {"//MainEnterVNButton", "Varnok betreten"});
    // Changing the index is enough here, whereas the settings list needs activated() as well.
    w.welcome->languageChooser->setCurrentIndex(1); // DE
    QTest::qWait(20);

    EXPECT_EQ(w.welcome->enterButton->text(), "Varnok betreten");
    // Nothing in this test refreshes the list itself, so its two entries show that the flag
    // fetched Langcat.txt.
    EXPECT_EQ(w.settings->language()->languages->count(), 2);
    EXPECT_EQ(w.settings->language()->languages->currentText(), "German");
    EXPECT_EQ(w.savedLanguage(), "German");
}
