/*
 * Checks the parts of the admin tools that need no window: report labels and excerpts, ticket
 * picking, install statistics, version names, the checklist and the bulk file replacement. The
 * first tests pass literal lists to free functions and compare what comes back. The checklist and
 * replacement tests take a context from a TestWorld, work on real files and read messages from its
 * prompter and log lines from the context.
 */
#include "admin/admin_checklist.h"
#include "admin/clean_up_lists.h"
#include "admin/file_replacement.h"
#include "admin/install_stats.h"
#include "admin/user_support.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(ReportCounter, TheLabelCountsTheTicketsAfterTheHead)
{
    // Five head lines are taken off: 6 lines give "1" and 15 give "10". With 4 lines or fewer
    // there is no label at all, which differs from the "0" for a list that holds only its head.
    const QList<std::pair<int, std::optional<QString>>> cases
        = {{0, std::nullopt}, {4, std::nullopt}, {5, "0"}, {6, "1"}, {15, "10"}, {16, ">15"}, {400, ">15"}};
    for (const auto &[lines, label] : cases)
        EXPECT_EQ(admin::ReportCounterText(lines), label) << lines;
}

TEST(UserSupport, TheExcerptTakesTheCategoryAndAtMostTwelveLinesOfText)
{
    QStringList report = {"Varnok report", "Problem CAT:", "Install", "Upload Text FROM THE USER:"};
    for (int i = 1; i <= 14; ++i)
        report << "line " + QString::number(i);
    QStringList expected = {"Category: Install", "TEXT from User: "};
    for (int i = 1; i <= 12; ++i)
        expected << "line " + QString::number(i);
    EXPECT_EQ(admin::ReportExcerpt(report), expected);

    // Without a category marker the excerpt has no category line. The text ends at the next
    // heading even though the limit is not reached, and the empty line inside it is kept.
    const QStringList shortReport
        = {"Upload Text FROM THE USER:", "it crashes", "", "THEORETICAL INSTALLED MODS (INF_ACTIVE):", "12", "40"};
    EXPECT_EQ(admin::ReportExcerpt(shortReport), QStringList({"TEXT from User: ", "it crashes", ""}));
}

TEST(UserSupport, OnlyLinesAfterTheHeadThatArePlainNamesAreTickets)
{
    // Rows 0 to 4 are the head. Of the rest only rows 5 and 10 can be tickets, the latter with its
    // trailing blank trimmed; row 11 is one past the end and must give an empty string too.
    const QStringList list = {"h0", "h1", "h2", "h3", "h4", "Ticket-1", "", "../x", "a\\b", "C:evil", "Ticket-2 "};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(admin::TicketAt(list, row), "") << row;
    EXPECT_EQ(admin::TicketAt(list, 5), "Ticket-1");
    for (int row = 6; row < 10; ++row)
        EXPECT_EQ(admin::TicketAt(list, row), "") << row;
    EXPECT_EQ(admin::TicketAt(list, 10), "Ticket-2");
    EXPECT_EQ(admin::TicketAt(list, 11), "");

    // A head line that happens to read like the ticket stays; applying twice changes nothing more.
    QStringList lines = {"T", "h1", "h2", "h3", "h4", "A", "T", "B"};
    const net::ServerFileChange remove = admin::RemoveTicket("T");
    remove(lines);
    remove(lines);
    EXPECT_EQ(lines, QStringList({"T", "h1", "h2", "h3", "h4", "A", "B"}));
}

TEST(InstallStats, CountsArePaddedToTheWidestAndSortedByCountThenNumber)
{
    // 7 occurs once and 12 twice, so 7 comes first although it stands last in the input. Counts
    // have at least three digits.
    const QStringList once = admin::InstallStatResults({"12", "12", "7"});
    EXPECT_EQ(once, QStringList({"001 x Installed ModNr:7", "002 x Installed ModNr:12"}));
    // A second call with the same input must not carry counts over from the first.
    EXPECT_EQ(admin::InstallStatResults({"12", "12", "7"}), once);

    // One count of 1000 needs four digits, so the other two are padded to four as well.
    QStringList many(999, "5");
    many += QStringList(1000, "9");
    many << "3";
    EXPECT_EQ(admin::InstallStatResults(many),
        QStringList({"0001 x Installed ModNr:3", "0999 x Installed ModNr:5", "1000 x Installed ModNr:9"}));

    QStringList large;
    large.reserve(200000);
    // Each of the 500 numbers occurs 200000 / 500 = 400 times. All counts tie, so the number
    // decides the order and 0 comes first.
    for (int i = 0; i < 200000; ++i)
        large << QString::number(i % 500);
    const QStringList results = admin::InstallStatResults(large);
    ASSERT_EQ(results.size(), 500);
    EXPECT_EQ(results.first(), "400 x Installed ModNr:0");
}

TEST(CleanUpLists, AVersionMustBeOnePlainFolderName)
{
    // A blank inside the name is allowed; the list below refuses one at either end.
    for (const QString &good : {"1.5.0.0", "1.24.0.1", "old version"})
        EXPECT_TRUE(admin::IsPlainVersionName(good)) << good.toStdString();
    for (const QString &bad : {"", " ", "..", "1.5/x", "a\\b", "C:", "a?b", "a*", "1.5.", " 1.5", "1.5 "})
        EXPECT_FALSE(admin::IsPlainVersionName(bad)) << bad.toStdString();
}

TEST(AdminChecklist, MovesAreSavedAndSurviveARestart)
{
    TestWorld world;
    auto context = world.makeContext();
    world.useLibrary(*context);
    {
        // The block destroys this list before the next one loads. Nothing here asks for a save, so
        // each move has to store itself.
        admin::AdminChecklist list(*context);
        list.Load();
        EXPECT_FALSE(list.Add("  "));
        for (const QString &task : {"a", "b", "c", "d"})
            EXPECT_TRUE(list.Add(task));
        // The row counts in the undone list as it stands at that moment: once a is gone, row 1 of
        // b, c, d is c.
        EXPECT_TRUE(list.MarkDone(0)); // a
        EXPECT_TRUE(list.MarkDone(1)); // c
        EXPECT_TRUE(list.MarkDone(0)); // b
        EXPECT_FALSE(list.MarkDone(5));
        EXPECT_EQ(list.done(), QStringList({"a", "c", "b"}));
        // This row counts in the done list a, c, b. The task goes to the end of the undone list,
        // behind d, so row 0 is d in the next step.
        EXPECT_TRUE(list.MarkUndone(1)); // c back
        EXPECT_TRUE(list.RemoveUndone(0)); // d
    }
    admin::AdminChecklist again(*context);
    again.Load();
    EXPECT_EQ(again.undone(), QStringList({"c"}));
    EXPECT_EQ(again.done(), QStringList({"a", "b"}));
    again.AllUndone();
    admin::AdminChecklist third(*context);
    third.Load();
    // The done tasks a, b are taken back from the end, which puts b before a.
    EXPECT_EQ(third.undone(), QStringList({"c", "b", "a"}));
    EXPECT_TRUE(third.done().isEmpty());
    EXPECT_EQ(
        support::TextFile::read(context->DataDir + "Admin/undonelist.txt").encoding, support::TextEncoding::Utf16LE);
}

TEST(FileReplacement, EveryModFolderGetsOneResultInOrder)
{
    TestWorld world;
    auto context = world.makeContext();
    const QString root = world.root() + "/archive";
    const QString after = "res_mods/1.5.0.0/scripts";
    for (const QString &category : {"Crosshairs", "Sounds"}) {
        for (const QString &mod : {"m1", "m2", "m3"}) {
            QDir().mkpath(root + "/" + category + "/" + mod + "/" + after);
            if (mod != QLatin1String("m2"))
                writeBytes(root + "/" + category + "/" + mod + "/" + after + "/multiuse.pyc", "old");
        }
    }
    writeBytes(root + "/not a category.txt", "x");
    writeBytes(world.root() + "/new/multiuse.pyc", "new");

    // The inner path is given with backslashes, while the expected targets have forward slashes
    // throughout.
    admin::FileReplacement run {root, admin::SubFolders(root), "res_mods\\1.5.0.0\\scripts", "multiuse.pyc",
        world.root() + "/new/multiuse.pyc"};
    EXPECT_EQ(run.categories, QStringList({"Crosshairs", "Sounds"}));
    QList<QStringList> shown;
    // The log may already hold lines, so only those after this count are compared.
    const qsizetype before = context->log.lines().size();
    ASSERT_TRUE(admin::ReplaceAll(*context, run, [&](const QStringList &mods) { shown << mods; }));
    EXPECT_EQ(shown, QList<QStringList>({{"m1", "m2", "m3"}, {"m1", "m2", "m3"}}));

    QStringList expected;
    for (const QString &category : {"Crosshairs", "Sounds"}) {
        for (const QString &mod : {"m1", "m2", "m3"}) {
            const QString target = root + "/" + category + "/" + mod + "/" + after + "/multiuse.pyc";
            if (mod == QLatin1String("m2")) {
                // A mod without the old file is reported and left alone; the new file is not put
                // there.
                expected << "File not found: " + target;
                EXPECT_FALSE(QFileInfo::exists(target));
            } else {
                expected << "File COPY OK: " + target << "REPLACE FILE: " + target;
                EXPECT_EQ(readBytes(target), "new");
            }
        }
    }
    expected << ""
             << "REPLACE FILEs FINISH";
    EXPECT_EQ(context->log.lines().mid(before), expected);
    EXPECT_TRUE(world.prompter.texts().isEmpty());
}

TEST(FileReplacement, TheFieldsAreCheckedInOrder)
{
    TestWorld world;
    auto context = world.makeContext();
    struct Case
    {
        admin::FileReplacement run;
        QStringList messages;
        bool ran;
    };
    const QString root = world.root();
    // The old name is checked first, then the new one, then whether they differ, then the main
    // path. Differing names are only reported: the third case goes on to the path check, and the
    // last one runs with no categories to work on.
    const QList<Case> cases = {
        {{root, {}, "", "", "/x/a.pyc"}, {"missing Old Filename"}, false},
        {{root, {}, "", "a.pyc", ""}, {"missing New Filename"}, false},
        {{"", {}, "", "a.pyc", "/x/b.pyc"},
            {"old and new file have different filenames. ONLY AS INFORMATION", "missing MAIN PATH"}, false},
        {{root, {}, "", "a.pyc", "/x/b.pyc"}, {"old and new file have different filenames. ONLY AS INFORMATION"}, true},
    };
    for (const Case &c : cases) {
        world.prompter.calls.clear();
        EXPECT_EQ(admin::ReplaceAll(*context, c.run), c.ran);
        EXPECT_EQ(world.prompter.texts(), c.messages);
    }
}
