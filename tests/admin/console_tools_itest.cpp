#include "admin/clean_up_lists.h"
#include "admin/install_stats.h"
#include "admin/user_support.h"
#include "library/startup_maintenance.h"
#include "net/ftp_connection.h"
#include "operator_world.h"

#include <QSignalSpy>

namespace {

QStringList ticketList(const QStringList &tickets)
{
    return QStringList({"Varnok support", "tickets below", "-", "-", "-"}) + tickets;
}

} // namespace

TEST(ReportCounter, EachTickShowsTheServersTicketCount)
{
    struct Case
    {
        std::optional<int> tickets; // nullopt: no list on the server
        QString label;
        bool on;
    };
    const QList<Case> cases = {{0, "0", true}, {11, ">15", true}, {std::nullopt, "DIS", false}, {3, "3", true}};
    OperatorWorld w;
    admin::ReportCounter counter(*w.context);
    for (const Case &c : cases) {
        QFile::remove(w.onServer("pythoncat.txt"));
        QStringList tickets;
        for (int i = 0; c.tickets && i < *c.tickets; ++i)
            tickets << "T" + QString::number(i);
        if (c.tickets)
            w.putOnServer("pythoncat.txt", ticketList(tickets), support::TextEncoding::Utf16LE);
        QSignalSpy counted(&counter, &admin::ReportCounter::counted);
        counter.Tick();
        ASSERT_TRUE(counted.wait(30000));
        EXPECT_EQ(counted.first().at(0).value<std::optional<QString>>(), std::optional<QString>(c.label));
        EXPECT_EQ(counted.first().at(1).toBool(), c.on);
        EXPECT_EQ(counted.first().at(2).toStringList().size(), c.tickets ? *c.tickets + 5 : 0);
        EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::SupportCounter).isConnected());
    }
    EXPECT_TRUE(QFileInfo::exists(w.data("Admin/UserUploads/pythoncat.txt")));

    // A server that cannot be reached: the log says so, the label stays.
    w.context->connections.main().setPort(1);
    QSignalSpy ended(&counter, &admin::ReportCounter::tickEnded);
    QSignalSpy counted(&counter, &admin::ReportCounter::counted);
    counter.Tick();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(counted.isEmpty());
    processEvents();
    const QString last = w.context->log.lines().last();
    EXPECT_TRUE(last.startsWith("Connection Error AutoBug Counter: ")) << last.toStdString();
    EXPECT_TRUE(last.endsWith("    (Port: 1)")) << last.toStdString();
}

TEST(UserSupport, ATicketIsShownAndDeletedWithoutLosingOnesSentMeanwhile)
{
    OperatorWorld w;
    w.putOnServer("pythoncat.txt", ticketList({"Alice-1", "Bob-2"}), support::TextEncoding::Utf16LE);
    QStringList report = {"Varnok bug report", "Problem CAT:", "Crash", "Upload Text FROM THE USER:", "it crashes",
        "at start", "THEORETICAL INSTALLED MODS (INF_ACTIVE):", "12"};
    w.putOnServer("Alice-1.log", report, support::TextEncoding::Utf16LE);
    writeBytes(w.onServer("Alice-1.bmp"), "BM-picture");
    writeBytes(w.onServer("Alice-1.zip"), "PK-archive");

    admin::UserSupport support(*w.context);
    QSignalSpy loaded(&support, &admin::UserSupport::listLoaded);
    support.LoadList();
    waitIdle(support);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(loaded.first().at(0).toBool());
    const QStringList lines = loaded.first().at(1).toStringList();
    EXPECT_EQ(admin::TicketAt(lines, 5), "Alice-1");
    EXPECT_EQ(w.messages(), QStringList({"OK"}));

    QSignalSpy shown(&support, &admin::UserSupport::ticketShown);
    support.ChooseTicket("Alice-1");
    waitIdle(support);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().at(1).toStringList(),
        QStringList({"Category: Crash", "TEXT from User: ", "it crashes", "at start"}));
    EXPECT_EQ(readBytes(shown.first().at(2).toString()), "BM-picture");
    EXPECT_TRUE(shown.first().at(2).toString().contains("Admin/UserUploads/"));

    // A player sends a report after the list was loaded here.
    w.putOnServer("pythoncat.txt", ticketList({"Alice-1", "Bob-2", "Carol-3"}), support::TextEncoding::Utf16LE);
    loaded.clear();
    support.DeleteTicket("Alice-1");
    waitIdle(support);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(w.serverLines("pythoncat.txt"), ticketList({"Bob-2", "Carol-3"}));
    EXPECT_EQ(loaded.first().at(1).toStringList(), ticketList({"Bob-2", "Carol-3"}));
    EXPECT_EQ(support::TextFile::read(w.onServer("pythoncat.txt")).encoding, support::TextEncoding::Utf16LE);
    for (const QString &name : {"Alice-1.log", "Alice-1.bmp", "Alice-1.zip"})
        EXPECT_FALSE(w.onServerExists(name)) << name.toStdString();
}

TEST(UserSupport, WithoutAListOnTheServerTheFunctionIsOff)
{
    OperatorWorld w;
    admin::UserSupport support(*w.context);
    QSignalSpy loaded(&support, &admin::UserSupport::listLoaded);
    support.LoadList();
    waitIdle(support);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_FALSE(loaded.first().at(0).toBool());
    EXPECT_TRUE(loaded.first().at(1).toStringList().isEmpty());
    support.DeleteTicket("Alice-1");
    waitIdle(support);
    EXPECT_FALSE(w.onServerExists("pythoncat.txt")); // none made up
}

TEST(InstallStats, TheServersStatisticsAreLoadedAndDeleted)
{
    OperatorWorld w;
    admin::InstallStats stats(*w.context);
    QSignalSpy loaded(&stats, &admin::InstallStats::loaded);
    stats.Load();
    waitIdle(stats);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(loaded.first().first().toStringList().isEmpty());
    EXPECT_EQ(w.messages(), QStringList({"No Stat File on Server found (Statcomplete.txt)"}));

    w.putOnServer("Statcomplete.txt", {"12", "12", "7"});
    stats.Load();
    waitIdle(stats);
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded.last().first().toStringList(), QStringList({"12", "12", "7"}));
    EXPECT_TRUE(QFileInfo::exists(w.data("Admin/statdl.txt")));

    stats.DeleteOnServer();
    waitIdle(stats);
    EXPECT_FALSE(w.onServerExists("Statcomplete.txt"));
    EXPECT_EQ(w.messages().last(), "Deleted");

    const QString saved = w.world.root() + "/results.txt";
    EXPECT_TRUE(stats.SaveResults({"002 x Installed ModNr:12"}, saved));
    EXPECT_EQ(support::TextFile::read(saved).lines, QStringList({"002 x Installed ModNr:12"}));
}

TEST(CleanUpLists, AnEmptyListDeletesTheServersAndTheLastVersionDeletesItsList)
{
    OperatorWorld w;
    w.putOnServer("DeleteList.txt", {"res_mods\\old.pyc"});
    w.putOnServer("versiondelete.txt", {"1.4.0.0"});
    admin::CleanUpLists lists(*w.context);
    QSignalSpy loaded(&lists, &admin::CleanUpLists::loaded);
    lists.Load();
    waitIdle(lists);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first().at(0).toStringList(), QStringList({"res_mods\\old.pyc"}));
    EXPECT_EQ(loaded.first().at(1).toStringList(), QStringList({"1.4.0.0"}));
    EXPECT_TRUE(w.messages().isEmpty());

    lists.SaveFileList({"res_mods\\old.pyc", "mods\\broken.wotmod", ""});
    waitIdle(lists);
    EXPECT_EQ(w.serverLines("DeleteList.txt"), QStringList({"res_mods\\old.pyc", "mods\\broken.wotmod"}));
    EXPECT_EQ(w.messages().last(), "OK");

    lists.SaveFileList({});
    waitIdle(lists);
    EXPECT_FALSE(w.onServerExists("DeleteList.txt"));
    EXPECT_EQ(w.messages().last(), "OK (DELETED LIST ON SERVER because 0 Lines");

    QSignalSpy versions(&lists, &admin::CleanUpLists::versionsChanged);
    w.putOnServer("versiondelete.txt", {"1.4.0.0", "1.3.0.0"}); // another operator added one
    lists.AddVersion("1.2.0.0");
    waitIdle(lists);
    EXPECT_EQ(w.serverLines("versiondelete.txt"), QStringList({"1.4.0.0", "1.3.0.0", "1.2.0.0"}));
    lists.RemoveVersion("1.4.0.0");
    waitIdle(lists);
    lists.RemoveVersion("1.3.0.0");
    waitIdle(lists);
    EXPECT_EQ(w.serverLines("versiondelete.txt"), QStringList({"1.2.0.0"}));
    lists.RemoveVersion("1.2.0.0");
    waitIdle(lists);
    EXPECT_FALSE(w.onServerExists("versiondelete.txt"));
    EXPECT_EQ(w.messages().last(), "OK (DELETED VERSION LIST ON SERVER because 0 items");
    ASSERT_EQ(versions.size(), 4);
    EXPECT_TRUE(versions.last().first().toStringList().isEmpty());

    // A player's next start finds both deletions switched off.
    w.context->flags.AdminMode = true;
    w.context->GameDir = w.world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    const std::unique_ptr<net::FtpConnection> player = w.server.connect();
    player->changeDirectory("/Brelan4/Varnok");
    library::ProcessDeleteList(*w.context, *player);
    library::ProcessVersionDelete(*w.context, *player);
    processEvents();
    EXPECT_TRUE(w.context->log.lines().contains("ADMIN INFO: Delete Files on Startup DISABLED"));
    EXPECT_TRUE(w.context->log.lines().contains("ADMIN INFO: Delete Version on Startup DISABLED"));
}

TEST(CleanUpLists, AddVersionRefusesNamesAndAsksBeforeTheCurrentGameVersion)
{
    OperatorWorld w;
    w.context->GameVersionDir = "1.24.0.0";
    admin::CleanUpLists lists(*w.context);
    for (const QString &bad : {"", "a?b", "..\\mods"}) {
        lists.AddVersion(bad);
        EXPECT_FALSE(lists.busy());
    }
    EXPECT_EQ(w.messages().size(), 3);
    EXPECT_FALSE(w.onServerExists("versiondelete.txt"));

    w.world.prompter.queueAnswer(support::Prompter::No);
    lists.AddVersion("1.24.0.0");
    EXPECT_FALSE(lists.busy());
    EXPECT_TRUE(w.messages().last().startsWith("1.24.0.0 is the current game version"));
    EXPECT_FALSE(w.onServerExists("versiondelete.txt"));

    w.world.prompter.queueAnswer(support::Prompter::Yes);
    lists.AddVersion("1.24.0.0");
    waitIdle(lists);
    EXPECT_EQ(w.serverLines("versiondelete.txt"), QStringList({"1.24.0.0"}));
}

TEST(CleanUpLists, SavingOverAnotherOperatorsListAsksFirst)
{
    OperatorWorld w;
    w.putOnServer("DeleteList.txt", {"a.pyc"});
    admin::CleanUpLists lists(*w.context);
    lists.Load();
    waitIdle(lists);
    w.putOnServer("DeleteList.txt", {"a.pyc", "b.pyc"}); // saved meanwhile elsewhere

    w.world.prompter.queueAnswer(support::Prompter::No);
    lists.SaveFileList({"c.pyc"});
    waitIdle(lists);
    EXPECT_EQ(w.serverLines("DeleteList.txt"), QStringList({"a.pyc", "b.pyc"}));
    EXPECT_TRUE(w.messages().last().startsWith("DeleteList.txt was changed on the server"));

    w.world.prompter.queueAnswer(support::Prompter::Yes);
    lists.SaveFileList({"c.pyc"});
    waitIdle(lists);
    EXPECT_EQ(w.serverLines("DeleteList.txt"), QStringList({"c.pyc"}));
    EXPECT_EQ(w.messages().last(), "OK");

    // Saved here last: no question.
    const qsizetype asked = w.messages().size();
    lists.SaveFileList({"d.pyc"});
    waitIdle(lists);
    EXPECT_EQ(w.messages().size(), asked + 1);
    EXPECT_EQ(w.serverLines("DeleteList.txt"), QStringList({"d.pyc"}));
}
