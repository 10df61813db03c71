#include "core/server_config.h"
#include "maintenance/bug_report.h"
#include "maintenance_world.h"
#include "support/error.h"
#include "support/text_file.h"

#include <QSet>
#include <gtest/gtest.h>

using maintenance::BugReportFacts;

namespace {

// A small player's computer for the report: a game folder with a few mods, a library with two
// installed mods and archives, and the game's preferences in the Wine prefix.
struct ReportWorld
{
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    std::unique_ptr<core::AppContext> context = world.makeContext();

    ReportWorld()
    {
        world.useLibrary(*context);
        writeBytes(game + "/python.log", "first python line\r\nlast python line\r\n");
        writeBytes(game + "/res_mods/1.24.0.0/scripts/client/gui/mods/mod_a.pyc", "a");
        writeBytes(game + "/mods/1.24.0.0/b.wotmod", "b");
        writeBytes(game + "/profile/x", "x");
        writeBytes(data("INF_ACTIVE/7.inf"), "7");
        writeBytes(data("INF_ACTIVE/12.inf"), "12");
        writeBytes(data("ZIP/7.zip"), "zip");
        writeBytes(data("ZIP/notes.txt"), "not an archive");
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    QString preferences() const
    {
        return world.prefix() + "/drive_c/users/tester/AppData/Roaming/Wargaming.net/WorldOfTanks/preferences.xml";
    }

    BugReportFacts facts() const
    {
        BugReportFacts f;
        f.gameDir = game;
        f.gamePathSetting = "C:\\Games\\World_of_Tanks";
        f.gameVersionDir = "1.24.0.0";
        f.dataDir = context->DataDir;
        f.versionCaption = "Varnok v 1.0.2";
        f.pingText = "Ping:12";
        f.time = QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0));
        f.category = "Problem in Hangar";
        f.description = "It crashes\nwhen I press Battle";
        f.preferencesFile = preferences();
        const platform::KnownFolders *folders = context->platform.folders.get();
        f.driveFolder = [folders](const QString &windowsFolder) { return folders->localPath(windowsFolder); };
        return f;
    }
};

QStringList linesFrom(const QStringList &lines, qsizetype from, qsizetype count)
{
    return lines.mid(from, count);
}

TEST(BugReportText, SectionsInOrderWithTheirTitles)
{
    ReportWorld r;
    writeBytes(r.preferences(), "<root>\r\n\t<user>me</user>\r\n<user>at the start</user>\r\n</root>\r\n");
    const BugReportFacts facts = r.facts();
    const QStringList report = maintenance::ComposeBugReport(facts);
    const QLocale locale;
    const QString time = locale.toString(facts.time.date(), QLocale::ShortFormat) + " "
        + locale.toString(facts.time.time(), QLocale::LongFormat);
    const QString native = QDir::toNativeSeparators(r.game);
    const QString c = r.world.prefix() + "/drive_c";
    QStringList cGames = QDir(c + "/Games").entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    QStringList expected = {"first python line", "last python line", "",
        "User have set Gamepath too: C:\\Games\\World_of_Tanks", "", "Varnok Version Varnok v 1.0.2", "", //
        "Date / Time of BugReport (User Time): ", time, "", "PING to Server:", "Ping:12", "", //
        "Illegal Mod (res) + \\profile",
        "NO DOESNT EXISTS (" + native + QDir::toNativeSeparators("/res/scripts/client/gui/mods/mod__.pyc"),
        "YES EXISTS (" + native + QDir::toNativeSeparators("/profile") + "   DIRECTORY", "", //
        "", "", "Problem CAT:", "Problem in Hangar", "", "", "Upload Text FROM THE USER:", "It crashes",
        "when I press Battle", //
        "", "USERNAME FROM preferences.xml :", "<user>me</user>", //
        "", "", "THEORETICAL INSTALLED MODS (INF_ACTIVE):", "12.inf", "7.inf", "", "", "", //
        "File Directory Read out from Varnok SETTING WINDOW !!", "C:\\Games\\World_of_Tanks", "",
        "REAL INSTALLED MODS FROM  (?WOT? DIRECTORY + audioww):", "", "",
        "REAL INSTALLED MODS (?WOT? DIRECTORY + objects):", "", "",
        "REAL INSTALLED MODS (?WOT? DIRECTORY + scripts):", "", "",
        "REAL INSTALLED MODS (?WOT? DIRECTORY + scripts\\client\\gui\\mods\\):",
        QDir::toNativeSeparators(r.game + "/res_mods/1.24.0.0/scripts/client/gui/mods/mod_a.pyc"), "", "",
        "REAL INSTALLED MODS (?WOT? DIRECTORY + mods\\1.24.0.0):",
        QDir::toNativeSeparators(r.game + "/mods/1.24.0.0/b.wotmod"), "", "", //
        "", "", "", //
        "Try to get directorys of C:/", "", "Games", "users", "", "", //
        "Try to get directorys of C:/Games", ""};
    expected += cGames;
    expected += QStringList {"", ""};
    for (const char *drive : {"D", "E", "F", "G"}) // none of them in this prefix
        expected += QStringList {QString("Try to get directorys of %1:/").arg(drive), "",
            QString("Try to get directorys of %1:/Games").arg(drive), ""};
    expected += QStringList {"Available Brelan Zip Files", "7.zip", "", "", ""};
    EXPECT_EQ(report, expected);

    // The log history closes the report.
    writeBytes(r.data("vnloghistory.log"), "01.05.2024 12:00\r\nINFO: Connected\r\n");
    EXPECT_EQ(maintenance::ComposeBugReport(facts).mid(expected.size()),
        QStringList({"01.05.2024 12:00", "INFO: Connected"}));
}

TEST(BugReportText, WithoutTheGamesLogsAndFoldersTheReportSaysSo)
{
    ReportWorld r;
    BugReportFacts facts = r.facts();
    facts.gameDir = r.world.root() + "/no game here";
    facts.dataDir = r.world.root() + "/no data here/";
    const QStringList report = maintenance::ComposeBugReport(facts);
    EXPECT_EQ(linesFrom(report, 0, 5),
        QStringList({"NO PYTHON FOUND !", "User have set Gamepath too: C:\\Games\\World_of_Tanks", "",
            "Varnok Version Varnok v 1.0.2", ""}));
    EXPECT_TRUE(report.contains("ERROR Varnok Settings: selected WOT DIRECTORY inside of Varnok DOESNT EXISTS OR "
                                "OTHER ERROR by scanning this directory"));
    EXPECT_TRUE(report.contains("ERROR/notExist Brelan Zip File Directory"));
    const qsizetype installed = report.indexOf("THEORETICAL INSTALLED MODS (INF_ACTIVE):");
    EXPECT_EQ(linesFrom(report, installed + 1, 3), QStringList({"", "", ""}));
}

// The report's one check for the game-breaking leftover looks where the game repair deletes it.
TEST(BugReportText, TheIllegalModIsLookedForInResScripts)
{
    ReportWorld r;
    writeBytes(r.game + "/res/scripts/client/gui/mods/mod__.pyc", "leftover");
    const QStringList report = maintenance::ComposeBugReport(r.facts());
    const qsizetype title = report.indexOf("Illegal Mod (res) + \\profile");
    ASSERT_GE(title, 0);
    EXPECT_TRUE(report[title + 1].startsWith("YES EXISTS (")) << report[title + 1].toStdString();
}

// A log that grew without bound gives only its end, and says what it left out.
TEST(BugReportText, AHugePythonLogGivesItsLastTwoMebibytesOfWholeLines)
{
    ReportWorld r;
    QByteArray log;
    const int lineCount = 700000; // about 50 MB
    log.reserve(lineCount * 76);
    const QByteArray filler(64, 'x');
    for (int i = 0; i < lineCount; ++i)
        log += QByteArray::number(i).rightJustified(8, '0') + " " + filler + "\r\n";
    writeBytes(r.game + "/python.log", log);
    ASSERT_GT(log.size(), 50'000'000);

    const QStringList report = maintenance::ComposeBugReport(r.facts());
    const QByteArray uploaded = support::TextFile::encode(report, support::TextEncoding::Utf16LE);
    EXPECT_LT(uploaded.size(), 5'000'000);
    ASSERT_FALSE(report.isEmpty());
    const qsizetype kept = report.indexOf("User have set Gamepath too: C:\\Games\\World_of_Tanks") - 2;
    ASSERT_GT(kept, 1000);
    EXPECT_EQ(report[0], maintenance::leftOutLine(lineCount - kept));
    EXPECT_EQ(report[kept], "00699999 " + filler);
    EXPECT_EQ(report[1], QString::number(lineCount - kept).rightJustified(8, '0') + " " + filler);
    EXPECT_LE(qint64(kept) * 75, maintenance::ReportLogTailBytes); // 75 bytes a line on disk
}

// What identifies or opens the server never leaves the computer: the values of varnok.ini,
// default.gcf and the built-in settings are hidden wherever they turn up, the log history
// included, and preferences.xml gives only the user name.
TEST(BugReportText, SecretsAreHiddenAndOnlyTheUserElementIsTaken)
{
    ReportWorld r;
    writeBytes(r.world.configFolder() + "/varnok.ini",
        "[server]\nhost=ftp.example.org\nport=7891\npassword=IniSecret-4711\n[secrets]\n"
        "adminPassword=AdminSecret-0815\ntesterPassword=TesterSecret-2222\n[update]\npublicKeys=KeyOne,KeyTwo\n");
    core::ServerConfig gcf;
    gcf.host = "gcf.example.net";
    gcf.port = 2121;
    gcf.user = "gcf-user";
    gcf.password = "GcfSecret-1234";
    gcf.serverRoot = "/Private/Root";
    gcf.protection = "GcfServerPassword";
    gcf.adminPassword = "GcfAdmin-5678";
    gcf.nickName = "My Server";
    support::TextFile::write(
        r.world.configFolder() + "/default.gcf", core::buildServerConfigLines(gcf), support::TextEncoding::Ansi);
    const QStringList planted = {"IniSecret-4711", "AdminSecret-0815", "TesterSecret-2222", "ftp.example.org", "KeyOne",
        "KeyTwo", "GcfSecret-1234", "gcf.example.net", "gcf-user", "/Private/Root", "GcfServerPassword",
        "GcfAdmin-5678", "My Server", "varnok-admin", "varnok-tester"};
    writeBytes(r.data("vnloghistory.log"),
        ("INFO: " + planted.join(" and ") + "\r\nftp://gcf-user:GcfSecret-1234@gcf.example.net:2121/\r\n").toUtf8());
    writeBytes(r.game + "/python.log", "connecting to ftp.example.org with IniSecret-4711\r\n");
    writeBytes(r.preferences(), "<root>\r\n  <user>me</user><password>p</password>\r\n</root>\r\n");

    BugReportFacts facts = r.facts();
    facts.description = "my admin password is GcfAdmin-5678";
    facts.secrets = maintenance::configurationSecrets(*r.context); // with the compiled defaults
    const QString text = maintenance::ComposeBugReport(facts).join("\n");
    for (const QString &secret : planted)
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    EXPECT_FALSE(text.contains("<password>"));
    EXPECT_TRUE(text.contains("\n<user>me</user>\n"));
    EXPECT_TRUE(text.contains("connecting to ******** with ********"));
    // Numbers stay readable: a port says nothing.
    EXPECT_TRUE(text.contains(":2121/"));
}

struct NameCase
{
    const char *name;
    bool refused;
};

class TicketNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(TicketNames, OnlyPlainFileNamesAreTaken)
{
    const NameCase &c = GetParam();
    const QString refusal = maintenance::ticketNameRefusal(QString::fromUtf8(c.name));
    if (c.refused)
        EXPECT_EQ(refusal, "The name may not contain / \\ : or control characters.");
    else
        EXPECT_EQ(refusal, "");
}

INSTANTIATE_TEST_SUITE_P(Names, TicketNames,
    ::testing::Values(NameCase {"../x", true}, NameCase {"a/b", true}, NameCase {"a\\b", true}, NameCase {"C:x", true},
        NameCase {"tab\there", true}, NameCase {"two\nlines", true}, NameCase {".", true}, NameCase {"..", true},
        NameCase {"...", true}, NameCase {"\x7f", true}, NameCase {"ServerLog", false},
        NameCase {"Max Mustermann", false}, NameCase {"me@example.com", false}, NameCase {"..x", false},
        NameCase {"Игрок", false}));

TEST(TicketNames, ATakenNameGoesOnWithTicketSuffixesWithoutEnd)
{
    QSet<QString> server;
    const auto taken = [&server](const QString &ticket) { return server.contains(ticket); };
    QStringList typedFresh, keptInTheBox;
    QString box = "Crash";
    for (int i = 0; i < 6; ++i) {
        typedFresh << maintenance::FreeTicketName("Crash", taken);
        box = maintenance::FreeTicketName(box, taken);
        keptInTheBox << box;
        server.insert(box);
    }
    const QStringList expected
        = {"Crash", "Crash  Ticket2", "Crash  Ticket2  Ticket3", "Crash  Ticket2  Ticket3  Ticket4",
            "Crash  Ticket2  Ticket3  Ticket4  Ticket5", "Crash  Ticket2  Ticket3  Ticket4  Ticket5  Ticket6"};
    EXPECT_EQ(keptInTheBox, expected);
    EXPECT_EQ(typedFresh, expected);
}

// A server that answers every question with "there" (it refuses listings and SIZE) ends the
// search with a clear error instead of an endless name.
TEST(TicketNames, TheSearchEndsWhenEveryNameIsTaken)
{
    int asked = 0;
    try {
        maintenance::FreeTicketName("Crash", [&asked](const QString &) { return ++asked > 0; });
        ADD_FAILURE() << "no error";
    } catch (const support::Error &error) {
        EXPECT_EQ(error.text(), "No free ticket name for Crash after 100 tries");
    }
    EXPECT_EQ(asked, maintenance::MaxTicketTries);
}

TEST(BugReportAttachments, AtMostTenFiles)
{
    support::ScriptedPrompter prompter;
    QStringList attachments;
    prompter.queuePick(""); // cancelled
    EXPECT_FALSE(maintenance::AddAttachment(prompter, attachments));
    for (int i = 0; i < 10; ++i) {
        prompter.queuePick(QString("/files/%1.txt").arg(i));
        EXPECT_TRUE(maintenance::AddAttachment(prompter, attachments));
    }
    prompter.calls.clear();
    prompter.queuePick("/files/eleven.txt");
    EXPECT_FALSE(maintenance::AddAttachment(prompter, attachments));
    EXPECT_EQ(attachments.size(), 10);
    EXPECT_EQ(prompter.texts(), QStringList({"At most 10 files can be attached."}));
}

} // namespace
