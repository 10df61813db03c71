/*
 * Tests two start-up steps on their own: fetching the server's start message into the data folder,
 * and reading the administrator role from a local file. The message tests first prepare the data
 * store, since both the old copies and the downloads live in its folder. They then set up the
 * server's files, call ApplyStartMessage over a connection and compare the returned message, the
 * ServerBlocked flag and the files left behind.
 */
#include "app/startup_steps.h"
#include "core/data_store.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct StartMessageCase
{
    // Also becomes the end of the test's name, so it must be unique and hold just letters, digits
    // or underscores.
    const char *name;
    QByteArray serverText; // empty: no startmessage.txt on the server
    bool withPicture;
    // False for a file of zero bytes as well as for no file.
    bool present;
    bool blocked;
    QStringList shown;
};

class StartMessageTest : public ::testing::TestWithParam<StartMessageCase>
{
};

} // namespace

TEST_P(StartMessageTest, ReadsTheMessageAndItsMarker)
{
    const StartMessageCase &c = GetParam();
    TestWorld world;
    auto context = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    // Stale local copies from an earlier run.
    writeBytes(context->dataFile("startmessage.txt"), "old\r\n");
    writeBytes(context->dataFile("startmessage.png"), "old picture");

    support::FtpTestServer server;
    // Null and empty differ here: QByteArray() is null and puts no file on the server, while
    // QByteArray("") isn't null and puts one of zero bytes there.
    if (!c.serverText.isNull())
        writeBytes(server.root() + "/startmessage.txt", c.serverText);
    if (c.withPicture)
        writeBytes(server.root() + "/startmessage.png", "\x89PNG fake");
    auto main = server.connect();

    // The marker is left out of the text. In the "Block" case the lines are Maintenance, BLOCK and
    // an empty one; BLOCK still counts as the marker, and the text is just Maintenance.
    const app::StartMessage message = app::ApplyStartMessage(*context, *main);
    EXPECT_EQ(message.present, c.present);
    EXPECT_EQ(bool(context->flags.ServerBlocked), c.blocked);
    EXPECT_EQ(message.text, c.shown);
    EXPECT_EQ(QFileInfo::exists(context->dataFile("startmessage.txt")), c.present);
    // A picture alone isn't enough: the "None" case has one on the server but no message, and
    // picturePath must be empty.
    EXPECT_EQ(!message.picturePath.isEmpty(), c.withPicture && c.present);
    // The old local picture has to go, or it could appear beside a newer message.
    if (!c.withPicture)
        EXPECT_FALSE(QFileInfo::exists(context->dataFile("startmessage.png")));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartMessageTest,
    ::testing::Values(StartMessageCase {"None", QByteArray(), true, false, false, {}},
        StartMessageCase {"Empty", QByteArray(""), false, false, false, {}},
        StartMessageCase {"OnlyAllow", "ALLOW\r\n", false, true, false, {}},
        StartMessageCase {"Allow", "Hello\r\nNew mods!\r\nALLOW\r\n", true, true, false, {"Hello", "New mods!"}},
        StartMessageCase {"Block", "Maintenance\r\nBLOCK\r\n\r\n", false, true, true, {"Maintenance"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A 7-byte message that the server streams on for 3 GiB stops where the message ends: the earlier
// copy stays and nothing larger reaches the data folder.
TEST(StartMessage, AnEndlessMessageLeavesNoFileBehind)
{
    TestWorld world;
    auto context = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    writeBytes(context->dataFile("startmessage.txt"), "old\r\n");
    support::FtpServerOptions options;
    // 3 << 30 is 3221225472, more than a 32-bit int can hold, so the shift is done in qint64.
    options.longFiles.insert("startmessage.txt", qint64(3) << 30);
    support::FtpTestServer server(options);
    // Five letters and a line break of two bytes make the 7 bytes named in the expected error.
    writeBytes(server.root() + "/startmessage.txt", "ALLOW\r\n");
    auto main = server.connect();

    try {
        app::ApplyStartMessage(*context, *main);
        ADD_FAILURE() << "no error";
    } catch (const support::Error &error) {
        EXPECT_TRUE(error.text().startsWith("startmessage.txt: received ")) << error.text().toStdString();
        EXPECT_TRUE(error.text().endsWith(" of 7 bytes")) << error.text().toStdString();
    }
    EXPECT_EQ(readBytes(context->dataFile("startmessage.txt")), "old\r\n");
    const QStringList left = QDir(context->DataDir).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(left.join(' ').contains("varnok-part")) << left.join(' ').toStdString();
}

TEST(AdminRole, FirstLineOfAdminFileDecides)
{
    TestWorld world;
    const QString dataDir = world.root() + "/";
    EXPECT_EQ(app::readAdminRole(dataDir), app::AdminRole::None);
    const std::pair<QByteArray, app::AdminRole> cases[]
        = {{"Admin\r\n", app::AdminRole::Admin}, {"SkinAdmin\r\nx\r\n", app::AdminRole::SkinAdmin},
            {"LanguageAdmin", app::AdminRole::LanguageAdmin}, {"admin\r\n", app::AdminRole::Other}};
    // The first line is compared exactly, so "admin" in lower case gives Other. A second line is
    // ignored, and a missing line break at the end does no harm.
    for (const auto &[content, role] : cases) {
        writeBytes(dataDir + "Admin.txt", content);
        EXPECT_EQ(app::readAdminRole(dataDir), role) << content.constData();
    }
    // A file without a first line is an error, unlike a missing file, which gives None.
    writeBytes(dataDir + "Admin.txt", "");
    EXPECT_THROW(app::readAdminRole(dataDir), support::Error);
}
