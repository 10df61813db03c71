/*
 * Generates the demo catalogue in a server tree, signs it, and runs the program as a separate
 * process against it. SetUp() lets prepareTree() alter the tree, signs and verifies the index,
 * then writes a configuration holding the matching public key. Tests call start() for each program
 * run and compare folders() from before and after it with differences(). A test that changes
 * indexed files later has to call sign() again for the index to match them.
 */
#pragma once

// A player who verifies the catalogue, and the demo tree signed with varnok-sign on a test
// server: whole program starts of the real program.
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


// Failure is recorded without stopping the caller, which still gets stdout followed by stderr. A
// tool that can't be started counts as failed too, since waitForFinished() then returns false.
inline QString runSign(const QStringList &arguments)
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
inline QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // The whole relative path is compared, so only a history file directly in the folder is
        // left out; one of the same name in a subfolder is kept. Empty folders leave no trace in
        // the map.
        if (relative != "vnloghistory.log")
            files.insert(relative, readBytes(path));
    }
    return files;
}

// Equal snapshots give an empty vector. For example, {a=1, b=2} against {b=3, c=4} gives "gone:
// a", "changed: b", "new: c".
inline std::vector<std::string> differences(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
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
    // The server that serves the tree; pyftpdlib unless a test says otherwise.
    virtual support::FtpServerKind serverKind() const { return support::FtpServerKind::Pyftpdlib; }
    // Changes the tree as an operator keeps it, before it is signed.
    virtual void prepareTree() { }

    void SetUp() override
    {
        // The skip leaves only this function and server is still null, so a derived SetUp() must
        // check IsSkipped() before it goes on.
        if (const QString reason = FtpTestServer::serverUnavailable(serverKind()); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        FtpTestServer::Options options;
        options.kind = serverKind();
        options.fixtureTree = QStringLiteral(VARNOK_SOURCE_DIR "/demo/server");
        server = std::make_unique<FtpTestServer>(options);
        folder = server->root() + "/Brelan4/Varnok";
        QProcess make;
        make.start(VARNOK_PYTHON, {VARNOK_SOURCE_DIR "/demo/make_catalogue.py", folder});
        ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();
        // Takes the second comma-separated field of the first line with this ending:
        // "x,17,...,Optional=NEIN" gives "17".
        for (const QString &line : support::TextFile::read(folder + "/Modlist_Server.txt").lines) {
            if (line.endsWith("Optional=NEIN")) {
                mod = line.section(',', 1, 1);
                break;
            }
        }
        ASSERT_FALSE(mod.isEmpty());
        // Has to come before sign(), so that the index describes the altered tree.
        prepareTree();

        keyFile = world.root() + "/operator.key";
        const update::KeyPair key = update::generateKeyPair();
        writeBytes(keyFile, key.seed.toBase64() + "\n");
        publicKey = QString::fromLatin1(key.publicKey.toBase64());
        sign();
        // Checks the index against the same key that goes into varnok.ini, so a mismatched pair
        // fails here and not in a later program start.
        const QString checked = runSign({"verify-index", folder, "--public-key", publicKey});
        ASSERT_TRUE(checked.contains("OK: serial")) << checked.toStdString();

        world.setLauncherEntries({{"1", "C:\\Games\\World_of_Tanks"}});
        writeBytes(game + "/WorldOfTanks.exe", "MZ");
        // The last arg() call fills %2 to %4 in one pass, so a percent sign in the user name or
        // password isn't taken for a placeholder.
        writeBytes(world.configFolder() + "/varnok.ini",
            QStringLiteral("[server]\nhost=127.0.0.1\nport=%1\nuser=%2\npassword=%3\nbackupDnsHost=127.0.0.2\n"
                           "backupHost=127.0.0.2\n[catalogue]\npublicKeys=%4\n")
                .arg(server->port())
                .arg(server->user(), server->password(), publicKey)
                .toUtf8());
        server->adoptTree();
    }

    // Without an argument the key is the one the player's configuration lists; another key file
    // gives an index signed by a key the player doesn't know.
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
        // Qt's offscreen platform needs no display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(VARNOK_EXECUTABLE,
            {"--config-dir", world.configFolder(), "--log-stderr", "--screenshot", world.root() + "/window.png"});
        const bool ended = program.waitForFinished(50000);
        const QString log = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(ended && program.exitCode() == 0) << log.toStdString();
        return log;
    }

    // The prefixes keep the two roots apart: a.txt in both becomes data/a.txt and game/a.txt,
    // where a bare name would overwrite the first entry.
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
        // start() also expects exit code 0, so a refusal must still end the program normally.
        const QString log = start();
        EXPECT_TRUE(log.contains(reason)) << log.toStdString();
        EXPECT_EQ(differences(before, folders()), std::vector<std::string> {});
    }

    // Declared before game and library, whose initializers use it; members are initialized in this
    // order.
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString library = world.dataHome() + "/Varnok";
    // Null until SetUp() has passed its skip check.
    std::unique_ptr<FtpTestServer> server;
    QString folder;
    QString mod; // a normal mod's number
    QString keyFile;
    QString publicKey;
};

