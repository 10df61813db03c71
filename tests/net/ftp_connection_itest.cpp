/*
 * Drives FtpConnection against a real FTP server whose Options can make it refuse logins, cut or
 * pad files, drop the control connection, reply slowly or demand TLS. A typical test puts files
 * under the server's root or takes the shared catalogue tree, logs in, runs operations and then
 * compares the files on both sides. The server's log is a second witness, since it shows which
 * commands arrived and how many logins there were. Expected errors go through failsWith, which
 * also checks the text, and several failure tests end by using the connection again to show that
 * the session survived.
 */
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/ftp_test_server.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <sys/resource.h>

using net::FtpConnection;
using net::FtpEntry;
using support::FtpTestServer;

namespace {

// Creates missing parent folders and replaces an existing file. The ASSERT macros return from this
// function alone, so a failed write marks the test as failed but the caller runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// An unreadable or missing file gives an empty array, the same as an empty file; callers compare
// with non-empty content, so both show up as a mismatch.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every byte value, repeated: a download that translated line ends or
// stopped at a NUL would not match.
QByteArray binaryContent(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    // 7 has no factor in common with 256, so each block of 256 bytes holds all 256 values, and i /
    // 256 shifts the next block by one. Byte 0 is 0, byte 1 is 7 and byte 256 is (1792 + 1) % 256
    // = 1, so neighbouring blocks that changed places are noticed.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 256) % 256);
    return data;
}

// The folder layout the program works with: a catalogue folder below the
// root, a zero-byte file, names with spaces.
class CatalogueTree
{
public:
    // The tests rely on these lengths: mods.txt is 10 bytes with its CR LF, the name with spaces
    // 5, inner.bin 3000 and keep.txt 7. A change here has to be repeated in the size checks.
    CatalogueTree()
    {
        writeFile(path("Brelan4/Varnok/mods.txt"), "mod list\r\n");
        writeFile(path("Brelan4/Varnok/empty.dat"), {});
        writeFile(path("Brelan4/Varnok/a file with spaces.txt"), "12345");
        writeFile(path("Brelan4/Varnok/sub dir/inner.bin"), binaryContent(3000));
        writeFile(path("keep.txt"), "keep me");
    }
    QString root() const { return m_dir.path(); }

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // Deletes the tree with this object, so the object must live as long as servers are started
    // from it.
    QTemporaryDir m_dir;
};

FtpTestServer::Options catalogueServer(FtpTestServer::Options options = {})
{
    // One tree for the whole test program, made on first use; the options passed in are kept and
    // only fixtureTree is overwritten.
    static const CatalogueTree tree;
    options.fixtureTree = tree.root();
    return options;
}

struct Listed
{
    QString name;
    qint64 size;
    bool isDirectory;
    bool operator==(const Listed &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Listed &entry)
{
    // googletest prints entries with this when a comparison fails, for example sub dir/ 0 for a
    // folder.
    return out << entry.name.toStdString() << (entry.isDirectory ? "/" : "") << " " << entry.size;
}

// Brings a listing into a form that can be compared: sorted by name, because a server may list in
// its own order, and without the modification time, which is checked for validity alone.
std::vector<Listed> sortedFiles(const QList<FtpEntry> &entries)
{
    std::vector<Listed> result;
    for (const FtpEntry &entry : entries) {
        EXPECT_TRUE(entry.modified.isValid()) << entry.name.toStdString();
        // Folder sizes differ between MLSD and LIST and mean nothing.
        result.push_back({entry.name, entry.isDirectory ? 0 : entry.size, entry.isDirectory});
    }
    std::sort(result.begin(), result.end(), [](const Listed &a, const Listed &b) { return a.name < b.name; });
    return result;
}

// Whether `operation` throws support::Error with `fragment` in its text,
// which tells the expected failure from some other one.
testing::AssertionResult failsWith(
    const std::function<void()> &operation, const QString &fragment, QString *text = nullptr)
{
    // support::Error alone is caught; another exception type passes through and fails the test in
    // googletest's own handler.
    try {
        operation();
    } catch (const support::Error &error) {
        // Handed out before the fragment is checked, so the caller can examine the text even if it
        // does not match.
        if (text)
            *text = error.text();
        if (error.text().contains(fragment, Qt::CaseInsensitive))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
            << "error \"" << error.text().toStdString() << "\" lacks \"" << fragment.toStdString() << "\"";
    }
    return testing::AssertionFailure() << "no support::Error";
}

} // namespace

TEST(FtpConnectionTest, RefusedLoginThrowsWithoutRevealingThePassword)
{
    FtpTestServer::Options options;
    options.refuseLogin = true;
    options.password = QStringLiteral("Zebra-Quartz-7731");
    FtpTestServer server(options);
    FtpConnection connection(server.settings());

    QString text;
    EXPECT_TRUE(failsWith([&] { connection.connect(); }, QStringLiteral("530 Authentication failed"), &text));
    EXPECT_FALSE(text.contains(options.password)) << text.toStdString();
    EXPECT_FALSE(connection.isConnected());
    // Nothing runs on a connection that is not logged in, and nothing crashes.
    EXPECT_TRUE(failsWith([&] { connection.size(QStringLiteral("keep.txt")); }, QStringLiteral("Not connected")));
    EXPECT_TRUE(failsWith([&] { connection.list(); }, QStringLiteral("Not connected")));
}

TEST(FtpConnectionTest, UnreachableServerAndBadHostFailToConnect)
{
    quint16 closedPort = 0;
    {
        // The server takes a port and is gone at the end of the block, which leaves a port number
        // that refuses connections.
        FtpTestServer gone;
        closedPort = gone.port();
    }
    net::FtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = closedPort;
    settings.user = QStringLiteral("varnok");
    settings.password = QStringLiteral("test-password");
    FtpConnection connection(settings);
    EXPECT_TRUE(failsWith([&] { connection.connect(); }, QStringLiteral("Couldn't connect")));
    EXPECT_FALSE(connection.isConnected());

    // A host name must not be able to rewrite the URL it is put into.
    connection.setHost(QStringLiteral("127.0.0.1:21/x@evil"));
    // The host text has a port, a path and an @, each of which has a meaning in a URL; the error
    // must come from the name check and not from a failed connection.
    EXPECT_TRUE(failsWith([&] { connection.connect(); }, QStringLiteral("Invalid server host name")));
}

TEST(FtpConnectionTest, ChangesIntoNestedFoldersAbsoluteAndRelative)
{
    FtpTestServer server(catalogueServer());
    auto connection = server.connect();
    EXPECT_EQ(connection->currentDirectory(), QStringLiteral("/"));

    connection->changeDirectory(QStringLiteral("/Brelan4/Varnok"));
    EXPECT_EQ(connection->currentDirectory(), QStringLiteral("/Brelan4/Varnok"));
    // The size of a relative name shows that the folder is really used for later commands, not
    // just reported back.
    EXPECT_EQ(connection->size(QStringLiteral("mods.txt")), 10);

    connection->changeDirectory(QStringLiteral("sub dir"));
    EXPECT_EQ(connection->currentDirectory(), QStringLiteral("/Brelan4/Varnok/sub dir"));
    EXPECT_EQ(connection->size(QStringLiteral("inner.bin")), 3000);
    // Relative names may climb out of the current folder, and a leading slash starts from the root
    // whatever that folder is.
    EXPECT_EQ(connection->size(QStringLiteral("../mods.txt")), 10);
    EXPECT_EQ(connection->size(QStringLiteral("/keep.txt")), 7);

    // A missing folder is an error and leaves the current folder alone.
    EXPECT_TRUE(
        failsWith([&] { connection->changeDirectory(QStringLiteral("/Brelan4/Missing")); }, QStringLiteral("550")));
    // inner.bin exists but is a file, so it is refused with the same 550 as a missing folder.
    EXPECT_TRUE(failsWith([&] { connection->changeDirectory(QStringLiteral("inner.bin")); }, QStringLiteral("550")));
    EXPECT_EQ(connection->currentDirectory(), QStringLiteral("/Brelan4/Varnok/sub dir"));
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(connection->size(QStringLiteral("inner.bin")), 3000);
}

TEST(FtpConnectionTest, SizeOfPresentEmptyAndAbsentFiles)
{
    FtpTestServer server(catalogueServer());
    auto connection = server.connect();
    connection->changeDirectory(QStringLiteral("/Brelan4/Varnok"));

    // -1 stands for an absent file and 0 for an empty one, so callers can tell them apart; neither
    // throws.
    const struct
    {
        const char *name;
        qint64 size;
    } cases[] = {
        {"mods.txt", 10}, {"empty.dat", 0}, {"a file with spaces.txt", 5}, {"missing.txt", -1},
        {"/Nowhere/missing.txt", -1}, {"mods.txt", 10}, // still usable after the absent ones
    };
    for (const auto &c : cases)
        EXPECT_EQ(connection->size(QString::fromUtf8(c.name)), c.size) << c.name;
    EXPECT_TRUE(connection->isConnected());
    // All of it over one control connection.
    EXPECT_EQ(server.log().count(QStringLiteral("logged in")), 1) << server.log().toStdString();
}

TEST(FtpConnectionTest, DownloadsBinaryFileWithProgress)
{
    FtpTestServer server;
    // The odd 17 bytes keep the size off a buffer boundary, so a lost last partial block would
    // show.
    const QByteArray content = binaryContent(1024 * 1024 + 17);
    writeFile(server.root() + QStringLiteral("/Mods/big file.bin"), content);
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("big file.bin"));
    writeFile(target, "an older copy");

    auto connection = server.connect();
    // The observer's three callbacks are start, progress and end; they fill these lists during
    // get, and the checks read them afterwards.
    QStringList begun;
    QList<qint64> soFar;
    qint64 lastTotal = -1;
    QList<bool> ended;
    connection->setObserver({
        [&](const QString &path, net::TransferDirection direction) {
            begun << path;
            EXPECT_EQ(direction, net::TransferDirection::Download);
        },
        [&](qint64 now, qint64 total) {
            soFar << now;
            lastTotal = total;
        },
        [&](bool completed) { ended << completed; },
    });
    connection->get(QStringLiteral("/Mods/big file.bin"), target, net::Download::file(-1));

    EXPECT_EQ(readFile(target), content);
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList {QStringLiteral("big file.bin")});
    EXPECT_EQ(begun, QStringList {QStringLiteral("/Mods/big file.bin")});
    EXPECT_EQ(ended, QList<bool> {true});
    ASSERT_FALSE(soFar.isEmpty());
    EXPECT_TRUE(std::is_sorted(soFar.begin(), soFar.end()));
    EXPECT_EQ(soFar.last(), content.size());
    // No SIZE round trip before a download, so its total stays unknown.
    EXPECT_EQ(lastTotal, 0);
    EXPECT_FALSE(server.log().contains(QStringLiteral("<- SIZE")));
}

TEST(FtpConnectionTest, CutDownloadLeavesNoPartialFileAndKeepsTheOldCopy)
{
    FtpTestServer::Options options;
    // 600000 bytes are above this limit and get cut; small.txt has 4 and passes.
    options.cutAfter = 100000;
    FtpTestServer server(options);
    writeFile(server.root() + QStringLiteral("/mod.zip"), binaryContent(600000));
    writeFile(server.root() + QStringLiteral("/small.txt"), "fits");
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("mod.zip"));
    writeFile(target, "older copy");

    auto connection = server.connect();
    QList<bool> ended;
    // Start and progress are left empty; the end callback must still be called once, with false,
    // when get throws.
    connection->setObserver({{}, {}, [&](bool completed) { ended << completed; }});
    EXPECT_TRUE(failsWith([&] { connection->get(QStringLiteral("mod.zip"), target, net::Download::file(-1)); },
        QStringLiteral("partial file")));

    EXPECT_EQ(readFile(target), QByteArray("older copy"));
    // Hidden files are listed too, so a partial file under a dot name would be found.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("mod.zip")});
    EXPECT_EQ(ended, QList<bool> {false});
    // The connection goes on: a file below the cut arrives whole.
    connection->get(QStringLiteral("small.txt"), local.filePath(QStringLiteral("small.txt")), net::Download::file(-1));
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("small.txt"))), QByteArray("fits"));
}

// One case of a transfer whose length disagrees with what the caller allows. A case uses
// shortAfter or filler, or neither when the bound itself is wrong.
struct BoundedDownload
{
    const char *name;
    qint64 serverSize; // what the served file holds
    qint64 shortAfter; // sent cut after this many bytes, with 226 (-1: whole)
    qint64 filler; // bytes of filler after the file, with 226
    net::Download bounds;
    const char *error;
};

void PrintTo(const BoundedDownload &c, std::ostream *out)
{
    *out << c.name;
}

class BoundedDownloadTest : public testing::TestWithParam<BoundedDownload>
{
};

// A server that ends a file early or sends more than it may, and calls the transfer complete:
// the download fails, no byte of it stays on the disk, the earlier copy and the session survive.
TEST_P(BoundedDownloadTest, AFileOfTheWrongLengthReplacesNothing)
{
    const BoundedDownload &c = GetParam();
    FtpTestServer::Options options;
    // The option is set only for a real cut: 0 would be a valid cut position, and -1 means none.
    if (c.shortAfter >= 0)
        options.shortFiles.insert(QStringLiteral("file.bin"), c.shortAfter);
    if (c.filler > 0)
        options.longFiles.insert(QStringLiteral("file.bin"), c.filler);
    FtpTestServer server(options);
    writeFile(server.root() + QStringLiteral("/file.bin"), binaryContent(c.serverSize));
    writeFile(server.root() + QStringLiteral("/other.bin"), "whole");
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("file.bin"));
    writeFile(target, "earlier copy");

    auto connection = server.connect();
    EXPECT_TRUE(
        failsWith([&] { connection->get(QStringLiteral("file.bin"), target, c.bounds); }, QString::fromUtf8(c.error)));
    EXPECT_EQ(readFile(target), QByteArray("earlier copy"));
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("file.bin")});
    // 5 is the exact length of "whole", so a correct size must be accepted right after the
    // failure.
    connection->get(QStringLiteral("other.bin"), local.filePath(QStringLiteral("other.bin")), net::Download::file(5));
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("other.bin"))), QByteArray("whole"));
}

// LongerThanListed sends 100000 + 300000 bytes against a bound of 100000; its fragment leaves out
// the received count, as that depends on where the transfer stops. ListedSizeWrong is one byte
// over. The cast to qint64 comes before the shift, because 3 << 30 = 3221225472 does not fit a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(Downloads, BoundedDownloadTest,
    testing::Values(BoundedDownload {"CutWith226", 100000, 40000, 0, net::Download::file(100000),
                        "file.bin: received 40000 of 100000 bytes"},
        BoundedDownload {
            "CutTextOfKnownSize", 500, 2, 0, net::Download::text(500), "file.bin: received 2 of 500 bytes"},
        BoundedDownload {"LongerThanListed", 100000, -1, 300000, net::Download::file(100000), "of 100000 bytes"},
        BoundedDownload {"ListedSizeWrong", 100000, -1, 0, net::Download::file(99999), "of 99999 bytes"},
        // A 7-byte text streamed as 3 GiB stops at what the reader takes, or at its known size.
        BoundedDownload {"EndlessText", 7, -1, qint64(3) << 30, net::Download::text(),
            "file.bin: received more than the 16777216 bytes allowed"},
        BoundedDownload {"EndlessTextOfKnownSize", 7, -1, qint64(3) << 30, net::Download::text(7), "of 7 bytes"}),
    [](const auto &info) { return std::string(info.param.name); });

// Listings are parsed as they arrive and bounded: a server that pads one with half a gigabyte of
// entries costs an error for that folder, not the memory, and the session goes on.
TEST(FtpConnectionTest, AnEndlessListingFailsWithinItsBounds)
{
    FtpTestServer::Options options;
    options.padListing = 10'000'000; // about 550 MB of MLSD
    FtpTestServer server(options);
    writeFile(server.root() + QStringLiteral("/Mods/a.zip"), "a");
    auto connection = server.connect();

    // The limit of 500000 entries is a twentieth of what the server would send, so the error must
    // come well before the end.
    EXPECT_TRUE(
        failsWith([&] { connection->list(QStringLiteral("/")); }, QStringLiteral("more than the 500000 entries")));
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kB on Linux and is the peak of the whole process: 300 * 1024 kB is 300 MiB,
    // clearly below the listing's size. Memory used by a test that ran earlier in the same process
    // counts against it too.
    EXPECT_LT(usage.ru_maxrss, 300L * 1024) << "peak kB";
    ASSERT_TRUE(connection->isConnected());
    EXPECT_EQ(connection->size(QStringLiteral("/Mods/a.zip")), 1);
}

// One user per connection: a request from a second thread while a download runs, and one
// re-entered on the downloading thread itself, are refused naming the connection and both
// threads, and the misuse report hears of them; the download completes.
TEST(FtpConnectionTest, ASecondRequestWhileOneRunsIsRefused)
{
    // Switched off so that misuse comes back as an error the test can read. The setting is static
    // and not tied to one connection, hence the guard, which puts it back even if an ASSERT leaves
    // early.
    FtpConnection::setAbortOnMisuse(false);
    const auto restore = qScopeGuard([] { FtpConnection::setAbortOnMisuse(true); });
    FtpTestServer server;
    writeFile(server.root() + QStringLiteral("/big.bin"), binaryContent(4 * 1024 * 1024));
    QTemporaryDir local;
    auto connection = server.connect();
    connection->setName(QStringLiteral("Mainform Connection 1"));
    QStringList reported;
    std::mutex reportedMutex;
    connection->setMisuseReport([&](const QString &line) {
        // The report is called from the downloading thread and from this one, so the list needs a
        // lock.
        const std::lock_guard lock(reportedMutex);
        reported << line;
    });

    std::mutex mutex;
    std::condition_variable changed;
    // The two flags make the threads take turns: downloading lets the main thread try its request,
    // secondTried lets the download go on.
    bool downloading = false, secondTried = false;
    QString reentered;
    connection->setObserver({{},
        [&](qint64 now, qint64) {
            // Waits for the first real bytes and then acts once; a non-empty reentered marks it as
            // done.
            if (now == 0 || !reentered.isEmpty())
                return;
            try {
                // This call comes from within get on the same thread, so the refusal has to be
                // immediate; waiting for the running request would never end.
                connection->size(QStringLiteral("big.bin"));
                reentered = QStringLiteral("not refused");
            } catch (const support::Error &error) {
                reentered = error.text();
            }
            std::unique_lock lock(mutex);
            downloading = true;
            changed.notify_all();
            // Holds the transfer open inside the callback until the other thread has been refused;
            // wait gives up the mutex meanwhile, which lets that thread in.
            changed.wait(lock, [&] { return secondTried; });
        },
        {}, {}});
    QThread *downloader = QThread::create([&] {
        connection->get(QStringLiteral("big.bin"), local.filePath(QStringLiteral("big.bin")), net::Download::file(-1));
    });
    downloader->setObjectName(QStringLiteral("downloader"));
    downloader->start();
    {
        std::unique_lock lock(mutex);
        // The predicate covers a notification sent before this wait began.
        changed.wait(lock, [&] { return downloading; });
    }
    QString second;
    // The download is parked in its callback at this point, so the overlap is certain and not a
    // matter of timing.
    EXPECT_TRUE(failsWith([&] { connection->list(); }, QStringLiteral("Programming error"), &second));
    {
        const std::lock_guard lock(mutex);
        secondTried = true;
        changed.notify_all();
    }
    // The thread uses locals of this test by reference and must have ended before they go away or
    // it is deleted.
    ASSERT_TRUE(downloader->wait(30000));
    delete downloader;

    EXPECT_EQ(second,
        QStringLiteral("Programming error: Mainform Connection 1 was used by the UI thread while its request from "
                       "thread downloader was still running"));
    EXPECT_EQ(reentered,
        QStringLiteral("Programming error: Mainform Connection 1 was used by thread downloader while its request from "
                       "thread downloader was still running (re-entered from a nested event loop)"));
    // The order is fixed: the re-entered request is refused before downloading is set, and the
    // main thread tries only after that.
    EXPECT_EQ(reported, QStringList({"ERROR: " + reentered, "ERROR: " + second}));
    EXPECT_EQ(QFileInfo(local.filePath(QStringLiteral("big.bin"))).size(), 4 * 1024 * 1024);
    EXPECT_EQ(connection->size(QStringLiteral("big.bin")), 4 * 1024 * 1024); // free again
}

TEST(FtpConnectionTest, MissingRemoteFileFailsTheDownloadCleanly)
{
    FtpTestServer server;
    QTemporaryDir local;
    auto connection = server.connect();
    const QString target = local.filePath(QStringLiteral("absent.zip"));
    EXPECT_TRUE(failsWith([&] { connection->get(QStringLiteral("absent.zip"), target, net::Download::file(-1)); },
        QStringLiteral("550")));
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(connection->isConnected());
}

TEST(FtpConnectionTest, AbortFromTheObserverFailsTheTransfer)
{
    FtpTestServer server;
    writeFile(server.root() + QStringLiteral("/big.bin"), binaryContent(8 * 1024 * 1024));
    QTemporaryDir local;
    auto connection = server.connect();
    connection->setObserver({{},
        [&](qint64 now, qint64) {
            // At 0 bytes nothing has been received yet; aborting later tests a transfer that is
            // under way.
            if (now > 0)
                connection->abortTransfer();
        },
        {}});

    const QString target = local.filePath(QStringLiteral("big.bin"));
    EXPECT_TRUE(failsWith([&] { connection->get(QStringLiteral("big.bin"), target, net::Download::file(-1)); },
        QStringLiteral("Transfer aborted")));
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The next transfer is not aborted by the old request.
    connection->setObserver({});
    connection->get(QStringLiteral("big.bin"), target, net::Download::file(-1));
    EXPECT_EQ(QFileInfo(target).size(), 8 * 1024 * 1024);
}

TEST(FtpConnectionTest, UploadAppendRenameRemoveAndMakeDirectory)
{
    FtpTestServer server;
    QTemporaryDir local;
    const QString part = local.filePath(QStringLiteral("part.bin"));
    writeFile(part, binaryContent(70000));
    auto connection = server.connect();

    QList<qint64> uploaded;
    // The same observer serves uploads; the middle function gets the bytes sent so far.
    connection->setObserver({{}, [&](qint64 now, qint64) { uploaded << now; }, {}});
    connection->makeDirectory(QStringLiteral("Uploads"));
    connection->changeDirectory(QStringLiteral("Uploads"));
    connection->put(part, QStringLiteral("log file.bin"));
    EXPECT_EQ(readFile(server.root() + QStringLiteral("/Uploads/log file.bin")), binaryContent(70000));
    ASSERT_FALSE(uploaded.isEmpty());
    EXPECT_EQ(uploaded.last(), 70000);

    // 70000 + 70000 = 140000, and the content check after it shows that the second copy follows
    // the first.
    connection->append(part, QStringLiteral("log file.bin"));
    EXPECT_EQ(connection->size(QStringLiteral("log file.bin")), 140000);
    EXPECT_EQ(
        readFile(server.root() + QStringLiteral("/Uploads/log file.bin")), binaryContent(70000) + binaryContent(70000));

    // put replaces
    writeFile(part, "short");
    connection->put(part, QStringLiteral("log file.bin"));
    EXPECT_EQ(connection->size(QStringLiteral("log file.bin")), 5);

    // From a relative name in Uploads to an absolute one in the root, so a rename can also move a
    // file.
    connection->rename(QStringLiteral("log file.bin"), QStringLiteral("/renamed.bin"));
    EXPECT_EQ(connection->size(QStringLiteral("log file.bin")), -1);
    EXPECT_EQ(readFile(server.root() + QStringLiteral("/renamed.bin")), QByteArray("short"));

    connection->remove(QStringLiteral("/renamed.bin"));
    EXPECT_FALSE(QFile::exists(server.root() + QStringLiteral("/renamed.bin")));
    EXPECT_TRUE(failsWith([&] { connection->remove(QStringLiteral("/renamed.bin")); }, QStringLiteral("550")));
    EXPECT_TRUE(failsWith([&] { connection->makeDirectory(QStringLiteral("/Uploads")); }, QStringLiteral("550")));
    EXPECT_TRUE(failsWith([&] { connection->put(local.filePath(QStringLiteral("no such file")), QStringLiteral("x")); },
        QStringLiteral("Cannot read")));
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(connection->size(QStringLiteral("/Uploads")), -1); // a folder is no file
    // Refused commands did not cost the control connection.
    EXPECT_EQ(server.log().count(QStringLiteral("logged in")), 1);
}

// The parameter is noMlsd: false lists with MLSD, true makes the connection fall back to LIST.
class FtpConnectionListTest : public testing::TestWithParam<bool>
{
};

TEST_P(FtpConnectionListTest, ListsNamesSizesAndFolders)
{
    FtpTestServer::Options options;
    options.noMlsd = GetParam();
    FtpTestServer server(catalogueServer(options));
    auto connection = server.connect();

    connection->changeDirectory(QStringLiteral("/Brelan4"));
    const std::vector<Listed> expected = {
        {QStringLiteral("a file with spaces.txt"), 5, false},
        {QStringLiteral("empty.dat"), 0, false},
        {QStringLiteral("mods.txt"), 10, false},
        {QStringLiteral("sub dir"), 0, true},
    };
    EXPECT_EQ(sortedFiles(connection->list(QStringLiteral("Varnok"))), expected);
    const std::vector<Listed> inner = {{QStringLiteral("inner.bin"), 3000, false}};
    EXPECT_EQ(sortedFiles(connection->list(QStringLiteral("/Brelan4/Varnok/sub dir"))), inner);
    const std::vector<Listed> current = {{QStringLiteral("Varnok"), 0, true}};
    EXPECT_EQ(sortedFiles(connection->list()), current);
    EXPECT_TRUE(failsWith([&] { connection->list(QStringLiteral("/Missing")); }, QStringLiteral("No such")));

    const QString log = server.log();
    // Four listings ran, one of them failing, so a connection that asked again for each would show
    // four MLSD commands.
    if (GetParam()) // asked once, then LIST for the rest of the session
        EXPECT_EQ(log.count(QStringLiteral("<- MLSD")), 1) << log.toStdString();
    else
        EXPECT_EQ(log.count(QStringLiteral("<- LIST")), 0) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MlsdAndListFallback, FtpConnectionListTest, testing::Values(false, true),
    [](const auto &info) { return info.param ? "WithoutMlsd" : "WithMlsd"; });

struct TransferVariant
{
    const char *name;
    void (*configure)(FtpTestServer::Options &);
    const char *expectedCommand; // proves the variant was really used
};

class FtpTransferVariantTest : public testing::TestWithParam<TransferVariant>
{
};

// Round trip under server conditions the program meets in the field.
TEST_P(FtpTransferVariantTest, RoundTrips)
{
    FtpTestServer::Options options;
    GetParam().configure(options);
    FtpTestServer server(options);
    QTemporaryDir local;
    const QByteArray content = binaryContent(200000);
    writeFile(local.filePath(QStringLiteral("up.bin")), content);

    auto connection = server.connect();
    connection->makeDirectory(QStringLiteral("Mods"));
    connection->put(local.filePath(QStringLiteral("up.bin")), QStringLiteral("/Mods/file.bin"));
    EXPECT_EQ(connection->size(QStringLiteral("/Mods/file.bin")), content.size());
    connection->get(
        QStringLiteral("/Mods/file.bin"), local.filePath(QStringLiteral("down.bin")), net::Download::file(-1));
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("down.bin"))), content);
    const std::vector<Listed> listed = {{QStringLiteral("file.bin"), content.size(), false}};
    EXPECT_EQ(sortedFiles(connection->list(QStringLiteral("/Mods"))), listed);
    EXPECT_TRUE(server.log().contains(QString::fromUtf8(GetParam().expectedCommand)));
}

// NoEpsv expects PASV because the client falls back when EPSV is not available; PROT P in the TLS
// case shows that the data connections are to be encrypted as well as the login.
INSTANTIATE_TEST_SUITE_P(Servers, FtpTransferVariantTest,
    testing::Values(TransferVariant {"Plain", [](FtpTestServer::Options &) {}, "<- EPSV"},
        TransferVariant {"NoEpsv", [](FtpTestServer::Options &o) { o.noEpsv = true; }, "<- PASV"},
        TransferVariant {"SlowReplies", [](FtpTestServer::Options &o) { o.delayMs = 150; }, "<- RETR"},
        TransferVariant {"ExplicitTls", [](FtpTestServer::Options &o) { o.tls = true; }, "<- PROT P"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FtpConnectionTest, TlsServerRefusesPlainClientsAndSelfSignedCertificateIsCheckedByDefault)
{
    FtpTestServer::Options options;
    options.tls = true;
    FtpTestServer server(options);

    net::FtpSettings plain = server.settings();
    plain.tls = net::TlsMode::None;
    FtpConnection plainConnection(plain);
    EXPECT_TRUE(failsWith([&] { plainConnection.connect(); }, QStringLiteral("SSL/TLS required")));

    net::FtpSettings verifying = server.settings();
    // Without the server's certificate as a trusted one, verification has to fail; the error must
    // mention the caFile= setting.
    verifying.caFile.clear();
    FtpConnection verifyingConnection(verifying);
    EXPECT_TRUE(failsWith([&] { verifyingConnection.connect(); }, QStringLiteral("caFile=")));
    EXPECT_FALSE(verifyingConnection.isConnected());
}

// A name from the server or a file must not smuggle a second command onto
// the control connection.
TEST(FtpConnectionTest, NamesWithLineBreaksAreRefusedBeforeAnythingIsSent)
{
    FtpTestServer server(catalogueServer());
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("x")), "x");
    auto connection = server.connect();
    // The login has already put commands in the log, so later checks look from this point on.
    const qsizetype logBefore = server.log().size();

    const QString evil = QStringLiteral("x\r\nDELE /keep.txt");
    // The names use CR LF, a lone LF and a lone CR, so a check for one form alone would not pass.
    // The rename case has an ordinary source and a bad target, which shows that the second name is
    // checked too.
    const std::function<void()> operations[] = {
        [&] { connection->remove(evil); },
        [&] { connection->makeDirectory(QStringLiteral("a\r\nMKD /injected")); },
        [&] { connection->rename(QStringLiteral("/keep.txt"), QStringLiteral("b\nDELE /keep.txt")); },
        [&] { connection->changeDirectory(evil); },
        [&] { connection->size(evil); },
        [&] { connection->get(evil, local.filePath(QStringLiteral("y")), net::Download::file(-1)); },
        [&] { connection->put(local.filePath(QStringLiteral("x")), evil); },
        [&] { connection->list(QStringLiteral("/\rDELE /keep.txt")); },
    };
    for (const auto &operation : operations)
        EXPECT_TRUE(failsWith(operation, QStringLiteral("line break")));

    // The arrow marks a command received by the server; none may appear, not even a harmless one
    // sent ahead of the refused name.
    EXPECT_FALSE(server.log().mid(logBefore).contains(QStringLiteral("<- ")));
    EXPECT_TRUE(QFile::exists(server.root() + QStringLiteral("/keep.txt")));
    EXPECT_FALSE(QFile::exists(server.root() + QStringLiteral("/injected")));
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("y"))));
    EXPECT_TRUE(connection->isConnected());
}

TEST(FtpConnectionTest, DroppedControlConnectionEndsTheSessionUntilReconnected)
{
    FtpTestServer::Options options;
    options.dropOn = QStringLiteral("poison.zip");
    // The server closes the control connection when that name turns up; the catalogue supplies
    // keep.txt for the check after reconnecting.
    FtpTestServer server(catalogueServer(options));
    QTemporaryDir local;
    auto connection = server.connect();

    const QString target = local.filePath(QStringLiteral("poison.zip"));
    EXPECT_TRUE(failsWith([&] { connection->get(QStringLiteral("poison.zip"), target, net::Download::file(-1)); },
        QStringLiteral("receiving data")));
    // Unlike a refused command, a lost control connection must turn isConnected to false without a
    // disconnect call.
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    connection->connect();
    EXPECT_EQ(connection->size(QStringLiteral("keep.txt")), 7);
}

TEST(FtpConnectionTest, PerAddressConnectionLimitIsReportedAs421)
{
    FtpTestServer::Options options;
    options.maxConsPerIp = 1;
    FtpTestServer server(options);
    auto first = server.connect();

    FtpConnection second(server.settings());
    EXPECT_TRUE(failsWith([&] { second.connect(); }, QStringLiteral("421 Too many connections")));
    EXPECT_EQ(second.lastResponseCode(), 421);
    // The first session is unharmed; the listing is empty because nothing was put into this
    // server's root.
    EXPECT_TRUE(first->list().isEmpty());
}

TEST(FtpConnectionTest, SettingsApplyAtTheNextConnect)
{
    FtpTestServer primary(catalogueServer());
    FtpTestServer backup;
    // A file that exists on one server alone tells the two apart after the port change.
    writeFile(backup.root() + QStringLiteral("/only-on-backup.txt"), "b");

    FtpConnection connection(primary.settings());
    connection.connect();
    connection.setPort(backup.port());
    // Still the session it was connected with.
    EXPECT_EQ(connection.size(QStringLiteral("keep.txt")), 7);

    connection.disconnect();
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(failsWith([&] { connection.size(QStringLiteral("keep.txt")); }, QStringLiteral("Not connected")));
    connection.connect();
    EXPECT_EQ(connection.size(QStringLiteral("only-on-backup.txt")), 1);
    EXPECT_EQ(connection.size(QStringLiteral("keep.txt")), -1);
    EXPECT_TRUE(primary.log().contains(QStringLiteral("<- QUIT")));
}

TEST(FtpConnectionTest, AnUploadTheServerStoredShortIsSentAgainAndTheServerLogsBothTries)
{
    FtpTestServer::Options options;
    // The server stores 49000 of the 50000 bytes at the first try. put must notice this, send the
    // file again and return as usual, so the caller sees a single successful upload.
    options.loseUploadTail = 1000;
    FtpTestServer server(options);
    QTemporaryDir local;
    const QByteArray content = binaryContent(50000);
    writeFile(local.filePath(QStringLiteral("up.bin")), content);
    auto connection = server.connect();
    connection->put(local.filePath(QStringLiteral("up.bin")), QStringLiteral("/file.bin"));
    EXPECT_EQ(readFile(server.root() + QStringLiteral("/file.bin")), content);
    EXPECT_EQ(server.log().count(QStringLiteral("<- STOR")), 2);
}
