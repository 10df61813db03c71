// Whole program starts of a player who verifies the catalogue, against the demo tree signed with
// varnok-sign: every attack leaves the data and game folders as they were and the log says why.
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "trust/catalogue_index.h"
#include "update/signing.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using support::FtpTestServer;

namespace {

QString runSign(const QStringList &arguments)
{
    QProcess tool;
    tool.start(VARNOK_SIGN_EXECUTABLE, arguments);
    const bool ended = tool.waitForFinished(60000);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    EXPECT_TRUE(ended && tool.exitCode() == 0) << output.toStdString();
    return output;
}

// Every file below a folder with its bytes, but the runtime log's history, which every start
// appends to.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative != "vnloghistory.log")
            files.insert(relative, readBytes(path));
    }
    return files;
}

std::vector<std::string> differences(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    std::vector<std::string> changed;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            changed.push_back("gone: " + it.key().toStdString());
        else if (after.value(it.key()) != it.value())
            changed.push_back("changed: " + it.key().toStdString());
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            changed.push_back("new: " + it.key().toStdString());
    }
    return changed;
}

class SignedCatalogue : public testing::Test
{
protected:
    void SetUp() override
    {
        FtpTestServer::Options options;
        options.fixtureTree = QStringLiteral(VARNOK_SOURCE_DIR "/demo/server");
        server = std::make_unique<FtpTestServer>(options);
        folder = server->root() + "/Brelan4/Varnok";
        QProcess make;
        make.start(VARNOK_PYTHON, {VARNOK_SOURCE_DIR "/demo/make_catalogue.py", folder});
        ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();
        for (const QString &line : support::TextFile::read(folder + "/Modlist_Server.txt").lines) {
            if (line.endsWith("Optional=NEIN")) {
                mod = line.section(',', 1, 1);
                break;
            }
        }
        ASSERT_FALSE(mod.isEmpty());

        keyFile = world.root() + "/operator.key";
        const update::KeyPair key = update::generateKeyPair();
        writeBytes(keyFile, key.seed.toBase64() + "\n");
        publicKey = QString::fromLatin1(key.publicKey.toBase64());
        sign();
        const QString checked = runSign({"verify-index", folder, "--public-key", publicKey});
        ASSERT_TRUE(checked.contains("OK: serial")) << checked.toStdString();

        world.setLauncherEntries({{"1", "C:\\Games\\World_of_Tanks"}});
        writeBytes(game + "/WorldOfTanks.exe", "MZ");
        writeBytes(world.configFolder() + "/varnok.ini",
            QStringLiteral("[server]\nhost=127.0.0.1\nport=%1\nuser=%2\npassword=%3\nbackupDnsHost=127.0.0.2\n"
                           "backupHost=127.0.0.2\n[catalogue]\npublicKeys=%4\n")
                .arg(server->port())
                .arg(server->user(), server->password(), publicKey)
                .toUtf8());
    }

    void sign(const QString &withKey = {})
    {
        runSign({"index", folder, "--key", withKey.isEmpty() ? keyFile : withKey});
    }

    // Runs the program until its library is up to date (it takes the picture of its main window
    // then and ends); returns its runtime log.
    QString start()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(VARNOK_EXECUTABLE,
            {"--config-dir", world.configFolder(), "--log-stderr", "--screenshot", world.root() + "/window.png"});
        const bool ended = program.waitForFinished(50000);
        const QString log = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(ended && program.exitCode() == 0) << log.toStdString();
        return log;
    }

    QMap<QString, QByteArray> folders() const
    {
        QMap<QString, QByteArray> files;
        for (const auto &[prefix, root] : {std::pair {QString("data/"), library}, std::pair {QString("game/"), game}}) {
            const QMap<QString, QByteArray> below = snapshot(root);
            for (auto it = below.begin(); it != below.end(); ++it)
                files.insert(prefix + it.key(), it.value());
        }
        return files;
    }

    // A start after an attack: nothing in the player's folders changes, and the log says why.
    void expectRefused(const QString &reason)
    {
        const QMap<QString, QByteArray> before = folders();
        const QString log = start();
        EXPECT_TRUE(log.contains(reason)) << log.toStdString();
        EXPECT_EQ(differences(before, folders()), std::vector<std::string> {});
    }

    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString library = world.dataHome() + "/Varnok";
    std::unique_ptr<FtpTestServer> server;
    QString folder;
    QString mod; // a normal mod's number
    QString keyFile;
    QString publicKey;
};

} // namespace

// With the index accepted, a file that does not match its entry replaces nothing.
TEST_F(SignedCatalogue, ChangedFilesUnderAValidIndexAreRefused)
{
    const QString firstLog = start();
    EXPECT_TRUE(firstLog.contains("INFO: Index.txt accepted")) << firstLog.toStdString();
    EXPECT_FALSE(firstLog.contains("ERROR")) << firstLog.toStdString();
    const QString archive = library + "/ZIP/" + mod + ".zip";
    const QByteArray original = readBytes(folder + "/" + mod + ".zip");
    ASSERT_EQ(readBytes(archive), original);

    // The library misses the archive, the server's was replaced: the same size, other bytes.
    ASSERT_TRUE(QFile::remove(archive));
    QByteArray replaced = original;
    replaced[replaced.size() / 2] = char(replaced[replaced.size() / 2] ^ 0x55);
    writeBytes(folder + "/" + mod + ".zip", replaced);
    expectRefused(mod + ".zip: does not match the signed index");

    // The catalogue gains a mod the operator never signed.
    writeBytes(folder + "/" + mod + ".zip", original);
    const QByteArray catalogue = readBytes(folder + "/Modlist_Server.txt");
    QString added = support::TextFile::read(folder + "/Modlist_Server.txt").lines.first();
    added.replace(QRegularExpression("^([^,]*),([^,]*),"), "\\1,999,");
    writeBytes(folder + "/Modlist_Server.txt", catalogue + added.toUtf8() + "\r\n");
    writeBytes(folder + "/999.zip", original);
    expectRefused("Modlist_Server.txt: does not match the signed index");

    // Put back as signed, the next start mends the library.
    writeBytes(folder + "/Modlist_Server.txt", catalogue);
    const QString mended = start();
    EXPECT_FALSE(mended.contains("ERROR")) << mended.toStdString();
    EXPECT_EQ(readBytes(archive), original);

    // Nothing changed: the index answers for the listings of the server folder.
    const QRegularExpression listing("<- (MLSD|LIST)");
    const qsizetype listingsBefore = server->log().count(listing);
    const QString unchanged = start();
    EXPECT_FALSE(unchanged.contains("ERROR")) << unchanged.toStdString();
    EXPECT_EQ(server->log().count(listing), listingsBefore) << server->log().toStdString();
}

// An index that is not the operator's, or an older one, is refused whole: nothing changes.
TEST_F(SignedCatalogue, AForeignOrOlderIndexChangesNothing)
{
    const QString firstLog = start();
    ASSERT_TRUE(firstLog.contains("INFO: Index.txt accepted")) << firstLog.toStdString();
    const QString archive = library + "/ZIP/" + mod + ".zip";
    const QByteArray original = readBytes(folder + "/" + mod + ".zip");
    QByteArray replaced = original;
    replaced[replaced.size() / 2] = char(replaced[replaced.size() / 2] ^ 0x55);
    ASSERT_TRUE(QFile::remove(archive)); // a start that took anything would bring it

    // Index.txt edited to vouch for a replaced archive, without a new signature.
    const QByteArray index = readBytes(folder + "/Index.txt");
    const QByteArray signature = readBytes(folder + "/Index.txt.sig");
    writeBytes(folder + "/" + mod + ".zip", replaced);
    writeBytes(folder + "/Index.txt",
        QByteArray(index).replace(update::sha256(original).toHex(), update::sha256(replaced).toHex()));
    expectRefused(trust::Refusal::BadSignature);

    // The same, signed by a key the player does not trust.
    const QString otherKey = world.root() + "/other.key";
    writeBytes(otherKey, update::generateKeyPair().seed.toBase64() + "\n");
    sign(otherKey);
    expectRefused(trust::Refusal::BadSignature);

    // No signature at all.
    QFile::remove(folder + "/Index.txt.sig");
    expectRefused(trust::Refusal::Unsigned);

    // The operator signs again; the player takes the newer index and the archive comes back.
    writeBytes(folder + "/" + mod + ".zip", original);
    sign();
    const QString taken = start();
    EXPECT_TRUE(taken.contains("INFO: Index.txt accepted")) << taken.toStdString();
    EXPECT_EQ(readBytes(archive), original);

    // The first index and its valid signature put back: a rollback.
    writeBytes(folder + "/Index.txt", index);
    writeBytes(folder + "/Index.txt.sig", signature);
    ASSERT_TRUE(QFile::remove(archive));
    expectRefused(trust::Refusal::Older);
}
