#include "app/startup.h"
#include "recording_view.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

// The language step of the start-up and the steps that follow it on the same thread.

namespace {

struct LanguageStartWorld
{
    support::FtpTestServer server;
    TestWorld world;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    QString dataDir = world.dataHome() + "/Varnok/";
    std::unique_ptr<core::AppContext> context;
    RecordingView view;

    // savedLanguage goes into Settings.txt; the game folder it names does not exist, so the game
    // path check at the end of the language thread reports it.
    LanguageStartWorld(const QString &savedLanguage, support::FtpServerOptions options = {})
        : server(options)
    {
        QDir().mkpath(serverFolder);
        QStringList settings;
        for (int i = 0; i < 32; ++i)
            settings << (i % 2 ? QString() : QString("caption %1").arg(i));
        settings[1] = app::VersionIdentity;
        settings[3] = "1.24.0.0";
        settings[27] = "12";
        support::TextFile::write(serverFolder + "/Setting_Server.txt", settings, support::TextEncoding::Ansi);
        support::TextFile::write(serverFolder + "/Langcat.txt",
            {"English", "German", "Arabic", "Bulgarian", "Czech", "Dutch", "Finnish", "Greek", "Hindi", "Italian",
                "Latvian", "Swedish"},
            support::TextEncoding::Ansi);
        for (const QString &name : {"German", "Swedish"})
            support::TextFile::write(serverFolder + "/" + name + ".lang",
                {"//Donationinlast3month", name + " donations: "}, support::TextEncoding::Utf16LE);

        QDir().mkpath(dataDir + "Language");
        QFile::copy(serverFolder + "/Langcat.txt", dataDir + "Language/Langcat.txt");
        support::TextFile::write(dataDir + "Settings.txt",
            {"Game PATH", "C:\\Games\\Missing", "", "Language", savedLanguage, ""}, support::TextEncoding::Utf16LE);

        core::BuiltinSettings builtin = builtinFor(server);
        builtin.backupDnsHost = "127.0.0.2";
        builtin.backupHost = "127.0.0.2";
        context = world.makeContext(builtin);
    }

    // Runs the start-up until the language thread's steps are done.
    void start()
    {
        app::StartupHooks hooks;
        hooks.applyLanguage = [this] {
            if (beforeLanguageStep)
                beforeLanguageStep();
            return context->language.StartupStep();
        };
        startup = std::make_unique<app::Startup>(*context, view, hooks);
        startup->startTimerMs = 60000;
        QSignalSpy continued(startup.get(), &app::Startup::continued);
        ASSERT_TRUE(startup->run());
        ASSERT_TRUE(continued.count() || continued.wait(10000));
        processEvents();
    }
    std::unique_ptr<app::Startup> startup;
    std::function<void()> beforeLanguageStep;
};

} // namespace

TEST(Spracheladen, ThePendingLanguageIsAppliedBeforeTheDonationLabel)
{
    LanguageStartWorld w("German");
    w.start();
    EXPECT_EQ(w.context->language.selectedLanguage(), "German");
    EXPECT_FALSE(w.context->language.pending());
    EXPECT_EQ(w.view.donation, "German donations: 12 euro");
    EXPECT_TRUE(w.view.events.contains("wrongGamePath"));
}

TEST(Spracheladen, ASavedLanguageBeyondTheFirstTenLeavesEnglishAndTheOtherStepsRun)
{
    LanguageStartWorld w("Swedish"); // last of the twelve sorted entries
    w.start();
    EXPECT_EQ(w.context->language.selectedIndex(), -1);
    EXPECT_EQ(w.context->uiTexts[core::UiTexts::DonationInLast3Month], "Donation in last 3 Month: ");
    EXPECT_EQ(w.view.donation, "Donation in last 3 Month: 12 euro");
    EXPECT_TRUE(w.view.events.contains("wrongGamePath"));
}

TEST(Spracheladen, EnglishRefreshesTheLanguageList)
{
    LanguageStartWorld w("English");
    QFile::remove(w.dataDir + "Language/Langcat.txt");
    w.start();
    EXPECT_EQ(w.context->language.languages().size(), 12);
    EXPECT_EQ(w.context->language.languages().first(), "Arabic");
    EXPECT_EQ(w.context->language.selectedIndex(), -1);
    EXPECT_TRUE(QFileInfo::exists(w.dataDir + "Language/Swedish.lang"));
    EXPECT_EQ(w.view.donation, "Donation in last 3 Month: 12 euro");
}

TEST(Spracheladen, WhenTheLanguageConnectionFailsTheLaterStepsAreSkipped)
{
    // The server folder is gone by the time the language connection opens in it. (A server that
    // allows one connection no longer fails it: the idle main connection makes room.)
    LanguageStartWorld w("English");
    w.beforeLanguageStep = [&w] { QDir().rename(w.serverFolder, w.serverFolder + ".gone"); };
    w.start();
    EXPECT_TRUE(w.context->language.languages().isEmpty());
    EXPECT_TRUE(w.view.donation.isEmpty());
    EXPECT_FALSE(w.view.events.contains("wrongGamePath"));
}
