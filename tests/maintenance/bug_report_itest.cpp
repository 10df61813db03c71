#include "core/server_config.h"
#include "maintenance/bug_report.h"
#include "maintenance_world.h"
#include "net/connection_set.h"
#include "support/archive.h"
#include "support/ftp_test_server.h"
#include "support/text_file.h"
#include "trust/download_guard.h"
#include "update/signing.h"

#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using maintenance::BugReportForm;
using support::Prompter;

namespace {

class RecordingBugReportView : public maintenance::BugReportView
{
public:
    QString ticketName;
    int dropDowns = 0, sentCount = 0;
    QList<bool> sending;

    void setTicketName(const QString &name) override { ticketName = name; }
    void dropDownCategories() override { ++dropDowns; }
    void setSending(bool on) override { sending.append(on); }
    void sent() override { ++sentCount; }
};

const QStringList TicketListHead = {"Support tickets", "--", "--", "--", "--"};

// A player's computer and a server whose administrator takes bug reports.
struct BugReportWorld
{
    support::FtpTestServer server;
    MaintenanceWorld w {builtinFor(server)};
    RecordingBugReportView view;
    maintenance::BugReport report {*w.context, view};
    QString attachments = w.world.root() + "/attach";

    explicit BugReportWorld(support::FtpServerOptions options = {}, bool ticketList = true)
        : server(options)
    {
        QDir().mkpath(serverFile(""));
        if (ticketList)
            support::TextFile::write(serverFile("pythoncat.txt"), TicketListHead, support::TextEncoding::Utf16LE);
        writeBytes(w.data("INF_ACTIVE/12.inf"), "12");
        writeBytes(w.data("NewXVMconfig/sub/Other.xvm"), "other");
        writeBytes(w.data("vnloghistory.log"), "14.12.2026 10:00\r\nINFO: Connected\r\n");
        writeBytes(attachments + "/a.txt", "attachment a");
        writeBytes(attachments + "/b.png", "attachment b");
        writeBytes(attachments + "/other/a.txt", "a second a.txt");
        report.setProgramHooks({.versionCaption = [] { return QString("Varnok v 1.0.2"); }, .refreshPing = {}});
    }

    QString serverFile(const QString &name) const { return server.root() + "/Brelan4/Varnok/" + name; }

    static BugReportForm form(const QString &name, int category = 4)
    {
        return {name, category, "The hangar is black\nafter the update", {}};
    }

    // Sends and waits for the end; true when the report went out.
    bool send(const BugReportForm &form)
    {
        QSignalSpy finished(&report, &maintenance::BugReport::finished);
        report.Send(form);
        if (finished.isEmpty())
            EXPECT_TRUE(finished.wait(60000));
        return !finished.isEmpty() && finished.first().first().toBool();
    }

    QStringList serverLines(const QString &name) const { return support::TextFile::read(serverFile(name)).lines; }
    QStringList serverFiles() const { return QDir(serverFile("")).entryList(QDir::Files, QDir::Name); }

    // The entries of an uploaded archive with their contents.
    QMap<QString, QByteArray> archive(const QString &name) const
    {
        QTemporaryDir unpacked;
        support::extractArchive(serverFile(name), unpacked.path());
        QMap<QString, QByteArray> entries;
        for (const QString &entry : support::archiveEntryNames(serverFile(name)))
            entries[entry] = readBytes(unpacked.path() + "/" + entry);
        return entries;
    }
};

QByteArray utf16(const QString &text)
{
    return QStringEncoder(QStringConverter::Utf16LE).encode(text);
}

TEST(BugReport, TheReportAndTheArchiveArriveAndTheTicketIsListed)
{
    BugReportWorld b;
    BugReportForm form = b.form("Max");
    form.attachments = {b.attachments + "/a.txt", b.attachments + "/b.png", b.attachments + "/other/a.txt"};
    ASSERT_TRUE(b.send(form));
    EXPECT_EQ(b.w.messages(), QStringList({"OK, Thank You ! "}));
    EXPECT_EQ(b.view.sentCount, 1);
    EXPECT_EQ(b.view.ticketName, "Max");
    EXPECT_EQ(b.view.sending, QList<bool>({true, false}));

    // The report: UTF-16 with byte-order mark, its sections in order.
    const QByteArray log = readBytes(b.serverFile("Max.log"));
    ASSERT_TRUE(log.startsWith("\xFF\xFE"));
    const QStringList report = b.serverLines("Max.log");
    qsizetype at = -1;
    for (const char *title : {"python", "User have set Gamepath too: ", "Date / Time of BugReport (User Time): ",
             "PING to Server:", "Illegal Mod (res) + \\profile", "Problem CAT:", "Problem in Hangar",
             "Upload Text FROM THE USER:", "The hangar is black", "after the update",
             "THEORETICAL INSTALLED MODS (INF_ACTIVE):", "12.inf", "7.inf",
             "File Directory Read out from Varnok SETTING WINDOW !!", "Try to get directorys of C:/",
             "Try to get directorys of G:/Games", "Available Brelan Zip Files", "7.zip", "14.12.2026 10:00",
             "INFO: Connected"}) {
        const qsizetype next = report.indexOf(QString::fromUtf8(title), at + 1);
        EXPECT_GT(next, at) << title;
        at = std::max(at, next);
    }
    // The player's local time at sending.
    const qsizetype time = report.indexOf("Date / Time of BugReport (User Time): ");
    ASSERT_GE(time, 0);
    EXPECT_FALSE(report.value(time + 1).trimmed().isEmpty());
    EXPECT_TRUE(report.value(time + 1).contains(QString::number(QDate::currentDate().year() % 100)))
        << report.value(time + 1).toStdString();
    EXPECT_EQ(report.last(), "INFO: Connected");

    // The archive: the installed mods' numbers, the XVM choices, the markers and the attachments
    // (the second a.txt does not replace the first).
    const QMap<QString, QByteArray> zip = b.archive("Max.zip");
    EXPECT_EQ(zip.keys(),
        QStringList({"INF_ACTIVE/12.inf", "INF_ACTIVE/7.inf", "MyConfig/fakeadminlist.fal", "NewXVMconfig/Preset.xvm",
            "NewXVMconfig/sub/Other.xvm", "UserFiles/a.txt", "UserFiles/b.png"}));
    const support::TextFile numbers = support::TextFile::decode(zip["MyConfig/fakeadminlist.fal"]);
    EXPECT_EQ(numbers.encoding, support::TextEncoding::Utf16LE);
    QStringList sorted = numbers.lines;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({"12", "7"}));
    EXPECT_EQ(zip["UserFiles/a.txt"], "attachment a");
    EXPECT_EQ(zip["NewXVMconfig/sub/Other.xvm"], "other");

    // The list keeps its head and names the ticket, as UTF-16 with byte-order mark.
    EXPECT_EQ(b.serverLines("pythoncat.txt"), TicketListHead + QStringList {"Max"});
    EXPECT_TRUE(readBytes(b.serverFile("pythoncat.txt")).startsWith("\xFF\xFE"));

    // The history went with the report; the working files are gone or cleared.
    EXPECT_FALSE(QFileInfo::exists(b.w.data("vnloghistory.log")));
    EXPECT_FALSE(QFileInfo::exists(b.w.data("tmp.zip")));
    EXPECT_FALSE(QFileInfo::exists(b.w.data("python2.log")));
    EXPECT_EQ(readBytes(b.w.data("python.log")), log);
    EXPECT_TRUE(b.w.log().contains("INFO: Bug report sent: Max"));

    // A second report clears the working folders first: no attachment of the first one stays.
    ASSERT_TRUE(b.send(b.form("Max")));
    EXPECT_EQ(b.archive("Max  Ticket2.zip").keys(),
        QStringList({"INF_ACTIVE/12.inf", "INF_ACTIVE/7.inf", "MyConfig/fakeadminlist.fal", "NewXVMconfig/Preset.xvm",
            "NewXVMconfig/sub/Other.xvm"}));
}

TEST(BugReport, RepeatedReportsOfANameGoOnWithTicketSuffixes)
{
    BugReportWorld b;
    QString name = "Crash";
    QStringList tickets;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(b.send(b.form(name)));
        name = b.view.ticketName; // the name box keeps the suffixes
        tickets << name;
    }
    const QStringList expected = {"Crash", "Crash  Ticket2", "Crash  Ticket2  Ticket3",
        "Crash  Ticket2  Ticket3  Ticket4", "Crash  Ticket2  Ticket3  Ticket4  Ticket5"};
    EXPECT_EQ(tickets, expected);
    EXPECT_EQ(b.serverLines("pythoncat.txt"), TicketListHead + expected);
    for (const QString &ticket : expected) {
        EXPECT_TRUE(QFileInfo::exists(b.serverFile(ticket + ".log"))) << ticket.toStdString();
        EXPECT_TRUE(QFileInfo::exists(b.serverFile(ticket + ".zip"))) << ticket.toStdString();
    }
}

// The tickets and their list are the players' own: a signed index never lists them, and a player
// who verifies the catalogue must still see them on the server.
TEST(BugReport, AVerifyingPlayerSeesTheTicketsNoIndexLists)
{
    BugReportWorld b;
    trust::CatalogueIndex index;
    index.serial = 1;
    index.set({"Modlist_Server.txt", 4, update::sha256("12,M")});
    b.w.context->connections.downloadGuard().accept(b.w.context->ServerRoot, index);

    ASSERT_TRUE(b.send(b.form("Max")));
    ASSERT_TRUE(b.send(b.form("Max")));
    EXPECT_EQ(b.view.ticketName, "Max  Ticket2");
    EXPECT_EQ(b.serverLines("pythoncat.txt"), TicketListHead + QStringList({"Max", "Max  Ticket2"}));
}

TEST(BugReport, WithoutATicketListTheFunctionIsOff)
{
    BugReportWorld b({}, false);
    EXPECT_FALSE(b.send(b.form("Max")));
    EXPECT_EQ(b.w.messages(), QStringList({"Report Bug Function Disabled by the Server Admin!"}));
    EXPECT_EQ(b.serverFiles(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(b.w.data("vnloghistory.log")));
    EXPECT_EQ(b.view.sentCount, 0);
    EXPECT_EQ(b.view.sending, QList<bool>({true, false}));
}

TEST(BugReport, WithoutTheServerTheFunctionIsOff)
{
    BugReportWorld b;
    core::BuiltinSettings unreachable = builtinFor(b.server);
    unreachable.password = "wrong"; // on every server of the fallback
    unreachable.backupPort = b.server.port();
    MaintenanceWorld w(unreachable);
    RecordingBugReportView view;
    maintenance::BugReport report(*w.context, view);
    QSignalSpy finished(&report, &maintenance::BugReport::finished);
    report.Send(b.form("Max"));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(60000));
    EXPECT_TRUE(w.messages().contains("Report Bug Function Disabled by the Server Admin!"));
    EXPECT_EQ(b.serverFiles(), QStringList({"pythoncat.txt"}));
}

// What the player typed is checked before anything is sent; a name already used on the server
// for another file is never overwritten.
TEST(BugReport, IncompleteFormsAndUnsafeNamesSendNothing)
{
    BugReportWorld b;
    writeBytes(b.serverFile("ServerLog.log"), "the server's change log\r\n");
    const QMap<QString, QString> server = snapshot(b.server.root());
    const struct
    {
        BugReportForm form;
        const char *message;
        int dropDowns;
    } refused[] = {
        {b.form(""), "Please enter a Name...", 0},
        {b.form("   "), "Please enter a Name...", 0},
        {b.form("Max", -1), "Please select a Problem Category", 1},
        {b.form("../x"), "The name may not contain / \\ : or control characters.", 1},
        {b.form("a/b"), "The name may not contain / \\ : or control characters.", 1},
        {b.form(".."), "The name may not contain / \\ : or control characters.", 1},
    };
    for (const auto &c : refused) {
        b.w.world.prompter.calls.clear();
        b.report.Send(c.form);
        EXPECT_EQ(b.w.messages(), QStringList({c.message})) << c.form.name.toStdString();
        EXPECT_EQ(b.view.dropDowns, c.dropDowns) << c.form.name.toStdString();
        EXPECT_FALSE(b.report.sending());
    }
    EXPECT_EQ(b.view.sending, QList<bool>());
    EXPECT_EQ(snapshot(b.server.root()), server);

    // The separator lines and the empty last entry are categories like the others.
    b.w.world.prompter.calls.clear();
    ASSERT_TRUE(b.send(b.form("ServerLog", 16)));
    EXPECT_EQ(b.view.ticketName, "ServerLog  Ticket2");
    EXPECT_EQ(readBytes(b.serverFile("ServerLog.log")), "the server's change log\r\n");
    EXPECT_TRUE(QFileInfo::exists(b.serverFile("ServerLog  Ticket2.zip")));
    const QStringList report = b.serverLines("ServerLog  Ticket2.log");
    const qsizetype category = report.indexOf("Problem CAT:");
    ASSERT_GE(category, 0);
    EXPECT_EQ(report[category + 1], "");
    EXPECT_EQ(b.serverLines("pythoncat.txt"), TicketListHead + QStringList {"ServerLog  Ticket2"});
}

// The report goes over a connection of its own: the options window (on the UI thread) and an
// install (on its worker) go on using the main connection while it sends, and all complete. On
// one connection the suite's check of its users would end the program.
TEST(BugReport, SendsWhileTheWindowsAndAnInstallUseTheMainConnection)
{
    support::FtpServerOptions slow;
    slow.delayMs = 10;
    BugReportWorld b(slow);
    writeBytes(b.serverFile("12-0.jpg"), "picture");
    net::FtpConnection &main = b.w.context->connections.main();
    const auto fetchPicture = [&main, local = b.w.data("IMG/12-0.jpg")] {
        main.get("12-0.jpg", local, net::Download::file(main.size("12-0.jpg")));
    };

    QSignalSpy finished(&b.report, &maintenance::BugReport::finished);
    b.report.Send(b.form("Max"));
    int loads = 0;
    for (; finished.isEmpty(); ++loads) {
        fetchPicture(); // as the options window loads its pictures
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(finished.first().first().toBool()) << b.w.messages().join('\n').toStdString();
    EXPECT_GT(loads, 0);

    std::atomic_bool installEnded = false;
    std::atomic_int downloads = 0;
    QThread *install = QThread::create([&] {
        for (; !installEnded; ++downloads)
            fetchPicture();
    });
    install->start();
    const bool sent = b.send(b.form("Max"));
    installEnded = true;
    ASSERT_TRUE(install->wait(30000));
    delete install;
    EXPECT_TRUE(sent);
    EXPECT_GT(downloads, 0);
    EXPECT_EQ(b.serverLines("pythoncat.txt"), TicketListHead + QStringList({"Max", "Max  Ticket2"}));
    EXPECT_EQ(readBytes(b.w.data("IMG/12-0.jpg")), "picture");
}

// Passwords and the other values of the configuration never reach the server, in any encoding;
// from the game's preferences only the user name goes.
TEST(BugReport, NoSecretLeavesTheComputer)
{
    BugReportWorld b;
    const QString config = b.w.world.configFolder();
    writeBytes(config + "/varnok.ini",
        "[server]\nhost=ftp.example.org\npassword=IniSecret-4711\n[secrets]\nadminPassword=AdminSecret-0815\n"
        "testerPassword=TesterSecret-2222\n");
    core::ServerConfig gcf;
    gcf.host = "gcf.example.net";
    gcf.port = 2121;
    gcf.user = "gcf-user";
    gcf.password = "GcfSecret-1234";
    gcf.serverRoot = "/Private/Root";
    gcf.adminPassword = "GcfAdmin-5678";
    support::TextFile::write(config + "/default.gcf", core::buildServerConfigLines(gcf), support::TextEncoding::Ansi);
    const QStringList secrets = {"IniSecret-4711", "AdminSecret-0815", "TesterSecret-2222", "ftp.example.org",
        "GcfSecret-1234", "gcf.example.net", "gcf-user", "GcfAdmin-5678", b.server.password()};
    writeBytes(b.w.data("vnloghistory.log"), ("ERROR: login failed with " + secrets.join(" ")).toUtf8() + "\r\n");
    writeBytes(b.w.game + "/python.log", ("python: " + secrets.join(", ")).toUtf8() + "\r\n");
    writeBytes(b.w.caches + "/preferences.xml", "<root>\r\n\t<user>me</user><password>p</password>\r\n</root>\r\n");

    BugReportForm form = b.form("Max");
    form.description = "my password is GcfSecret-1234";
    ASSERT_TRUE(b.send(form));

    QByteArray uploaded;
    for (const QString &file : b.serverFiles())
        uploaded += readBytes(b.serverFile(file));
    for (const QByteArray &entry : b.archive("Max.zip"))
        uploaded += entry;
    for (const QString &secret : secrets) {
        EXPECT_FALSE(uploaded.contains(utf16(secret))) << secret.toStdString();
        EXPECT_FALSE(uploaded.contains(secret.toLatin1())) << secret.toStdString();
    }
    EXPECT_FALSE(uploaded.contains(utf16("<password>")));
    EXPECT_TRUE(uploaded.contains(utf16("<user>me</user>")));
}

// An upload cut off on the way: the player learns it, the history stays for the next report and
// the server's list is as it was.
TEST(BugReport, ACutArchiveUploadKeepsTheHistoryAndTheList)
{
    support::FtpServerOptions options;
    options.dropOn = "Max.zip";
    BugReportWorld b(options);
    const QByteArray list = readBytes(b.serverFile("pythoncat.txt"));
    EXPECT_FALSE(b.send(b.form("Max")));
    ASSERT_EQ(b.w.world.prompter.calls.size(), 1);
    EXPECT_EQ(b.w.world.prompter.calls[0].kind, Prompter::Kind::Error);
    EXPECT_FALSE(b.w.messages()[0].isEmpty());
    EXPECT_TRUE(b.w.log().last().startsWith("ERROR: Bug report not sent: ")) << b.w.log().last().toStdString();
    EXPECT_EQ(b.view.sentCount, 0);
    EXPECT_TRUE(QFileInfo::exists(b.w.data("vnloghistory.log")));
    EXPECT_EQ(readBytes(b.serverFile("pythoncat.txt")), list);
    EXPECT_FALSE(QFileInfo::exists(b.serverFile("Max.zip")));
    EXPECT_TRUE(QFileInfo::exists(b.serverFile("Max.log"))); // what arrived before stays
}

// The list is replaced in one step, through a temporary name beside it; a server that will not
// rename onto a file or not rename at all still gets the whole list.
TEST(BugReport, TheTicketListIsReplacedWhole)
{
    for (const auto &[noRenameOver, noRename] : {std::pair {false, false}, {true, false}, {false, true}}) {
        support::FtpServerOptions options;
        options.noRenameOver = noRenameOver;
        options.noRename = noRename;
        BugReportWorld b(options);
        ASSERT_TRUE(b.send(b.form("Max")));
        ASSERT_TRUE(b.send(b.form("Max")));
        EXPECT_EQ(b.serverLines("pythoncat.txt"), TicketListHead + QStringList({"Max", "Max  Ticket2"}));
        EXPECT_EQ(b.serverFiles(),
            QStringList({"Max  Ticket2.log", "Max  Ticket2.zip", "Max.log", "Max.zip", "pythoncat.txt"}));
        if (!noRename)
            EXPECT_TRUE(b.server.log().contains("RNTO /Brelan4/Varnok/pythoncat.txt")) << b.server.log().toStdString();
    }
}

// A report that cannot be kept as python.log goes out as python2.log, which is removed after.
TEST(BugReport, TheReportGoesThroughPython2WhenPythonLogCannotBeWritten)
{
    BugReportWorld b;
    QDir().mkpath(b.w.data("python.log/held")); // a folder in its place
    ASSERT_TRUE(b.send(b.form("Max")));
    EXPECT_TRUE(readBytes(b.serverFile("Max.log")).startsWith("\xFF\xFE"));
    EXPECT_TRUE(b.serverLines("Max.log").contains("Problem CAT:"));
    EXPECT_FALSE(QFileInfo::exists(b.w.data("python2.log")));
}

} // namespace
