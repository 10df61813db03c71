#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
using net::LockTiming;
using net::ServerLock;
using support::FtpTestServer;

namespace {

// Every file in the server's root: what a player listing the folder would see.
QStringList filesOnServer(const FtpTestServer &server, const QString &folder = {})
{
    return QDir(server.root() + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name);
}

// How many commands the server received that read exactly so, or begin with a verb given alone.
int commandsOn(const FtpTestServer &server, const QString &command)
{
    int count = 0;
    for (QString line : server.log().split('\n')) {
        const qsizetype at = line.indexOf("<- ");
        if (at < 0)
            continue;
        line = line.mid(at + 3).trimmed();
        count += command.contains(' ') ? line == command : line.startsWith(command + ' ');
    }
    return count;
}

struct Logged
{
    QStringList lines;
    net::WriteLog log()
    {
        return [this](const QString &line) { lines.append(line); };
    }
};

// A clock that only moves when the lock waits: the waits cost no time.
struct FakeClock
{
    QDateTime time = QDateTime::currentDateTimeUtc();
    int pauses = 0;
    std::function<void()> onPause;

    LockTiming timing()
    {
        LockTiming timing;
        timing.now = [this] { return time; };
        timing.pause = [this](std::chrono::milliseconds ms) {
            ++pauses;
            time = time.addMSecs(ms.count());
            if (onPause)
                onPause();
        };
        return timing;
    }
};

void makeLockAged(const FtpTestServer &server, std::chrono::minutes age)
{
    const QString lock = server.root() + QStringLiteral("/Admin/publish.lock");
    ASSERT_TRUE(QDir().mkpath(lock));
    std::filesystem::last_write_time(lock.toStdString(),
        std::filesystem::file_time_type::clock::now()
            - std::chrono::duration_cast<std::filesystem::file_time_type::duration>(age));
}

FtpTestServer::Options serverWith(bool FtpTestServer::Options::*fault)
{
    FtpTestServer::Options options;
    if (fault)
        options.*fault = true;
    return options;
}

struct ServerKindCase
{
    const char *name;
    FtpTestServer::Options options;
    bool inPlace; // the server refuses renames
};

class PutAtomically : public testing::TestWithParam<ServerKindCase>
{
};

// A new file and a replaced one arrive whole under their name, with nothing else left beside
// them; a server that refuses renames still gets the file, and the operator hears how.
TEST_P(PutAtomically, NewAndReplacedFileArriveWithNothingLeftBeside)
{
    FtpTestServer server(GetParam().options);
    QTemporaryDir local;
    auto ftp = server.connect();
    Logged logged;

    const QByteArray first = randomBytes(50000);
    writeBytes(local.filePath("a.zip"), first);
    QDir(server.root()).mkdir("sub");
    net::putAtomically(*ftp, local.filePath("a.zip"), "sub/77.zip", logged.log());
    EXPECT_EQ(readBytes(server.root() + "/sub/77.zip"), first);

    const QByteArray second = randomBytes(70000);
    writeBytes(local.filePath("b.zip"), second);
    net::putAtomically(*ftp, local.filePath("b.zip"), "sub/77.zip", logged.log());
    EXPECT_EQ(readBytes(server.root() + "/sub/77.zip"), second);
    EXPECT_EQ(filesOnServer(server, "sub"), QStringList {"77.zip"});

    const int directStores = commandsOn(server, "STOR /sub/77.zip");
    if (GetParam().inPlace) {
        ASSERT_FALSE(logged.lines.isEmpty());
        EXPECT_TRUE(logged.lines.first().startsWith("ADMIN INFO: ")) << logged.lines.first().toStdString();
        EXPECT_EQ(directStores, 2);
        EXPECT_EQ(commandsOn(server, "STOR"), 3) << "only the first upload tried a temporary name";
    } else {
        EXPECT_TRUE(logged.lines.isEmpty()) << logged.lines.join('\n').toStdString();
        EXPECT_EQ(directStores, 0) << "the real name is only ever renamed to";
        EXPECT_EQ(commandsOn(server, "RNTO /sub/77.zip"), GetParam().options.noRenameOver ? 3 : 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, PutAtomically,
    testing::Values(ServerKindCase {"RenamesOver", serverWith(nullptr), false},
        ServerKindCase {"NoRenameOver", serverWith(&FtpTestServer::Options::noRenameOver), false},
        ServerKindCase {"NoRename", serverWith(&FtpTestServer::Options::noRename), true}),
    [](const auto &info) { return std::string(info.param.name); });

// Whatever throws the helper (a missing folder above) must have thrown, not silently skipped.
TEST(PutAtomicallyFailure, MissingFolderThrows)
{
    FtpTestServer server;
    QTemporaryDir local;
    writeBytes(local.filePath("a"), "x");
    auto ftp = server.connect();
    EXPECT_THROW(net::putAtomically(*ftp, local.filePath("a"), "nowhere/a"), support::Error);
    EXPECT_TRUE(filesOnServer(server).isEmpty());
}

// An upload the server cuts leaves the old file whole and no part of the new one anywhere;
// a file that did not exist yet does not appear.
TEST(PutAtomicallyFailure, CutUploadKeepsOldFileAndLeavesNoTemporaryFile)
{
    FtpTestServer::Options cutting;
    cutting.cutUploadAfter = 20000;
    FtpTestServer server(cutting);
    QTemporaryDir local;
    const QByteArray old = randomBytes(30000);
    writeBytes(server.root() + "/12.zip", old);
    writeBytes(local.filePath("new.zip"), randomBytes(200000));
    auto ftp = server.connect();

    EXPECT_THROW(net::putAtomically(*ftp, local.filePath("new.zip"), "12.zip"), support::Error);
    EXPECT_EQ(readBytes(server.root() + "/12.zip"), old);
    EXPECT_THROW(net::putAtomically(*ftp, local.filePath("new.zip"), "13.zip"), support::Error);
    EXPECT_EQ(filesOnServer(server), QStringList {"12.zip"});
    EXPECT_TRUE(server.log().contains("426")) << "the server really cut the upload";
}

// A second operator waits while the lock is held and takes it once it is released.
TEST(ServerLockWait, SecondLockerWaitsUntilTheFirstReleases)
{
    FtpTestServer server;
    auto first = server.connect();
    auto second = server.connect();
    std::optional<ServerLock> held(std::in_place, *first);
    ASSERT_TRUE(held->held());
    EXPECT_TRUE(QFileInfo(server.root() + "/Admin/publish.lock").isDir());

    FakeClock clock;
    clock.onPause = [&] {
        if (clock.pauses == 3)
            held.reset();
    };
    ServerLock waiting(*second, {}, clock.timing());
    EXPECT_TRUE(waiting.held());
    EXPECT_EQ(clock.pauses, 3) << "took the lock only after it was released";

    waiting.release();
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/Admin/publish.lock"));
}

struct StaleCase
{
    int ageMinutes;
    bool broken;
};

class ServerLockAge : public testing::TestWithParam<StaleCase>
{
};

// A lock older than ten minutes belongs to a program that died and is broken at once; a
// younger one is waited for, 30 seconds, and then the action is refused.
TEST_P(ServerLockAge, OldLockIsBrokenYoungOneWaitedForThenRefused)
{
    FtpTestServer server;
    makeLockAged(server, std::chrono::minutes(GetParam().ageMinutes));
    auto ftp = server.connect();
    FakeClock clock;
    Logged logged;
    if (GetParam().broken) {
        ServerLock lock(*ftp, logged.log(), clock.timing());
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(clock.pauses, 0);
        ASSERT_EQ(logged.lines.size(), 1);
        EXPECT_TRUE(logged.lines[0].startsWith("ADMIN INFO: Broke the lock")) << logged.lines[0].toStdString();
    } else {
        const QDateTime start = clock.time;
        EXPECT_THROW(ServerLock(*ftp, logged.log(), clock.timing()), support::Error);
        EXPECT_EQ(start.secsTo(clock.time), 30);
        EXPECT_TRUE(QFileInfo(server.root() + "/Admin/publish.lock").isDir()) << "a live lock stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Ages, ServerLockAge, testing::Values(StaleCase {11, true}, StaleCase {9, false}));

// The first lock on a server makes its Admin folder; an account that may not make folders
// goes on without a lock, and says so.
TEST(ServerLockFolders, MakesAdminFolderAndGoesOnWithoutMkdRight)
{
    {
        FtpTestServer server;
        auto ftp = server.connect();
        ServerLock lock(*ftp);
        EXPECT_TRUE(lock.held());
        EXPECT_TRUE(QFileInfo(server.root() + "/Admin/publish.lock").isDir());
    }
    FtpTestServer server(serverWith(&FtpTestServer::Options::noMkd));
    QDir(server.root()).mkdir("Admin");
    auto ftp = server.connect();
    Logged logged;
    FakeClock clock;
    ServerLock lock(*ftp, logged.log(), clock.timing());
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(clock.pauses, 0);
    ASSERT_EQ(logged.lines.size(), 1);
    EXPECT_TRUE(logged.lines[0].startsWith("ADMIN INFO: ")) << logged.lines[0].toStdString();
}

net::ServerFileChange appendLine(const QString &line)
{
    return [line](QStringList &lines) {
        if (!lines.contains(line))
            lines.append(line);
    };
}

// Two operators change one file at once, many times, each under the lock: every change is there.
TEST(UpdateServerFile, TwoConcurrentWritersLoseNoChange)
{
    FtpTestServer::Options slow;
    slow.delayMs = 2; // the two writers' commands interleave
    FtpTestServer server(slow);
    support::TextFile::write(server.root() + "/Modlist_Server.txt", {"header"}, support::TextEncoding::Ansi);
    constexpr int changesEach = 6;
    auto writer = [&](const QString &who, QString *failure) {
        try {
            QTemporaryDir local;
            auto ftp = server.connect();
            LockTiming timing;
            timing.retryEvery = 5ms;
            for (int i = 0; i < changesEach; ++i) {
                ServerLock lock(*ftp, {}, timing);
                net::updateServerFile(*ftp, "Modlist_Server.txt", local.filePath("copy.txt"),
                    appendLine(QStringLiteral("%1 %2").arg(who).arg(i)));
            }
        } catch (const std::exception &e) {
            *failure = QString::fromStdString(e.what());
        }
    };
    QString failureA, failureB;
    std::thread a(writer, QStringLiteral("a"), &failureA);
    std::thread b(writer, QStringLiteral("b"), &failureB);
    a.join();
    b.join();
    EXPECT_TRUE(failureA.isEmpty()) << failureA.toStdString();
    EXPECT_TRUE(failureB.isEmpty()) << failureB.toStdString();

    const QStringList lines = support::TextFile::read(server.root() + "/Modlist_Server.txt").lines;
    EXPECT_EQ(lines.size(), 1 + 2 * changesEach) << lines.join('\n').toStdString();
    for (int i = 0; i < changesEach; ++i) {
        EXPECT_TRUE(lines.contains(QStringLiteral("a %1").arg(i)));
        EXPECT_TRUE(lines.contains(QStringLiteral("b %1").arg(i)));
    }
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/Admin/publish.lock"));
}

struct LostCase
{
    int staleWrites; // a writer without the lock puts an old copy back this often
    bool changeSurvives;
};

class UpdateServerFileLost : public testing::TestWithParam<LostCase>
{
};

// A writer that does not lock replaces the file right after our upload: our change, gone from
// the server, is made once more on what is there now. Lost a second time, the call fails.
TEST_P(UpdateServerFileLost, ChangeOverwrittenByAnotherWriterIsMadeAgainOnce)
{
    FtpTestServer server;
    QTemporaryDir local;
    const QString file = server.root() + "/ServerLog.log";
    support::TextFile::write(file, {"old"}, support::TextEncoding::Utf16LE);
    auto ftp = server.connect();
    auto other = server.connect();
    support::TextFile::write(local.filePath("stale.txt"), {"old", "theirs"}, support::TextEncoding::Utf16LE);

    int downloads = 0;
    int staleWrites = 0;
    net::TransferObserver observer;
    observer.begin = [&](const QString &, net::TransferDirection direction) {
        // Every download after the first one reads back what was just written.
        if (direction == net::TransferDirection::Download && ++downloads > 1 && staleWrites < GetParam().staleWrites) {
            ++staleWrites;
            other->put(local.filePath("stale.txt"), "ServerLog.log");
        }
    };
    ftp->setObserver(observer);
    Logged logged;
    const auto update = [&] {
        return net::updateServerFile(
            *ftp, "ServerLog.log", local.filePath("copy.txt"), appendLine("mine"), logged.log());
    };
    if (GetParam().changeSurvives) {
        const QStringList expected
            = GetParam().staleWrites ? QStringList {"old", "theirs", "mine"} : QStringList {"old", "mine"};
        EXPECT_EQ(update(), expected);
        const support::TextFile onServer = support::TextFile::read(file);
        EXPECT_EQ(onServer.lines, expected);
        EXPECT_EQ(onServer.encoding, support::TextEncoding::Utf16LE);
        EXPECT_EQ(logged.lines.size(), GetParam().staleWrites);
    } else {
        EXPECT_THROW(update(), support::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, UpdateServerFileLost, testing::Values(LostCase {0, true}, LostCase {1, true}, LostCase {2, false}));

// A file that is not there yet is made; a change that is there already writes nothing.
TEST(UpdateServerFile, MakesMissingFileAndSkipsChangeAlreadyThere)
{
    FtpTestServer server;
    QTemporaryDir local;
    auto ftp = server.connect();
    EXPECT_EQ(net::updateServerFile(*ftp, "ConfigUpdateNew.txt", local.filePath("c.txt"), appendLine("1")),
        QStringList {"1"});
    EXPECT_EQ(readBytes(server.root() + "/ConfigUpdateNew.txt"), "1\r\n");
    const int stores = int(server.log().count("STOR "));
    EXPECT_EQ(net::updateServerFile(*ftp, "ConfigUpdateNew.txt", local.filePath("c.txt"), appendLine("1")),
        QStringList {"1"});
    EXPECT_EQ(server.log().count("STOR "), stores);
}

} // namespace
