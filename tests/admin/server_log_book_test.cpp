/*
 * Checks the log's entry texts, its day heading and the edit that adds both, on plain line lists
 * without a server. ServerLogChange() takes a heading and an entry and returns a function that
 * edits a list in place; the tests run that function more than once, as a repeated upload would.
 * The heading test changes the process-wide default locale and has to put it back.
 */
#include "admin/server_log_book.h"

#include <QLocale>

#include <gtest/gtest.h>

using admin::LogCategory;

namespace {

// Passed in as finished text, so the change cases do not depend on the locale. The leading blank
// belongs to it.
const QString Heading = " 13.12.2026";

struct ChangeCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    QStringList log;
    QString entry;
    QStringList expected;
};

class ServerLogChangeCases : public testing::TestWithParam<ChangeCase>
{
};

} // namespace

TEST(ServerLogBook, EntryTexts)
{
    EXPECT_EQ(admin::LogCategoryCaptions(), QStringList({"update", "remove", "new mod", "fix", "none"}));
    EXPECT_EQ(admin::ModLogEntry(LogCategory::Update, "Sound", "Sounds"), "Updated: Sound [Sounds]");
    EXPECT_EQ(admin::ModLogEntry(LogCategory::Remove, "Sound", "Sounds"), "Removed: Sound [Sounds]");
    EXPECT_EQ(admin::ModLogEntry(LogCategory::NewMod, "Sound", "Sounds"), "New Mod: Sound [Sounds]");
    EXPECT_EQ(admin::ModLogEntry(LogCategory::Fix, "Sound", "Sounds"), "Fixed: Sound [Sounds]");
    // This empty text is what makes ServerLogChange() add a heading at most, as the "None" cases
    // below show.
    EXPECT_EQ(admin::ModLogEntry(LogCategory::None, "Sound", "Sounds"), "");
    EXPECT_EQ(admin::SkinLogEntry("USSR", "Heavy", "IS-7 winter"), "New Skin: USSR/Heavy : IS-7 winter");
    EXPECT_EQ(admin::UserSkinLogEntry("USSR", "Heavy", "IS-7 winter"), "New User Skin: USSR/Heavy : IS-7 winter");
}

// The heading is the system's short date with its separators made dots, after one blank.
TEST(ServerLogBook, HeadingIsTheShortDateWithDots)
{
    const QDate day(2026, 12, 13);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(admin::ServerLogHeading(day), " 13.12.26");
    // The slashes of 12/13/26 become dots; month and day keep the locale's order.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(admin::ServerLogHeading(day), " 12.13.26");
    // Here hyphens are replaced, and the year keeps its four digits because the Swedish short
    // format has them.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(admin::ServerLogHeading(day), " 2026.12.13");
    QLocale::setDefault(QLocale::system());
}

TEST_P(ServerLogChangeCases, AddsHeadingWhenMissingAndTheEntryOnce)
{
    // One change object serves both runs below, since it has to recognise its own result.
    const net::ServerFileChange change = admin::ServerLogChange(Heading, GetParam().entry);
    QStringList lines = GetParam().log;
    change(lines);
    EXPECT_EQ(lines, GetParam().expected);
    // Applied again to its own result, as after a successful upload: nothing more.
    change(lines);
    EXPECT_EQ(lines, GetParam().expected);
}

// A new heading gets an empty line before it, even in an empty log. A heading without its leading
// blank still counts as the day's heading. An entry that was in the log before the first run does
// not stop the new one, so "SameEntryTwiceADay" ends with two, and a line break inside an entry
// becomes one blank.
INSTANTIATE_TEST_SUITE_P(ServerLogBook, ServerLogChangeCases,
    testing::Values(ChangeCase {"NewFile", {}, "Fixed: A [B]", {"", Heading, "Fixed: A [B]"}},
        ChangeCase {"NewDay", {"", " 12.12.2026", "Fixed: A [B]"}, "Fixed: A [B]",
            {"", " 12.12.2026", "Fixed: A [B]", "", Heading, "Fixed: A [B]"}},
        ChangeCase {"HeadingThere", {"", Heading, "New Mod: C [D]"}, "Fixed: A [B]",
            {"", Heading, "New Mod: C [D]", "Fixed: A [B]"}},
        ChangeCase {"HeadingEditedByHand", {"13.12.2026"}, "Fixed: A [B]", {"13.12.2026", "Fixed: A [B]"}},
        ChangeCase {"SameEntryTwiceADay", {"", Heading, "Fixed: A [B]"}, "Fixed: A [B]",
            {"", Heading, "Fixed: A [B]", "Fixed: A [B]"}},
        ChangeCase {"NoneAddsOnlyTheHeading", {"", " 12.12.2026", "x"}, "", {"", " 12.12.2026", "x", "", Heading}},
        ChangeCase {"NoneWithHeadingChangesNothing", {"", Heading, "x"}, "", {"", Heading, "x"}},
        ChangeCase {"LineBreaksJoined", {}, "Fixed:\r\nA [B]", {"", Heading, "Fixed: A [B]"}}),
    [](const testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// Another writer put back a copy without the entry: the same change adds it again, once.
TEST(ServerLogBook, ChangeMadeAgainOnACopyThatLostIt)
{
    const net::ServerFileChange change = admin::ServerLogChange(Heading, "Fixed: A [B]");
    // The entry is already there once from earlier, so the first run brings the count to two.
    QStringList ours = {"", Heading, "Fixed: A [B]"};
    change(ours);
    EXPECT_EQ(ours.count("Fixed: A [B]"), 2);

    // This copy has the entry once where our result had it twice, so one more is added; the run
    // after that finds two and adds nothing.
    QStringList theirs = {"", Heading, "Fixed: A [B]", "New Mod: C [D]"};
    change(theirs);
    EXPECT_EQ(theirs, QStringList({"", Heading, "Fixed: A [B]", "New Mod: C [D]", "Fixed: A [B]"}));
    change(theirs);
    EXPECT_EQ(theirs.count("Fixed: A [B]"), 2);
}
