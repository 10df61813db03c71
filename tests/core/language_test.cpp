/*
 * Tests the language code without a server: the table of keys, the handing of a file's values to
 * their targets, the lookup of mod names, the check of language names and the choice made at
 * startup. A language file is a flat list of lines in which a key is followed by its values.
 * apply() walks that list, passes each value to the targets registered for its key and position,
 * and returns the groups that failed. A failure does not end the walk, so later keys still take
 * effect.
 */
#include "core/language.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The language member refers into context and is therefore declared after it; both live as long as
// the struct.
struct LanguageWorld
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    core::Language &language = context->language;

    LanguageWorld()
    {
        context->DataDir = world.dataHome() + "/Varnok/";
        QDir().mkpath(context->DataDir + "Language");
    }
    // Writes the list to the place in the data folder where LoadLanguageChoice looks for it, so no
    // download is needed.
    void writeLanguageList(const QStringList &names) const
    {
        support::TextFile::write(context->DataDir + "Language/Langcat.txt", names, support::TextEncoding::Ansi);
    }
};

} // namespace

TEST(LanguageKeys, EveryKeyIsUniqueSoALineMatchesAtMostOneGroup)
{
    QSet<QString> seen;
    for (const core::LanguageKey &key : core::languageKeys()) {
        EXPECT_FALSE(seen.contains(key.key)) << key.key.toStdString();
        seen.insert(key.key);
    }
    // The main categories are spread over two groups, and these two checks pin the border between
    // 18 and 19.
    EXPECT_EQ(core::findLanguageKey("//MainCat18")->group, core::KeyGroup::P5);
    EXPECT_EQ(core::findLanguageKey("//MainCat19")->group, core::KeyGroup::P6);
    EXPECT_EQ(core::keyGroupName(core::KeyGroup::P2b), "P2-b");
}

TEST(LanguageTargets, AKeyShortOfValuesFailsOnlyItsGroupForThatLine)
{
    LanguageWorld w;
    const core::UiTexts &texts = w.context->uiTexts;
    // The closing question gets three of its four values; the file goes on in other groups
    // before it.
    const QList<core::KeyGroup> failures = w.language.targets().apply(
        {"//cleaningend", "Fertig !", "//ClosingVarnok", "Änderungen speichern?", "Ja", "Nein"});
    EXPECT_EQ(failures, QList<core::KeyGroup>({core::KeyGroup::P1}));
    EXPECT_EQ(texts[core::UiTexts::CleaningEnd], "Fertig !");
    EXPECT_EQ(texts[core::UiTexts::ClosingQuestion], "Änderungen speichern?");
    EXPECT_EQ(texts[core::UiTexts::ClosingYes], "Ja");
    EXPECT_EQ(texts[core::UiTexts::ClosingNo], "Nein");
    // Values are handed over one by one, so the three present replace their texts and the missing
    // fourth leaves the default.
    EXPECT_EQ(texts[core::UiTexts::ClosingCancel], "Cancel");
}

TEST(LanguageTargets, TheLaterOfTwoKeysWritingTheSameTextWins)
{
    for (bool replayFirst : {true, false}) {
        LanguageWorld w;
        QStringList lines = {"//NoServerReplayfound", "Keine Server-Wiederholung"};
        const QStringList restart = {"//RestartVNtoSeeEffect", "Bitte neu starten"};
        // Both keys write the same text. In either order the list reads key, value, key, value, so
        // index 3 is always the value of the later key.
        lines = replayFirst ? lines + restart : restart + lines;
        EXPECT_TRUE(w.language.targets().apply(lines).isEmpty());
        EXPECT_EQ(w.context->uiTexts[core::UiTexts::NoServerReplayFound], lines.at(3));
    }
}

TEST(LanguageTargets, ValuesReachEveryOwnerOfAKeyUntilTheOwnerIsGone)
{
    core::LanguageTargets targets;
    QStringList shown;
    auto owner = std::make_unique<QObject>();
    // Positions count from 0, so 2 is the third value. Passing an owner ties the target to that
    // object's life; the target below has none and stays.
    EXPECT_TRUE(targets.add(
        "//Locked", 2, [&](const QString &v) { shown << "item:" + v; }, owner.get()));
    EXPECT_TRUE(targets.add("//Locked", 0, [&](const QString &v) { shown << "caption:" + v; }));
    EXPECT_FALSE(targets.add("//Locked", 3, [&](const QString &) {})); // the key has three values
    EXPECT_FALSE(targets.add("//NoSuchKey", 0, [&](const QString &) {}));

    // "Sperren" at position 1 has no target and goes nowhere, and the closing key without values
    // calls nobody. The item was registered first, yet the caption is called first, because values
    // are passed on in file order.
    targets.apply({"//Locked", "Gesperrt", "Sperren", "Freigeben", "", "//Locked"});
    EXPECT_EQ(shown, QStringList({"caption:Gesperrt", "item:Freigeben"}));
    shown.clear();
    owner.reset();
    // A target whose owner is gone is skipped and does not count as a failure of the group.
    EXPECT_EQ(targets.apply({"//Locked", "A", "B", "C"}), QList<core::KeyGroup>());
    EXPECT_EQ(shown, QStringList({"caption:A"}));
}

TEST(LanguageTargets, ACategoryTheServerDoesNotHaveFailsItsGroup)
{
    LanguageWorld w;
    // The number in a MainCat key is a position in this order, counted from 1. With two
    // categories, MainCat2 is Minimaps, while 3 and 25 have none and fail P5 and P6; MainCat2
    // comes after both and is still applied.
    w.language.setCategoryOrder({"Crosshairs", "Minimaps"});
    const QList<core::KeyGroup> failures = w.language.targets().apply({"//MainCat3", "Drittes", "//MainCat25",
        "Fünfundzwanzigstes", "//MainCat2", "Minikarten", "//SaveWindowsPOSSettings", "Fenster merken"});
    EXPECT_EQ(failures, QList<core::KeyGroup>({core::KeyGroup::P5, core::KeyGroup::P6}));
    // Answers follow the order of the question, not of the categories. A category without a
    // translation and an unknown one both give an empty string.
    EXPECT_EQ(
        w.language.translatedCategories({"Minimaps", "Crosshairs", "Hangars"}), QStringList({"Minikarten", "", ""}));
}

TEST(TranslateModName, FirstOrLastMatchingLineGivesTheTranslation)
{
    const QStringList names = {"Hit Log", "Trefferliste", "Battle Timer", "Gefechtsuhr", "Hit Log", "Treffer",
        "Trefferliste", "Nachschlag", "Lonely"};
    EXPECT_EQ(core::TranslateModName(names, "Hit Log"), "Trefferliste");
    EXPECT_EQ(core::TranslateModName(names, "Hit Log", core::NameMatch::Last), "Treffer");
    // Lines are walked one by one, not in pairs, so a translation matches too.
    EXPECT_EQ(core::TranslateModName(names, "Trefferliste"), "Battle Timer");
    EXPECT_EQ(core::TranslateModName(names, "Trefferliste", core::NameMatch::Last), "Nachschlag");
    EXPECT_EQ(core::TranslateModName(names, "Lonely"), "Lonely"); // no line after it
    EXPECT_EQ(core::TranslateModName(names, "Quiet Garage Music"), "Quiet Garage Music");
}

TEST(LanguageNames, OnlyPlainFileNamesNameLanguages)
{
    for (const char *good : {"German", "Swiss-German", "Français"})
        EXPECT_TRUE(core::isLanguageName(QString::fromUtf8(good))) << good;
    // "." , ".." and "C:x" contain no separator, so looking for slashes alone would let them
    // through.
    for (const char *bad : {"", "..", ".", "..\\..\\x", "../x", "a/b", "a\\b", "/etc", "C:x", "\\\\srv\\x"})
        EXPECT_FALSE(core::isLanguageName(QString::fromUtf8(bad))) << bad;
}

TEST(LoadLanguageChoice, ASavedLanguageCountsOnlyAmongTheFirstTenSortedEntries)
{
    struct Case
    {
        QString saved;
        // True for a saved language other than English, even if the list has no entry to select
        // for it.
        bool pending;
        QString selected;
    };
    const Case cases[] = {
        {"German", true, "German"},
        {"Kazakh", true, "Kazakh"}, // tenth after sorting
        {"Latvian", true, ""}, // eleventh: no entry is selected
        {"English", false, ""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        LanguageWorld w;
        // Sorted without regard to case, Japanese and japanese-old are eighth and ninth, Kazakh
        // tenth and Latvian eleventh. A sort by character code would put japanese-old last and
        // move Latvian up into the first ten.
        w.writeLanguageList({"Russian", "Kazakh", "japanese-old", "English", "Dutch", "Czech", "Bulgarian", "Arabic",
            "German", "Finnish", "Japanese", "Latvian"});
        const QStringList settings = {"Game PATH", "C:\\x", "", "Language", c.saved, ""};
        // The function is offered every line in turn and has to react only at the "Language" key,
        // index 3, taking the line after it as the value.
        for (int i = 0; i < settings.size(); ++i)
            w.language.LoadLanguageChoice(settings, i);
        EXPECT_EQ(w.language.pending(), c.pending) << c.saved.toStdString();
        EXPECT_EQ(w.language.selectedLanguage(), c.selected) << c.saved.toStdString();
    }
}
