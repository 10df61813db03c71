#include "core/builtin_settings.h"
#include "support/test_world.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BuiltinSettings, IniOverridesOnlyTheKeysItHolds)
{
    QTemporaryDir dir;
    const core::BuiltinSettings defaults;
    EXPECT_EQ(core::BuiltinSettings::load(dir.path()).host, defaults.host); // no file

    writeBytes(dir.filePath("varnok.ini"),
        "[server]\nhost=ftp.example.org\nport=2121\nbackupPort=abc\n"
        "[secrets]\ntesterPassword=t0p\nadminPasswordPlaceholder=Type yours\n[platform]\nrunner=umu-run --x\n");
    const core::BuiltinSettings s = core::BuiltinSettings::load(dir.path());
    EXPECT_EQ(s.host, "ftp.example.org");
    EXPECT_EQ(s.port, 2121);
    EXPECT_EQ(s.backupPort, defaults.backupPort); // not a number: the default stays
    EXPECT_EQ(s.testerPassword, "t0p");
    EXPECT_EQ(s.adminPassword, defaults.adminPassword);
    EXPECT_EQ(s.adminPasswordPlaceholder, "Type yours");
    EXPECT_EQ(s.runner, "umu-run --x");
    EXPECT_EQ(s.effectivePingHost(), "ftp.example.org");
}

// Transport security: a choice that is not understood never falls back to the clear; a CA file
// is found beside varnok.ini; a pin must be libcurl's sha256// form. Problems go to the log.
TEST(BuiltinSettings, TransportSecurityKeys)
{
    const QString pin = "sha256//" + QByteArray(32, 'p').toBase64();
    const struct
    {
        QByteArray ini;
        net::TlsMode tls;
        const char *caFile; // relative to the folder; "" for none
        QString pinnedKey;
        int problems;
    } cases[] = {
        {"", net::TlsMode::None, "", "", 0},
        {"tls=Explicit\ncaFile=operator.pem\n", net::TlsMode::Explicit, "operator.pem", "", 0},
        {"tls=implicit\npinnedPublicKey=" + pin.toLatin1() + "\n", net::TlsMode::Implicit, "", pin, 0},
        {"tls=explict\n", net::TlsMode::Explicit, "", "", 1},
        {"caFile=missing.pem\npinnedPublicKey=sha256//short=\n", net::TlsMode::None, "missing.pem",
            "sha256//short=", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini.constData());
        QTemporaryDir dir;
        writeBytes(dir.filePath("operator.pem"), "-----BEGIN CERTIFICATE-----\n");
        writeBytes(dir.filePath("varnok.ini"), QByteArray("[server]\n") + c.ini);
        const core::BuiltinSettings s = core::BuiltinSettings::load(dir.path());
        EXPECT_EQ(s.tls, c.tls);
        EXPECT_EQ(s.caFile, *c.caFile ? dir.filePath(c.caFile) : QString());
        EXPECT_EQ(s.pinnedPublicKey, c.pinnedKey);
        EXPECT_EQ(s.problems.size(), c.problems) << s.problems.join('\n').toStdString();
    }
}

// The modpacks' XVM sets are folder names below res_mods/configs/xvm; anything else keeps the
// default and is reported.
TEST(BuiltinSettings, XvmModpackSetsAreFolderNames)
{
    QTemporaryDir dir;
    const core::BuiltinSettings defaults;
    writeBytes(dir.filePath("varnok.ini"), "[xvm]\nmodpackSet1=Team Pack\nmodpackSet2=../../outside\n");
    const core::BuiltinSettings s = core::BuiltinSettings::load(dir.path());
    EXPECT_EQ(s.xvmModpackSets, QStringList({"Team Pack", defaults.xvmModpackSets.at(1)}));
    EXPECT_EQ(s.problems.size(), 1);
}

TEST(BuiltinSettings, UpdateKeysKeepTheirCommas)
{
    QTemporaryDir dir;
    EXPECT_TRUE(core::BuiltinSettings::load(dir.path()).updatePublicKeys.isEmpty());
    const QByteArray a = QByteArray(32, 'a').toBase64(), b = QByteArray(32, 'b').toBase64();
    // QSettings reads a value with commas as a list; the keys must come back as written.
    writeBytes(dir.filePath("varnok.ini"), "[update]\npublicKeys=" + a + "," + b + "\n");
    EXPECT_EQ(core::BuiltinSettings::load(dir.path()).updatePublicKeys, a + "," + b);
    writeBytes(dir.filePath("varnok.ini"), "[update]\npublicKeys=" + a + "\n");
    EXPECT_EQ(core::BuiltinSettings::load(dir.path()).updatePublicKeys, a);
}
