/*
 * Tests the check for whether a blocked server is open again, from the single call up to the
 * window that tells the user. A WatchFixture runs an FTP server whose folder the tests change, and
 * points the context's connections at it. checkServerReady looks for the start message and settles
 * which tone to play, ServerReadyWatch runs that check without blocking its caller, and the window
 * repeats it by timer. The server's log shows what was really asked and downloaded.
 */
#include "app/server_ready_watch.h"
#include "app/ui/server_message_window.h"
#include "core/app_context.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A blocked server's folder on a real FTP server, and the data folder the tone goes to.
struct WatchFixture
{
    explicit WatchFixture(support::FtpServerOptions options = {})
        : server(std::move(options))
    {
        context->DataDir = world.root() + "/VarnokData/";
        QDir().mkpath(context->DataDir);
        // The folder exists even when a test puts nothing in it, so a missing start message is a
        // missing file and not a missing folder.
        QDir().mkpath(serverFolder());
        connection().setSettings(server.settings());
        context->connections.main().setSettings(server.settings());
    }

    QString serverFolder() const { return server.root() + context->ServerRoot; }
    void putOnServer(const QString &name, const QByteArray &content) const
    {
        writeBytes(serverFolder() + "/" + name, content);
    }
    net::FtpConnection &connection() const { return context->connections.connection(net::ConnectionId::ServerMessage); }
    QString defaultTone() const { return context->dataFile("defservready.mp3"); }
    // Counts the download requests for the tone under any path, so a test can tell a new download
    // from the use of the local copy.
    qsizetype toneDownloads() const { return server.log().count(QRegularExpression("<- RETR \\S*defservready\\.mp3")); }

    // These are initialised in this order before the constructor body, which uses all three. The
    // server is destroyed first, then the context, then the world.
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    support::FtpTestServer server;
};

// Records what would be heard: a test run has no one listening to an audio device.
class RecordingMedia : public platform::Media
{
public:
    QStringList played;
    void play(const QString &file) override { played.append(file); }
    void stop() override { }
    void setVolume(int) override { }
    // Stays false whatever was played, so a caller never sees a tone still running.
    bool isPlaying() const override { return false; }
};

} // namespace

TEST(ServerReadyCheck, ReadyOnceTheStartMessageIsGoneOrEmpty)
{
    struct Case
    {
        const char *name;
        QByteArray startMessage; // null: no startmessage.txt on the server
        bool ready;
    };
    // Any content keeps the server not ready, even a message that ends in ALLOW. The last two
    // cases differ in that "" is empty but not null, so an empty file is written, while
    // QByteArray() is null and writes none.
    for (const Case &c :
        {Case {"blocked", "Maintenance\r\nBLOCK\r\n\r\n", false}, Case {"allowed", "News\r\nALLOW\r\n", false},
            Case {"empty", "", true}, Case {"gone", QByteArray(), true}}) {
        WatchFixture f;
        if (!c.startMessage.isNull())
            f.putOnServer("startmessage.txt", c.startMessage);

        EXPECT_EQ(app::checkServerReady(*f.context, QString()).ready, c.ready) << c.name;
        // The check has to close its connection itself, whether the server is ready or not.
        EXPECT_FALSE(f.connection().isConnected()) << c.name;
        EXPECT_TRUE(f.server.log().contains("SIZE /Brelan4/Varnok/startmessage.txt")) << c.name;
    }
}

TEST(ServerReadyCheck, FetchesTheDefaultToneOnceWhileWaiting)
{
    WatchFixture f;
    f.putOnServer("startmessage.txt", "Maintenance\r\nBLOCK\r\n\r\n");
    f.putOnServer("defservready.mp3", "ID3 default tone");

    EXPECT_FALSE(app::checkServerReady(*f.context, QString()).ready);
    EXPECT_EQ(readBytes(f.defaultTone()), "ID3 default tone");
    // The server is still blocked, but the tone is on disk by now, so the number of downloads must
    // stay at 1.
    EXPECT_FALSE(app::checkServerReady(*f.context, QString()).ready);
    EXPECT_EQ(f.toneDownloads(), 1);

    QFile::remove(f.serverFolder() + "/startmessage.txt");
    const app::ServerReadyCheck check = app::checkServerReady(*f.context, QString());
    EXPECT_TRUE(check.ready);
    EXPECT_EQ(check.sound, f.defaultTone());
    EXPECT_EQ(f.toneDownloads(), 1);
}

TEST(ServerReadyCheck, PlaysTheChosenFileWhenItExistsElseTheDefaultTone)
{
    WatchFixture f;
    f.putOnServer("defservready.mp3", "ID3 default tone");
    const QString mine = f.world.root() + "/my tone.mp3";
    writeBytes(mine, "ID3 mine");

    // No start message is on the server, so each of these checks finds it ready. The first case
    // uses the chosen file; the others fall back to the default tone, including the last, whose
    // path exists but is a folder.
    const std::pair<QString, QString> cases[] = {{mine, mine}, {QString(), f.defaultTone()},
        {f.world.root() + "/deleted.mp3", f.defaultTone()}, {f.world.root(), f.defaultTone()}}; // a folder
    for (const auto &[chosen, played] : cases)
        EXPECT_EQ(app::checkServerReady(*f.context, chosen).sound, played) << chosen.toStdString();
}

TEST(ServerReadyCheck, WithoutAnyToneTheServerIsStillReportedReady)
{
    WatchFixture f;
    const app::ServerReadyCheck check = app::checkServerReady(*f.context, QString());
    EXPECT_TRUE(check.ready);
    EXPECT_TRUE(check.sound.isEmpty());
    EXPECT_FALSE(QFile::exists(f.defaultTone()));
    // No request at all means that the missing tone was noticed without trying to download it.
    EXPECT_EQ(f.toneDownloads(), 0);
}

TEST(ServerReadyCheck, UnreachableServerIsNotReadyAndNotLogged)
{
    support::FtpServerOptions refusing;
    refusing.refuseLogin = true;
    WatchFixture f(refusing);
    const app::ServerReadyCheck check = app::checkServerReady(*f.context, QString());
    // A refused login must not be mistaken for a missing start message, which would count as
    // ready.
    EXPECT_FALSE(check.ready);
    EXPECT_FALSE(f.connection().isConnected());
    // Lets anything queued for this thread arrive first; otherwise a late log line could slip past
    // the check below.
    processEvents();
    EXPECT_TRUE(f.context->log.lines().isEmpty());
}

TEST(ServerReadyWatch, RunsOneCheckAtATimeAndReportsReadyOnTheUiThread)
{
    WatchFixture f;
    // The start-up went to the server of a server configuration: the built-in account the
    // window's connection starts with would not get in there.
    f.connection().setSettings(net::FtpSettings {});
    // The window's connection now has blank settings, so the check can reach the server only with
    // those the fixture gave the main connection.
    app::ServerReadyWatch watch(*f.context);
    QStringList reported;
    bool onUiThread = false;
    ASSERT_TRUE(watch.start(QString(), [&](const QString &sound) {
        reported.append(sound);
        onUiThread = QThread::currentThread() == qApp->thread();
    }));
    // Refused while the first check is running. Its callback would add a second entry to reported,
    // so the comparison below also shows that it never ran.
    EXPECT_FALSE(watch.start(QString(), [&](const QString &sound) { reported.append(sound); }));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.running(); }, 20000));
    // One report with an empty sound: the server is ready, but there is no tone on it.
    EXPECT_EQ(reported, QStringList {QString()});
    EXPECT_TRUE(onUiThread);
}

TEST(ServerMessageWindowWatch, TellsTheUserOnceTheBlockedServerIsReady)
{
    WatchFixture f;
    f.putOnServer("startmessage.txt", "Maintenance\r\nBLOCK\r\n\r\n");
    f.putOnServer("defservready.mp3", "ID3 default tone");
    auto media = std::make_unique<RecordingMedia>();
    // Taken before the ownership moves to the platform. The object stays where it is, so the
    // reference holds as long as the context keeps it.
    RecordingMedia &heard = *media;
    f.context->platform.media = std::move(media);

    const QString picturePath = f.world.root() + "/startmessage.png";
    QPixmap picture(200, 80);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(picturePath));
    app::ServerMessageWindow window(*f.context);
    window.showMessage({"Maintenance"}, picturePath);
    // Both intervals are shortened before the box is ticked, since ticking it starts the check
    // timer, which would otherwise wait 60 seconds.
    window.checkTimer()->setInterval(50);
    window.blinkTimer()->setInterval(50);
    window.soundBox()->setChecked(true);

    // Still blocked after a few checks: nothing changes.
    auto sizeQueries = [&] { return f.server.log().count("SIZE /Brelan4/Varnok/startmessage.txt"); };
    // Waiting for queries in the server's log proves that checks took place, which a fixed pause
    // would not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sizeQueries() >= 3; }, 20000));
    EXPECT_TRUE(window.soundBox()->isChecked());
    EXPECT_EQ(window.messageBox()->toPlainText(), "Maintenance");
    EXPECT_TRUE(heard.played.isEmpty());

    QFile::remove(f.serverFolder() + "/startmessage.txt");
    // The window clears the box itself once the server is ready, which marks the moment for the
    // checks below. The tone must have been played exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.soundBox()->isChecked(); }, 20000));
    EXPECT_EQ(heard.played, QStringList {f.defaultTone()});
    EXPECT_FALSE(window.checkTimer()->isActive());
    EXPECT_TRUE(window.blinkTimer()->isActive());
    EXPECT_TRUE(window.messageBox()->toPlainText().isEmpty());
    EXPECT_FALSE(window.picture()->isVisible());
    // The label is blinking, so it may be hidden at this moment and has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.readyLabel()->isVisible(); }, 5000));
}
