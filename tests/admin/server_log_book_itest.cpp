#include "admin/server_log_book.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using support::FtpTestServer;
using support::TextEncoding;
using support::TextFile;

namespace {

const QDate Today(2026, 12, 13);

struct LogOnServer
{
    FtpTestServer server;
    QTemporaryDir local;
    std::unique_ptr<net::FtpConnection> ftp = server.connect();

    LogOnServer() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    QString file() const { return server.root() + "/ServerLog.log"; }
    QStringList lines() const { return TextFile::read(file()).lines; }
    void write(const QString &entry, const QDate &day = Today)
    {
        admin::WriteServerLog(*ftp, local.filePath("ServerLog.log"), entry, day);
    }
    int stores() const { return int(server.log().count("<- STOR ")); }
};

} // namespace

// A day's first entry brings its heading, later ones follow it; the file keeps its encoding.
TEST(WriteServerLog, HeadingOncePerDayThenEntries)
{
    LogOnServer s;
    TextFile::write(s.file(), {" 12.12.26", "Fixed: Old [X]"}, TextEncoding::Utf16LE);
    s.write("Updated: A [Sounds]");
    s.write("New Mod: B [Crosshairs]");
    s.write("Fixed: C [X]", Today.addDays(1));
    EXPECT_EQ(s.lines(),
        QStringList({" 12.12.26", "Fixed: Old [X]", "", " 13.12.26", "Updated: A [Sounds]", "New Mod: B [Crosshairs]",
            "", " 14.12.26", "Fixed: C [X]"}));
    EXPECT_EQ(TextFile::read(s.file()).encoding, TextEncoding::Utf16LE);
}

// "none" adds the day's heading when it is missing (a missing log is made) and nothing else.
TEST(WriteServerLog, EmptyEntryAddsOnlyAMissingHeading)
{
    LogOnServer s;
    s.write("");
    EXPECT_EQ(readBytes(s.file()), "\r\n 13.12.26\r\n");
    const int stores = s.stores();
    s.write("");
    EXPECT_EQ(s.stores(), stores);
    EXPECT_EQ(s.lines(), QStringList({"", " 13.12.26"}));
}

// Two operators publish at once, each under the operators' lock: no entry is lost and the day
// gets one heading.
TEST(WriteServerLog, ConcurrentWritersLoseNoEntry)
{
    FtpTestServer::Options slow;
    slow.delayMs = 2; // the two writers' commands interleave
    FtpTestServer server(slow);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    constexpr int entriesEach = 4;
    const auto writer = [&](const QString &who, QString *failure) {
        try {
            QTemporaryDir local;
            auto ftp = server.connect();
            net::LockTiming timing;
            timing.retryEvery = 5ms;
            for (int i = 0; i < entriesEach; ++i) {
                net::ServerLock lock(*ftp, {}, timing);
                admin::WriteServerLog(
                    *ftp, local.filePath("ServerLog.log"), QStringLiteral("Fixed: %1%2 [X]").arg(who).arg(i), Today);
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

    const QStringList lines = TextFile::read(server.root() + "/ServerLog.log").lines;
    EXPECT_EQ(lines.count(" 13.12.26"), 1);
    EXPECT_EQ(lines.size(), 2 + 2 * entriesEach) << lines.join('\n').toStdString();
    for (int i = 0; i < entriesEach; ++i) {
        EXPECT_TRUE(lines.contains(QStringLiteral("Fixed: a%1 [X]").arg(i)));
        EXPECT_TRUE(lines.contains(QStringLiteral("Fixed: b%1 [X]").arg(i)));
    }
}

// A writer without the lock puts its own version over ours right after our upload: our entry
// is written again on top of theirs, and theirs stays. An entry already written earlier that
// day still counts as new.
TEST(WriteServerLog, EntryOverwrittenByAnotherWriterIsWrittenAgainOnTheirs)
{
    LogOnServer s;
    TextFile::write(s.file(), {"", " 13.12.26", "Fixed: A [X]"}, TextEncoding::Ansi);
    TextFile::write(
        s.local.filePath("theirs.log"), {"", " 13.12.26", "Fixed: A [X]", "New Mod: B [Y]"}, TextEncoding::Ansi);
    auto other = s.server.connect();
    int downloads = 0;
    net::TransferObserver observer;
    observer.begin = [&](const QString &, net::TransferDirection direction) {
        // The second download reads back what we just wrote.
        if (direction == net::TransferDirection::Download && ++downloads == 2)
            other->put(s.local.filePath("theirs.log"), "ServerLog.log");
    };
    s.ftp->setObserver(observer);
    s.write("Fixed: A [X]");
    EXPECT_EQ(s.lines(), QStringList({"", " 13.12.26", "Fixed: A [X]", "New Mod: B [Y]", "Fixed: A [X]"}));
}
