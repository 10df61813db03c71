// Whole program starts and an install against vsftpd and ProFTPD, the FTP servers operators run:
// what pyftpdlib hides (LIST-only listings, symbolic links, connection limits per address, a
// refused append) must not cost the player a file.
#include "core/data_store.h"
#include "library/catalogue.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "mod_archive_fixture.h"
#include "recording_install_view.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using support::FtpServerKind;
using support::FtpTestServer;

namespace {

std::string nameOf(const testing::TestParamInfo<FtpServerKind> &info)
{
    return FtpTestServer::kindName(info.param).toStdString();
}

// The demo catalogue served by a server of the given kind. The archive of its first normal mod
// is a symbolic link into a store folder, as operators keep one archive for several folders.
struct DemoServer
{
    std::unique_ptr<FtpTestServer> server;
    QString folder;
    QString linkedMod;

    DemoServer(FtpServerKind kind, int maxConsPerIp = 0)
    {
        FtpTestServer::Options options;
        options.kind = kind;
        options.maxConsPerIp = maxConsPerIp;
        options.fixtureTree = QStringLiteral(VARNOK_SOURCE_DIR "/demo/server");
        server = std::make_unique<FtpTestServer>(options);
        folder = server->root() + "/Brelan4/Varnok";
        QProcess make;
        make.start(VARNOK_PYTHON, {VARNOK_SOURCE_DIR "/demo/make_catalogue.py", folder});
        if (!make.waitForFinished(120000) || make.exitCode() != 0)
            throw std::runtime_error("make_catalogue.py failed: " + make.readAllStandardError().toStdString());

        for (const QString &line : catalogue()) {
            if (line.endsWith("Optional=NEIN")) {
                linkedMod = line.section(',', 1, 1);
                break;
            }
        }
        QDir().mkpath(server->root() + "/store");
        if (!QFile::rename(folder + "/" + linkedMod + ".zip", server->root() + "/store/" + linkedMod + ".zip")
            || !QFile::link("../../store/" + linkedMod + ".zip", folder + "/" + linkedMod + ".zip"))
            throw std::runtime_error("cannot link the archive");
        server->adoptTree();
    }

    QStringList catalogue() const { return support::TextFile::read(folder + "/Modlist_Server.txt").lines; }
    // The files a first start brings: every normal mod's archive, every preview picture, every
    // list of incompatible mods.
    QStringList expectedLibrary() const
    {
        QStringList files;
        for (const QString &line : catalogue()) {
            if (line.endsWith("Optional=NEIN"))
                files << "ZIP/" + line.section(',', 1, 1) + ".zip";
        }
        static const QRegularExpression preview("^\\d+-\\d\\.jpg$"); // not the option pictures
        for (const QString &name : QDir(folder).entryList({"*.jpg"}, QDir::Files).filter(preview))
            files << "IMG/" + name;
        for (const QString &name : QDir(folder).entryList({"*.inc"}, QDir::Files))
            files << "Files/" + name;
        return files;
    }
    int retrievals(const QString &name) const
    {
        return int(server->log().count(QRegularExpression("RETR \\S*/" + QRegularExpression::escape(name) + "\\b")));
    }
};

// A player's machine: a Wine prefix with the game, and varnok.ini pointing at the server.
struct Player
{
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString library = world.dataHome() + "/Varnok/";

    explicit Player(const FtpTestServer &server)
    {
        world.setLauncherEntries({{"1", "C:\\Games\\World_of_Tanks"}});
        writeBytes(game + "/WorldOfTanks.exe", "MZ");
        writeBytes(world.configFolder() + "/varnok.ini",
            QStringLiteral("[server]\nhost=127.0.0.1\nport=%1\nuser=%2\npassword=%3\nbackupDnsHost=127.0.0.2\n"
                           "backupHost=127.0.0.2\n")
                .arg(server.port())
                .arg(server.user(), server.password())
                .toUtf8());
    }

    // Runs the program until its library is up to date and the library check is done (it takes
    // the picture of its main window then and ends); returns its runtime log.
    QStringList start()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(VARNOK_EXECUTABLE,
            {"--config-dir", world.configFolder(), "--log-stderr", "--screenshot", world.root() + "/window.png"});
        const bool ended = program.waitForFinished(240000);
        const QStringList log = QString::fromUtf8(program.readAllStandardError()).split('\n');
        EXPECT_TRUE(ended && program.exitCode() == 0) << log.join('\n').toStdString();
        return log;
    }

    qint64 size(const QString &relative) const { return QFileInfo(library + relative).size(); }
};

class ProgramStartTest : public testing::TestWithParam<FtpServerKind>
{
protected:
    void SetUp() override
    {
        if (const QString reason = FtpTestServer::serverUnavailable(GetParam()); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

void expectWholeLibrary(const DemoServer &demo, const Player &player)
{
    for (const QString &file : demo.expectedLibrary()) {
        const QString served = demo.folder + "/" + QFileInfo(file).fileName();
        EXPECT_EQ(player.size(file), QFileInfo(served).size()) << file.toStdString();
    }
}

} // namespace

// vsftpd lists with LIST only; both give a link the length of its target's name as its size.
TEST_P(ProgramStartTest, FirstAndUnchangedStartsKeepALinkedArchive)
{
    DemoServer demo(GetParam());
    Player player(*demo.server);
    const QStringList first = player.start();
    EXPECT_TRUE(first.filter("ERROR").isEmpty()) << first.join('\n').toStdString();
    expectWholeLibrary(demo, player);

    const QStringList second = player.start();
    EXPECT_TRUE(second.filter("ERROR").isEmpty()) << second.join('\n').toStdString();
    const QString &n = demo.linkedMod;
    EXPECT_EQ(demo.retrievals(n + ".zip"), 1);
    for (const QString &kept : {"ZIP/" + n + ".zip", "INF_INFO/" + n + ".inf"})
        EXPECT_TRUE(QFileInfo(player.library + kept).isFile()) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(player.library + "Files/" + n).isDir());
    expectWholeLibrary(demo, player);
}

// The activities of a start and their download pools want more connections than these servers
// allow; they take turns instead, and the log says the limit once.
TEST_P(ProgramStartTest, FirstStartWithinAConnectionLimitBringsEverything)
{
    for (const int limit : {2, 1}) {
        SCOPED_TRACE(limit);
        DemoServer demo(GetParam(), limit);
        Player player(*demo.server);
        const QStringList log = player.start();
        EXPECT_TRUE(log.filter("ERROR").isEmpty()) << log.join('\n').toStdString();
        const QStringList told = log.filter("INFO: The server allows");
        ASSERT_EQ(told.size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("INFO: The server allows %1 connection").arg(limit)))
            << told.first().toStdString();
        expectWholeLibrary(demo, player);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ProgramStartTest, testing::Values(FtpServerKind::Vsftpd, FtpServerKind::Proftpd), nameOf);

namespace {

class InstallTest : public testing::TestWithParam<FtpServerKind>
{
protected:
    void SetUp() override
    {
        if (const QString reason = FtpTestServer::serverUnavailable(GetParam()); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

} // namespace

// The statistics append at the end of an install: vsftpd takes it, ProFTPD refuses APPE in its
// stock configuration. Either way the install ends as usual.
TEST_P(InstallTest, EndsWhetherOrNotTheServerTakesTheStatistics)
{
    FtpTestServer::Options options;
    options.kind = GetParam();
    FtpTestServer server(options);
    const QString folder = server.root() + "/Brelan4/Varnok";
    TestWorld world;
    QDir().mkpath(folder);
    writeModArchive(folder + "/101.zip", world.root() + "/staging", "101", {{"res_mods/1.24.0.0/a.txt", "a"}});
    writeBytes(folder + "/Statcomplete.txt", "100\r\n"); // ProFTPD refuses to append to a file that exists
    server.adoptTree();

    const QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    core::BuiltinSettings builtin = builtinFor(server);
    builtin.backupDnsHost = builtin.backupHost = "127.0.0.2";
    auto context = world.makeContext(builtin);
    world.useLibrary(*context);
    context->GameDir = game;
    context->GameVersionDir = "1.24.0.0";
    context->ServerSettings = QStringList(32, QString());
    library::LibraryState state;
    state.UpdateFinished = true;
    state.ServerCatalogue = state.LocalCatalogue = QStringList {"Alpha,101,Sights,1-1-2024 10:00:00,Optional=NEIN"};
    RecordingInstallView view;
    library::InstallEngine engine(*context, state, view, {});

    ASSERT_TRUE(engine.TickMod("Sights", "Alpha", {"Alpha"}));
    QSignalSpy finished(&engine, &library::InstallEngine::installFinished);
    QSignalSpy scanned(&engine, &library::InstallEngine::scanFinished);
    ASSERT_TRUE(engine.InstallSelected());
    ASSERT_TRUE((finished.count() || finished.wait(60000)) && (scanned.count() || scanned.wait(60000)));
    processEvents();

    const QStringList log = context->log.lines();
    EXPECT_EQ(view.headerStatus, "Installing OK. Lets Play");
    EXPECT_TRUE(log.contains("INFO: INSTALLING FINISHED !"));
    EXPECT_TRUE(QFileInfo::exists(context->DataDir + "INF_ACTIVE/101.inf"));
    EXPECT_EQ(readBytes(game + "/res_mods/1.24.0.0/a.txt"), "a");
    const QStringList errors = log.filter(QRegularExpression("^ERROR: "));
    if (GetParam() == FtpServerKind::Proftpd) {
        ASSERT_EQ(errors.size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(errors.first().contains("451")) << errors.first().toStdString();
        EXPECT_EQ(readBytes(folder + "/Statcomplete.txt"), "100\r\n");
    } else {
        EXPECT_TRUE(errors.isEmpty()) << log.join('\n').toStdString();
        EXPECT_EQ(readBytes(folder + "/Statcomplete.txt"), "100\r\n101\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, InstallTest, testing::Values(FtpServerKind::Vsftpd, FtpServerKind::Proftpd), nameOf);
