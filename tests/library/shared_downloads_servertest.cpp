// Downloads shared among connections while a mirror (nginx) serves the files.
#include "library/shared_downloads.h"
#include "net/ftp_connection.h"
#include "net/mirror_set.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/nginx_test_server.h"
#include "support/test_world.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

using support::FtpTestServer;
using support::NginxTestServer;

// The helper connections log in only once no mirror is left: while one serves, the first
// connection's session is the only one on the server.
TEST(SharedDownloads, HelpersLogInOnlyWhenNoMirrorServes)
{
    if (const QString reason = NginxTestServer::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const QString root = "/Brelan4/Varnok";
    const int count = 100;
    FtpTestServer server;
    // File i holds 100 + i bytes of one letter, so files 0 and 26 are both all 'a' but differ in
    // length (100 and 126), and a mix-up of files shows in the comparison.
    for (int i = 0; i < count; ++i)
        writeBytes(server.root() + root + QString("/%1.zip").arg(i), QByteArray(100 + i, char('a' + i % 26)));
    NginxTestServer mirror({server.root() + root, false});
    auto mirrors = std::make_shared<net::MirrorSet>();
    mirrors->configure({mirror.httpsUrl()}, mirror.certificateFile(), {}, {});
    mirrors->setRoot(root);
    net::FtpSettings settings = server.settings();
    settings.mirrors = mirrors;
    net::FtpConnection first(settings);
    first.connect();
    first.changeDirectory(root);
    const std::atomic_bool ending {false};

    // Each pass gets its own folder, so files left by the mirror pass cannot satisfy the checks of
    // the server pass.
    const auto fetchAll = [&](const QString &into) {
        QDir().mkpath(into);
        std::mutex mutex;
        QStringList errors;
        library::shareAmongConnections(first, root, count, ending, [&](net::FtpConnection &ftp, qsizetype i) {
            // A failed item is only recorded and the sharing goes on, so one run reports every
            // failure; the lock guards the list against callbacks on other threads.
            try {
                ftp.get(QString("%1.zip").arg(i), into + QString("/%1.zip").arg(i), net::Download::file(100 + i));
            } catch (const support::Error &e) {
                const std::lock_guard lock(mutex);
                errors << e.text();
            }
            return library::AfterItem::Next;
        });
        EXPECT_EQ(errors, QStringList {});
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(readBytes(into + QString("/%1.zip").arg(i)), QByteArray(100 + i, char('a' + i % 26)));
    };
    QTemporaryDir local;
    // Taken after the first connection has logged in, so only later logins raise the count.
    const qsizetype logins = server.log().count("<- USER");
    fetchAll(local.filePath("from-mirror"));
    EXPECT_EQ(server.log().count("<- USER"), logins) << server.log().toStdString();
    EXPECT_EQ(server.log().count("<- RETR"), 0);
    EXPECT_EQ(mirror.accessLog().count("200 GET /"), count);

    // Index 0 is the only mirror configured, so none is left for the second pass.
    mirrors->refuse(0, "gone");
    fetchAll(local.filePath("from-server"));
    // At least two further logins are required: from a baseline of 1, the count must reach 3.
    EXPECT_GT(server.log().count("<- USER"), logins + 1) << "the helpers logged in";
    // The log covers both passes; the first added no RETR, so this means one per file.
    EXPECT_EQ(server.log().count("<- RETR"), count);
}
