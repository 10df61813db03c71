/*
 * Checks how the jobs window loads its list from the server, shows the texts of the chosen job and
 * opens the Discord link. JobsWorld joins a board to the window and shortens the load timer.
 * openAndLoad() starts loading as the welcome window would and returns once the board reports that
 * it has finished; only then do listed() and choose() have real entries to work on.
 */
#include "community/jobs.h"
#include "community/ui/jobs_window.h"
#include "community_fixture.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct JobsWorld : CommunityWorld
{
    community::JobsBoard board {*context};
    community::JobsWindow window;

    JobsWorld()
    {
        window.setBoard(&board);
        window.loadTimer->setInterval(1);
    }
    // The welcome window's "Jobs" and the loading it starts.
    bool openAndLoad()
    {
        QSignalSpy loaded(&board, &community::JobsBoard::loaded);
        window.openFromWelcome();
        // wait() only notices signals that arrive while it runs its event loop, so loading has to
        // finish after openFromWelcome() has returned.
        return loaded.wait(20000);
    }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < window.jobList->count(); ++i)
            names << window.jobList->item(i)->text();
        return names;
    }
    void choose(const QString &job) const
    {
        // value(0) gives a null pointer when no entry matches, instead of reading past the end of
        // the list.
        window.jobList->setCurrentItem(window.jobList->findItems(job, Qt::MatchExactly).value(0));
    }
};

} // namespace

TEST(Jobs, WithoutAJobsListTheListKeepsLoading)
{
    JobsWorld w;
    ASSERT_TRUE(w.openAndLoad());
    EXPECT_EQ(w.listed(), QStringList({"loading..."}));
    w.window.close();
    w.window.openFromWelcome(); // the list is not empty: no second loading
    EXPECT_FALSE(w.window.loadTimer->isActive());
}

TEST(Jobs, TheJobsComeWithTheirTextsAndChoosingShowsOrClearsThem)
{
    JobsWorld w;
    // Five lines give two jobs: the name with a path separator is left out and logged, the blank
    // line is skipped and the second "Translator" is dropped.
    w.serve("Jobs.txt", {"Translator", "..\\evil", "Tester", "", "Translator"});
    const QString longLine(5000, 'x');
    w.serve("Translator.desc", {"<b>Translate</b> the texts", longLine});
    w.serve("Translator.requ", {"Two languages"});
    w.serve("Tester.desc", {"Test new versions"});
    // Really present on the server, so a fetch of it would succeed and show up in the count below.
    w.serve("..\\evil.desc", {"must not be fetched"});
    // The server has no Tester.requ, so this local file must disappear or "Tester" would show
    // outdated requirements.
    writeBytes(w.data("Jobs/Tester.requ"), "left from an earlier list");

    ASSERT_TRUE(w.openAndLoad());
    EXPECT_EQ(w.listed(), QStringList({"Translator", "Tester"}));
    EXPECT_TRUE(w.context->log.lines().contains("ERROR: Job name not usable, left out: ..\\evil"));
    EXPECT_EQ(QDir(w.data("Jobs")).entryList(QDir::Files, QDir::Name),
        QStringList({"Jobs.txt", "Tester.desc", "Translator.desc", "Translator.requ"}));
    // Jobs.txt, both Translator files and Tester.desc. The duplicate, the refused name and the
    // absent Tester.requ add no transfer.
    EXPECT_EQ(w.commands("RETR"), 4);

    w.choose("Translator");
    EXPECT_EQ(w.window.description->toPlainText(), "<b>Translate</b> the texts\n" + longLine); // plain text
    EXPECT_EQ(w.window.requirements->toPlainText(), "Two languages");
    w.choose("Tester");
    EXPECT_EQ(w.window.description->toPlainText(), "Test new versions");
    EXPECT_TRUE(w.window.requirements->toPlainText().isEmpty());
}

TEST(Jobs, DiscordOpensTheServersDiscordLink)
{
    JobsWorld w;
    auto shell = std::make_unique<RecordingShell>();
    // The context takes ownership in the next line; this pointer stays usable as long as the
    // context keeps that shell.
    RecordingShell *recording = shell.get();
    w.context->platform.shell = std::move(shell);
    w.window.discordButton->click(); // no link: nothing opens
    w.context->ServerSettings[17] = "https://discord.example/varnok";
    w.window.discordButton->click();
    EXPECT_EQ(recording->opened, QStringList({"https://discord.example/varnok"}));
}
