#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/builtin_settings.h"
#include "core/data_store.h"
#include "core/game_paths.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/replay_window.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

// The demo as scripts/demo.sh lays it out (its server tree, Wine prefix and configuration with the
// recording game runner): "TEST REPLAY", "Varnok Test replay", "Play replay" hand the game the
// demo's test replay by the Windows path the prefix's Z: drive gives it.
TEST(DemoReplay, TestReplayHandsTheGameTheDemoReplayByItsWindowsPath)
{
    TestWorld world;
    const QString run = world.root() + "/demo";
    QProcess prepare;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNOK_DEMO_RUN"), run);
    prepare.setProcessEnvironment(environment);
    prepare.setProcessChannelMode(QProcess::MergedChannels);
    prepare.start(QStringLiteral("bash"), {VARNOK_SOURCE_DIR "/scripts/demo.sh", QStringLiteral("--prepare")});
    ASSERT_TRUE(prepare.waitForFinished(120000));
    ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAll().toStdString();

    // The program's folders are the demo's, as demo.sh exports them.
    qputenv("XDG_DATA_HOME", (run + "/data").toLocal8Bit());
    qputenv("WINEPREFIX", (run + "/wineprefix").toLocal8Bit());
    support::FtpTestServer::Options options;
    options.fixtureTree = run + "/server";
    support::FtpTestServer server(options);
    core::BuiltinSettings builtin = core::BuiltinSettings::load(run + "/config");
    ASSERT_TRUE(builtin.problems.isEmpty()) << builtin.problems.join("; ").toStdString();
    ASSERT_EQ(builtin.runner, run + "/wine-stand-in.sh");
    // The demo's server account, on the port this test's copy of its server listens on.
    builtin.port = server.port();
    builtin.user = server.user();
    builtin.password = server.password();
    std::unique_ptr<core::AppContext> context = world.makeContext(builtin);
    ASSERT_EQ(core::PrepareDataStore(*context), core::PrepareResult::Ready);
    context->GameDir = core::localGameDir(context->platform, core::DetectGamePath(context->platform, context->DataDir));
    ASSERT_TRUE(QFileInfo::exists(context->GameDir + "/WorldOfTanks.exe")) << context->GameDir.toStdString();

    library::LibraryState library;
    app::WindowSet windows = app::createWindows(*context, library);
    app::connectWindows(windows, *context);
    windows.main->show();
    windows.main->replayButton->click();
    maintenance::ReplayWindow *replay = windows.replay;
    ASSERT_TRUE(replay->isVisible());
    replay->testReplay->click();
    ASSERT_TRUE(replay->playButton->isEnabled());
    replay->playButton->click();

    const QString started = run + "/game-starts.log";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(started).size() > 0; }, 30000));
    const QString fetched = context->DataDir + "IMG/server.wotreplay";
    EXPECT_EQ(readBytes(fetched), readBytes(run + "/server/Brelan4/Varnok/server.wotreplay"));
    const QString windowsPath = "Z:" + QString(fetched).replace('/', '\\');
    EXPECT_TRUE(QString::fromUtf8(readBytes(started)).contains("WorldOfTanks.exe " + windowsPath + " "))
        << readBytes(started).toStdString() << "\nexpected " << windowsPath.toStdString();
    qDeleteAll(windows.all);
}
