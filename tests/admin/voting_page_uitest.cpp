/*
 * Operates the voting page through its widgets, once on a local folder and once on the test
 * server, and checks the counts, bars, collected texts and messages it shows. VotingWorld sets up
 * the server folder, the context and the page, and records dialogs through the scripted prompter.
 * Loading from the server and deleting there finish later than the click, so those steps wait for
 * a signal of the page's Voting object before anything is compared.
 */
#include "admin/ui/voting_page.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Eve votes for options 3 and 7 and Bob for 3, so together they give 2 for option 3 and 1 for
// option 7. Of Eve's lines only "more skins" and "bug in X" are text.
const QStringList EveVotes {"VOTED for: ", "3", "7", "more skins", "Optional: Text (Wishes, Ideas, Bugs)", "bug in X"};
const QStringList BobVotes {"VOTED for: ", "3"};

struct VotingWorld
{
    // The order of these members matters: serverFolder asks server for its root, and the page,
    // which is built on the context, is destroyed before it.
    support::FtpTestServer server;
    TestWorld world;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<admin::VotingPage> page;

    VotingWorld()
    {
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(server);
        // The backup hosts are loopback addresses too, so a fallback connection stays on this
        // machine.
        builtin.backupDnsHost = "127.0.0.2";
        builtin.backupHost = "127.0.0.2";
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        page = std::make_unique<admin::VotingPage>(*context);
    }
    void write(const QString &path, const QStringList &lines) const
    {
        QDir().mkpath(QFileInfo(path).path());
        support::TextFile::write(path, lines, support::TextEncoding::Ansi);
    }
    QStringList counts() const
    {
        QStringList texts;
        for (const QLabel *label : page->countLabels)
            texts << label->text();
        return texts;
    }
    QStringList messages() const
    {
        QStringList texts;
        // The prompter also records folder pickers, which are left out here.
        for (const auto &call : world.prompter.calls)
            if (call.type == support::ScriptedPrompter::CallType::Message)
                texts << call.text;
        return texts;
    }
    bool loadFromServer()
    {
        QSignalSpy loaded(&page->voting(), &admin::Voting::serverLoaded);
        page->serverLoad->click();
        return loaded.wait(20000) && loaded.first().first().toBool();
    }
    QStringList serverFiles() const { return QDir(serverFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

} // namespace

TEST(VotingPage, ALocalFolderIsChosenAndCountsAddUp)
{
    VotingWorld w;
    const QString folder = w.world.root() + "/votes";
    w.write(folder + "/eve.fed", EveVotes);
    w.write(folder + "/sub/bob.fed", BobVotes);
    // Holds a well-formed vote for option 1 but is no .fed file, so the first count has to stay 0.
    // The vote in the subfolder does count.
    w.write(folder + "/notes.txt", {"VOTED for: ", "1"});
    EXPECT_EQ(w.counts(), QStringList(9, "XX"));

    w.page->localFolder->setChecked(true);
    EXPECT_FALSE(w.page->serverLoad->isEnabled());
    EXPECT_FALSE(w.page->deleteAll->isEnabled());
    // The answer must be queued before the click, since the click opens the picker.
    w.world.prompter.queuePick(folder);
    w.page->loadFolder->click();
    EXPECT_EQ(w.world.prompter.calls.first().caption, "Bitte ein Verzeichnis auswählen");
    EXPECT_EQ(w.counts(), QStringList({"0", "0", "2", "0", "0", "0", "1", "0", "0"}));
    EXPECT_EQ(w.page->bars[2]->value(), 2);
    // Each vote file adds two empty lines after its texts: Eve gives four lines and Bob two, and
    // six lines are joined by five line breaks.
    EXPECT_EQ(w.page->memo->toPlainText(), "more skins\nbug in X\n\n\n\n");
    EXPECT_EQ(w.messages(), QStringList({"ok"}));

    w.world.prompter.queuePick(folder);
    w.page->loadFolder->click();
    // A second load adds to the counts instead of starting again, so 2 becomes 4.
    EXPECT_EQ(w.counts(), QStringList({"0", "0", "4", "0", "0", "0", "2", "0", "0"}));

    w.page->maximum->setValue(3);
    EXPECT_EQ(w.page->bars[8]->maximum(), 3);
    w.page->onServer->setChecked(true);
    EXPECT_TRUE(w.page->serverLoad->isEnabled());
}

TEST(VotingPage, TheServersVotesAreFetchedCountedAndDeleted)
{
    VotingWorld w;
    w.write(w.serverFolder + "/eve.fed", EveVotes);
    w.write(w.serverFolder + "/bob.FED", BobVotes);
    // On a file system where the backslash is an ordinary character, this is one file name inside
    // the server folder.
    w.write(w.serverFolder + "/..\\evil.fed", BobVotes);
    w.write(w.serverFolder + "/Jobs.txt", {"Translator"});
    QDir().mkpath(w.serverFolder + "/old.fed"); // a folder, not a vote
    // Left from an earlier load. If it were not cleared away, option 3 would show 3 instead of 2.
    w.write(w.context->DataDir + "Admin/VotingDirect/stale.fed", BobVotes);

    ASSERT_TRUE(w.loadFromServer());
    EXPECT_EQ(QDir(w.context->DataDir + "Admin/VotingDirect").entryList(QDir::Files, QDir::Name),
        QStringList({"bob.FED", "eve.fed"}));
    EXPECT_TRUE(w.context->log.lines().contains("ERROR: Vote file name not usable, skipped: ..\\evil.fed"));
    EXPECT_EQ(w.counts(), QStringList({"0", "0", "2", "0", "0", "0", "1", "0", "0"}));
    EXPECT_EQ(w.messages(), QStringList({"ok"}));
    EXPECT_TRUE(w.page->deleteAll->isEnabled());

    EXPECT_EQ(w.serverFiles(), QStringList({"..\\evil.fed", "Jobs.txt", "bob.FED", "eve.fed"}));
    QSignalSpy deleted(&w.page->voting(), &admin::Voting::serverVotesDeleted);
    w.page->deleteAll->click();
    ASSERT_TRUE(deleted.wait(20000));
    // Only the two fetched votes are deleted; the skipped name and Jobs.txt stay.
    EXPECT_EQ(deleted.first().first().toInt(), 2);
    EXPECT_EQ(w.serverFiles(), QStringList({"..\\evil.fed", "Jobs.txt"}));
    EXPECT_EQ(w.messages(), QStringList({"ok", "OK, deleted"}));
}
