#include "admin/language_admin.h"
#include "app/ui/welcome_window.h"
#include "core/data_store.h"
#include "core/ui/settings_window.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance/ui/replay_window.h"
#include "skins/ui/skin_manager_window.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Every text a window shows: titles, tabs, labels, buttons, group titles; nothing inside skip.
QStringList shownTexts(const QWidget &window, const QWidget *skip = nullptr)
{
    const auto shown = [skip](const QWidget *w) { return !skip || !skip->isAncestorOf(w); };
    QStringList texts {window.windowTitle()};
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (shown(label))
            texts << label->text();
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (shown(button))
            texts << button->text();
    for (const QGroupBox *group : window.findChildren<QGroupBox *>())
        texts << group->title();
    for (const QTabWidget *tabs : window.findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    return texts;
}

QStringList allUiTexts(const core::UiTexts &texts)
{
    QStringList all;
    for (int i = 0; i < core::UiTexts::Count; ++i)
        all << texts[i];
    return all;
}

const QStringList Categories = {"Crosshairs", "Minimaps", "Damage Panels", "Sounds", "Hangars", "Tools"};

// The windows that show language texts, in the order the program makes them.
struct TemplateWorld
{
    support::FtpTestServer server;
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext(builtinFor(server));
    library::LibraryState state;
    app::WelcomeWindow welcome {*context};
    library::MainWindow main {*context, state};
    core::SettingsWindow settings {*context};
    maintenance::BugReportWindow bugReport {*context};
    maintenance::ReplayWindow replay {*context};
    skins::SkinManagerWindow skinManager {*context};

    TemplateWorld()
    {
        QDir().mkpath(server.root() + "/Brelan4/Varnok");
        if (core::PrepareDataStore(*context) != core::PrepareResult::Ready)
            throw std::runtime_error("data store");
        context->language.setCategoryOrder(Categories);
        settings.setCategories(Categories);
        main.setCategories(Categories);
    }

    // Every window's texts, the message texts last.
    QStringList everyText() const
    {
        // The translated category group holds the names the language gives (and none before).
        return shownTexts(welcome) + shownTexts(main, main.translatedCategoryGroup) + shownTexts(settings)
            + shownTexts(bugReport) + shownTexts(replay) + shownTexts(skinManager) + allUiTexts(context->uiTexts);
    }

    // What the main window shows after the synchronisation where texts share a key: the download
    // label reads UiTexts[0] with the size, the update label UiTexts[11], the game-running
    // panel's bug report button the button list's "BugReport", and the settings window's
    // category tab the category group's caption ("//MainCat" names both).
    void afterSynchronisation()
    {
        main.downloadLabel->setText(context->uiTexts[core::UiTexts::DownloadContent] + "0 MB");
        main.statusLabel->setText(context->uiTexts[core::UiTexts::UpdateMessageFinish]);
        main.panelBugReportButton->setText(main.bugReportButton->text());
        settings.tabs()->setTabText(core::SettingsWindow::CategoriesTab, main.categoryGroup->title());
    }

    // As the page makes it: the English category group, or the translated one once a
    // language is applied.
    QStringList make(bool translated = false)
    {
        admin::LanguageTemplateTexts in;
        in.categories = translated ? context->language.translatedCategories(main.categories()) : main.categories();
        in.categoryCaption = (translated ? main.translatedCategoryGroup : main.categoryGroup)->title();
        return make(in);
    }
    QStringList make(int categories)
    {
        admin::LanguageTemplateTexts in;
        for (int k = 1; k <= categories; ++k)
            in.categories << "Category " + QString::number(k);
        in.categoryCaption = "Categorys";
        return make(in);
    }
    QStringList make(admin::LanguageTemplateTexts in)
    {
        in.updateLabel = context->uiTexts[core::UiTexts::UpdateMessageFinish];
        return admin::LanguageTemplate(context->language.targets(), context->uiTexts, in);
    }
};

// The lines that follow the key line, up to the next empty line.
QStringList valuesOf(const QStringList &lines, const QString &key)
{
    const qsizetype at = lines.indexOf(key);
    QStringList values;
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !lines.at(i).isEmpty(); ++i)
        values << lines.at(i);
    return values;
}

} // namespace

TEST(LanguageTemplate, HoldsTheCategoriesAndEveryKeyWithTheTextShownNow)
{
    TemplateWorld w;
    const QStringList lines = w.make(20);
    for (int k = 1; k <= 20; ++k) {
        ASSERT_EQ(lines.at(2 * (k - 1)), "//MainCat" + QString::number(k));
        EXPECT_EQ(lines.at(2 * (k - 1) + 1), "Category " + QString::number(k));
    }
    EXPECT_EQ(lines.mid(40, 3), QStringList({"//MainCat", "Categorys", ""}));
    EXPECT_FALSE(lines.contains("//MainCat21"));

    // Each cleaning choice key once, with its own caption.
    for (const QString key : {"//modsfolder", "//resmodsfolder", "//deleteXVMlog", "//userconfigs", "//deletecaches",
             "//deletePYTlog", "//screenshots", "//replays", "//dlcontentreset", "//prevpictures", "//deleteskin"})
        EXPECT_EQ(lines.count(key), 1) << key.toStdString();
    EXPECT_EQ(valuesOf(lines, "//screenshots"), QStringList({"Game Screenshots"}));

    const core::UiTexts &t = w.context->uiTexts;
    EXPECT_EQ(valuesOf(lines, "//ClosingVarnok"),
        QStringList({t[core::UiTexts::ClosingQuestion], t[core::UiTexts::ClosingYes], t[core::UiTexts::ClosingNo],
            t[core::UiTexts::ClosingCancel]}));
    EXPECT_EQ(valuesOf(lines, "//OpenXVMSettings"), QStringList({"XVM"}));
    EXPECT_EQ(valuesOf(lines, "//UploaderName"), QStringList({t[core::UiTexts::Uploader]}));
    EXPECT_EQ(valuesOf(lines, "//SettingsFormTitle"), QStringList({w.settings.windowTitle()}));
    // The cleaning button key gets its own target, not the settings window's "START CLEANING".
    EXPECT_NE(lines.at(lines.indexOf("//CleaningButton") + 1), "START CLEANING");
    // No gap after the bug report lines: they follow each other.
    const qsizetype line1 = lines.indexOf("//BugReportLine1");
    EXPECT_EQ(lines.at(line1 + 2), "//BugReportLine2");
    EXPECT_EQ(lines.last(), "");
    // The tooltips last, in English until a language changes them.
    EXPECT_EQ(lines.at(lines.indexOf("//xvmnotfoundmessage") + 3), "//TipEnterVarnok");
    EXPECT_EQ(valuesOf(lines, "//TipEnterVarnok"), QStringList({"Open the mod list"}));
    EXPECT_EQ(lines.at(lines.size() - 3), "//TipSyncAllPaths");
}

// Texts equal one for one, except that a two-line text may have kept only its first line (the
// category hint: the format has one value for it).
void expectSameTexts(const QStringList &after, const QStringList &before)
{
    ASSERT_EQ(after.size(), before.size());
    int cut = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (after.at(i) == before.at(i))
            continue;
        ++cut;
        EXPECT_EQ(after.at(i), before.at(i).section('\n', 0, 0)) << i << " " << before.at(i).toStdString();
    }
    EXPECT_LE(cut, 1);
}

TEST(LanguageTemplate, ReadBackThroughTheLanguageChangesNoText)
{
    TemplateWorld w;
    w.afterSynchronisation();
    const QStringList before = w.everyText();
    const QStringList lines = w.make();
    // The close question keeps its buttons: no other key's text lands among them.
    EXPECT_EQ(valuesOf(lines, "//ClosingVarnok").size(), 4);
    EXPECT_TRUE(w.context->language.targets().apply(lines).isEmpty());
    expectSameTexts(w.everyText(), before);
    EXPECT_EQ(w.main.cleaningButton->text(), "Cleaning");

    // A language applied first is what the template then holds.
    w.context->language.targets().apply(
        {"//SettingsSaveButton", "Speichern", "//ClosingVarnok", "Beenden?", "Ja", "Nein", "Abbrechen"});
    const QStringList german = w.make();
    EXPECT_EQ(valuesOf(german, "//SettingsSaveButton"), QStringList({"Speichern"}));
    EXPECT_EQ(valuesOf(german, "//ClosingVarnok"), QStringList({"Beenden?", "Ja", "Nein", "Abbrechen"}));
}

TEST(LanguageTemplate, MadeWhileGermanRunsItReproducesGermanTexts)
{
    const QStringList germanFile
        = support::TextFile::read(VARNOK_TEST_SOURCE_DIR "/../demo/server/Brelan4/Varnok/German.lang").lines;
    TemplateWorld german;
    german.context->language.targets().apply(germanFile);
    ASSERT_EQ(german.settings.okButton()->text(), valuesOf(germanFile, "//SettingsSaveButton").value(0));
    const QStringList lines = german.make(true);

    // Every key of the template that German.lang holds has German.lang's values.
    int compared = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &key = lines.at(i);
        if (!key.startsWith("//") || !germanFile.contains(key) || key == "//CategoryVisibleText")
            continue;
        const QStringList expected = valuesOf(germanFile, key);
        EXPECT_EQ(valuesOf(lines, key).mid(0, expected.size()), expected) << key.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 60);
    EXPECT_EQ(
        valuesOf(lines, "//CategoryVisibleText").value(0), valuesOf(germanFile, "//CategoryVisibleText").value(0));
}

TEST(LanguageTemplate, UploadedAndChosenInTheSettingsItChangesNoText)
{
    TemplateWorld w;
    w.afterSynchronisation();
    const QStringList before = w.everyText();

    admin::LanguageAdmin language(*w.context);
    language.RefreshLanguages();
    EXPECT_TRUE(support::waitUntil([&] { return !language.busy(); }, 10));
    // One text changed by hand shows that the language was applied.
    QStringList lines = w.make();
    const QString startText = w.main.startButton->text();
    lines[lines.indexOf("//StartButton") + 1] = "Play now";
    ASSERT_TRUE(language.Upload("Demo", lines, {}));
    EXPECT_TRUE(support::waitUntil([&] { return !language.busy(); }, 10));
    processEvents();
    ASSERT_EQ(language.languages(), QStringList({"Demo"}));

    ASSERT_TRUE(w.context->language.RefreshLanguageList());
    w.context->language.ChooseLanguage(int(w.context->language.languages().indexOf("Demo")));
    EXPECT_EQ(w.context->language.selectedLanguage(), "Demo");
    EXPECT_EQ(w.main.startButton->text(), "Play now");
    w.main.startButton->setText(startText);
    expectSameTexts(w.everyText(), before);
}
