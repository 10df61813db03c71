#include "admin/server_config_generator.h"
#include "core/runtime_log.h"
#include "core/server_config.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString Placeholder = QStringLiteral("ENTER-A-NEW-ADMIN-PASSWORD");

admin::ServerConfigForm filledForm()
{
    admin::ServerConfigForm form;
    form.nickName = "Kettenhund";
    form.host = "ftp.example.org";
    form.port = "2121";
    form.user = "mods";
    form.password = "ftp-Secret-1";
    form.serverFolder = "/varnok";
    form.adminPassword = "Adm1n-Secret";
    form.installFolder = "kettenhund";
    return form;
}

struct Refusal
{
    const char *name;
    std::function<void(admin::ServerConfigForm &)> change;
    QString message;
};

void PrintTo(const Refusal &refusal, std::ostream *os)
{
    *os << refusal.name;
}

class GeneratorRefusal : public ::testing::TestWithParam<Refusal>
{
};

} // namespace

// Each refusal stops before anything is made: no lines, no folder left behind.
TEST_P(GeneratorRefusal, StopsWithItsMessage)
{
    TestWorld world;
    const QString dataDir = world.root() + "/data";
    QDir().mkpath(dataDir);
    admin::ServerConfigForm form = filledForm();
    GetParam().change(form);
    const admin::GeneratedServerConfig made = admin::GenerateServerConfig(form, Placeholder, dataDir);
    EXPECT_EQ(made.refusal, GetParam().message);
    EXPECT_TRUE(made.lines.isEmpty());
    EXPECT_TRUE(QDir(dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratorRefusal,
    ::testing::Values(Refusal {"Placeholder", [](auto &f) { f.adminPassword = Placeholder; },
                          "Enter a admin PASSWORD! This important to manage the Server in Future!"},
        Refusal {"EmptyAdminPassword", [](auto &f) { f.adminPassword.clear(); },
            "Enter a admin PASSWORD! This important to manage the Server in Future!"},
        Refusal {"NoFolderName", [](auto &f) { f.installFolder.clear(); }, "NO INSTALL FOLDER NAME!"},
        Refusal {"QuestionMark", [](auto &f) { f.installFolder = "a?b"; },
            "INSTALL FOLDER NAME cant create! (remove special chars?)"},
        Refusal {"Subfolder", [](auto &f) { f.installFolder = "a/b"; },
            "INSTALL FOLDER NAME cant create! (remove special chars?)"},
        Refusal {"DeviceName", [](auto &f) { f.installFolder = "con"; },
            "INSTALL FOLDER NAME cant create! (remove special chars?)"},
        Refusal {"TrailingDot", [](auto &f) { f.installFolder = "abc."; },
            "INSTALL FOLDER NAME cant create! (remove special chars?)"},
        Refusal {"EmptyUserPassword",
            [](auto &f) {
                f.userNeedsPassword = true;
                f.serverPassword.clear();
            },
            "Enter the password users need (or choose \"Free 4 All\")!"},
        Refusal {"PortNoNumber", [](auto &f) { f.port = "abc"; }, "FTP Port must be a number from 1 to 65535!"},
        Refusal {"PortZero", [](auto &f) { f.port = "0"; }, "FTP Port must be a number from 1 to 65535!"},
        Refusal {"PortTooHigh", [](auto &f) { f.port = "65536"; }, "FTP Port must be a number from 1 to 65535!"},
        Refusal {"LineBreak", [](auto &f) { f.user = "a\nb"; }, "A server setting must not contain a line break"}),
    [](const auto &info) { return std::string(info.param.name); });

// The written file reads back to the form's fields; the protection is "FREE" or the typed
// password; two files from one form differ only in their fillers.
TEST(ServerConfigGenerator, FilesReadBackToTheFormAndDifferOnlyInFillers)
{
    TestWorld world;
    const QString dataDir = world.root() + "/data";
    QDir().mkpath(dataDir);
    std::atomic_bool adminMode {false};
    core::RuntimeLog log {adminMode};

    admin::ServerConfigForm form = filledForm();
    form.serverPassword = "FREE"; // the hidden field's text while "Free 4 All" is chosen
    const admin::GeneratedServerConfig first = admin::GenerateServerConfig(form, Placeholder, dataDir);
    ASSERT_TRUE(first.refusal.isEmpty()) << first.refusal.toStdString();
    ASSERT_EQ(first.lines.size(), 18);
    const QString path = world.root() + "/out/default.gcf";
    QDir().mkpath(world.root() + "/out");
    admin::SaveServerConfigFile(first.lines, path);
    const support::TextFile written = support::TextFile::read(path);
    EXPECT_EQ(written.encoding, support::TextEncoding::Ansi);
    const core::ServerConfig config = core::parseServerConfig(written.lines, log);
    EXPECT_EQ(config.host, "ftp.example.org");
    EXPECT_EQ(config.port, 2121);
    EXPECT_EQ(config.user, "mods");
    EXPECT_EQ(config.password, "ftp-Secret-1");
    EXPECT_EQ(config.serverRoot, "/varnok");
    EXPECT_EQ(config.protection, "FREE");
    EXPECT_EQ(config.adminPassword, "Adm1n-Secret");
    EXPECT_EQ(config.transportSecurity, core::TransportSecurity::None);
    EXPECT_EQ(config.installFolderName, "kettenhund");
    EXPECT_EQ(config.nickName, "Kettenhund");
    EXPECT_FALSE(QFileInfo::exists(dataDir + "/kettenhund")) << "the test folder goes again";

    const admin::GeneratedServerConfig second = admin::GenerateServerConfig(form, Placeholder, dataDir);
    ASSERT_EQ(second.lines.size(), 18);
    for (int i = 0; i < 18; ++i) {
        if (i == 11 || i == 17)
            EXPECT_EQ(second.lines[i], first.lines[i]) << i;
        else
            EXPECT_NE(second.lines[i], first.lines[i]) << i;
        EXPECT_EQ(first.lines[i].size(), i == 17 ? first.lines[17].size() : first.lines[11].size()) << i;
    }

    form.userNeedsPassword = true;
    form.serverPassword = "Players-Pass";
    const admin::GeneratedServerConfig protectedConfig = admin::GenerateServerConfig(form, Placeholder, dataDir);
    EXPECT_EQ(core::parseServerConfig(protectedConfig.lines, log).protection, "Players-Pass");
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("Secret") || line.contains("Players-Pass")) << line.toStdString();
}

// A folder of that name that was there already is the operator's: the check leaves it.
TEST(ServerConfigGenerator, AnExistingFolderOfTheNameStays)
{
    TestWorld world;
    const QString dataDir = world.root() + "/data";
    QDir().mkpath(dataDir + "/kettenhund");
    writeBytes(dataDir + "/kettenhund/Settings.txt", "x");
    EXPECT_TRUE(admin::GenerateServerConfig(filledForm(), Placeholder, dataDir).refusal.isEmpty());
    EXPECT_EQ(readBytes(dataDir + "/kettenhund/Settings.txt"), "x");
    QDir(dataDir).rmdir("kettenhund"); // not empty: stays anyway
    EXPECT_TRUE(QFileInfo(dataDir + "/kettenhund").isDir());

    QDir(dataDir + "/kettenhund").removeRecursively();
    QDir().mkpath(dataDir + "/kettenhund");
    EXPECT_TRUE(admin::GenerateServerConfig(filledForm(), Placeholder, dataDir).refusal.isEmpty());
    EXPECT_TRUE(QFileInfo(dataDir + "/kettenhund").isDir()) << "an empty folder that was there stays too";
}
