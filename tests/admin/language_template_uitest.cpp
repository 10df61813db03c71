#include "admin/language_admin.h"
#include "core/ui/settings_window.h"
#include "maintenance/ui/bug_report_window.h"
#include "support/test_world.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Every text a window shows: titles, tabs, labels, buttons, group titles.
QStringList shownTexts(const QWidget &window)
{
    QStringList texts {window.windowTitle()};
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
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

struct TemplateWorld
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    core::SettingsWindow settings {*context};
    maintenance::BugReportWindow bugReport {*context};

    QStringList make(int categories = 3)
    {
        admin::LanguageTemplateTexts in;
        for (int k = 1; k <= categories; ++k)
            in.categories << "Category " + QString::number(k);
        in.categoryCaption = "Categorys";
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
    EXPECT_EQ(lines.at(lines.size() - 3), "//xvmnotfoundmessage");
}

TEST(LanguageTemplate, ReadBackThroughTheLanguageChangesNoText)
{
    TemplateWorld w;
    const QStringList settingsBefore = shownTexts(w.settings);
    const QStringList bugReportBefore = shownTexts(w.bugReport);
    const QStringList textsBefore = allUiTexts(w.context->uiTexts);
    const QStringList lines = w.make();
    w.context->language.targets().apply(lines);
    EXPECT_EQ(allUiTexts(w.context->uiTexts), textsBefore);
    EXPECT_EQ(shownTexts(w.bugReport), bugReportBefore);
    // The category hint has two lines and the format one value: its first line stays.
    QStringList settingsAfter = shownTexts(w.settings);
    ASSERT_EQ(settingsAfter.size(), settingsBefore.size());
    int changed = 0;
    for (qsizetype i = 0; i < settingsBefore.size(); ++i) {
        if (settingsAfter.at(i) == settingsBefore.at(i))
            continue;
        ++changed;
        EXPECT_TRUE(settingsBefore.at(i).contains('\n'));
        EXPECT_EQ(settingsAfter.at(i), settingsBefore.at(i).section('\n', 0, 0));
    }
    EXPECT_LE(changed, 1);

    // A language applied first is what the template then holds.
    w.context->language.targets().apply(
        {"//SettingsSaveButton", "Speichern", "//ClosingVarnok", "Beenden?", "Ja", "Nein", "Abbrechen"});
    const QStringList german = w.make();
    EXPECT_EQ(valuesOf(german, "//SettingsSaveButton"), QStringList({"Speichern"}));
    EXPECT_EQ(valuesOf(german, "//ClosingVarnok"), QStringList({"Beenden?", "Ja", "Nein", "Abbrechen"}));
}
