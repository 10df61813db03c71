/*
 * Checks how the server configuration is scrambled, written to default.gcf and read back, and how
 * Setting_Server.txt is read by line number. The fields travel as text joined by line breaks,
 * scrambled to hex and stored at line index 11 among filler lines, with the display name scrambled
 * separately at index 17. Tests either send a whole configuration through writer and reader or
 * hand the reader a block built by gcfWithBlock, which can hold what the writer would refuse.
 * Faults in the block surface as support::Error, whereas a bad display name is just logged and
 * replaced.
 */
#include "core/runtime_log.h"
#include "core/server_config.h"
#include "core/server_settings.h"
#include "support/error.h"
#include "support/gtest_qt.h"
#include "support/text_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::ServerConfig;
using core::TransportSecurity;

namespace {

// The exact line the parser logs when the display name cannot be read; the tests compare it whole,
// so a change of wording there has to be made here too.
const QString NickNameError = "Fehler beim entschlüsseln des ServerNickName...wird ignoriert";

struct LogFixture
{
    // Declared before log because members are initialised in this order and log is built on this
    // flag.
    std::atomic_bool admin {false};
    core::RuntimeLog log {admin};
};

ServerConfig sampleConfig()
{
    // The values are picked to strain the round trip: a colon, a space and an umlaut in the
    // password, Cyrillic in the name, and spaces inside other fields.
    ServerConfig config;
    config.host = "ftp.example.org";
    config.port = 2121;
    config.user = "operator";
    config.password = "s3cr:t Päss";
    config.serverRoot = "/Brelan4/Other";
    config.protection = "Let me in";
    config.adminPassword = "AdminPW";
    config.transportSecurity = TransportSecurity::Explicit;
    config.installFolderName = "Varnok Clan";
    config.nickName = "Клан Сервер";
    return config;
}

// A default.gcf whose hidden block holds the given field text verbatim.
QStringList gcfWithBlock(const QString &block, const QString &nickLine = core::ServerFieldScramble("Nick"))
{
    QStringList lines;
    // The filler text holds a G, which is no hex digit, so a reader that took the wrong line could
    // not unscramble it.
    for (int i = 0; i < 18; ++i)
        lines.append("0123456789ABCDEFG");
    // The block goes in as given, without the writer's checks, so tests can pass missing fields,
    // bare LF or a bad port.
    lines[11] = core::ServerFieldScramble(block);
    lines[17] = nickLine;
    return lines;
}

} // namespace

// ---- scrambler ----------------------------------------------------------------------------

class ScrambleRoundTrip : public testing::TestWithParam<const char *>
{
};

TEST_P(ScrambleRoundTrip, UnscrambleReturnsTheTextAndTheFirstByteIsStoredUnchanged)
{
    // The parameters are UTF-8 literals, and sizes are compared in bytes, not characters: "x"
    // gives 2 hex digits, while a Cyrillic letter takes two bytes and gives 4.
    const QString text = QString::fromUtf8(GetParam());
    const QByteArray utf8 = text.toUtf8();
    const QString hex = core::ServerFieldScramble(text);

    EXPECT_EQ(core::ServerFieldUnscramble(hex), text);
    EXPECT_EQ(hex.size(), utf8.size() * 2);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(hex).hasMatch()) << hex.toStdString();
    // An empty text has no first byte to compare.
    if (!utf8.isEmpty()) {
        EXPECT_EQ(hex.left(2), QString::fromLatin1(utf8.left(1).toHex().toUpper()));
    }
    // Upper or lower case makes no difference to the reader.
    EXPECT_EQ(core::ServerFieldUnscramble(hex.toLower()), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScrambleRoundTrip,
    testing::Values("ftp.example.org", "Größe: äöüß ÄÖÜ", "Привет, сервер", "host\r\n2121\r\nuser\r\n", "", "x"));

TEST(Scrambler, LeadingZeroWidthNoBreakSpaceIsPartOfTheText)
{
    // U+FEFF opening a field is content, not a byte-order mark to drop.
    const QString text = QChar(0xFEFF) + QStringLiteral("ftp.example.org");
    EXPECT_EQ(core::ServerFieldUnscramble(core::ServerFieldScramble(text)), text);
}

TEST(Scrambler, HidesTheTextBehindTheKey)
{
    const QString text = "AAAAAAAA";
    const QString hex = core::ServerFieldScramble(text);
    // Each byte after the first depends on the ones before it, so repeats do not show.
    EXPECT_NE(hex, "4141414141414141");
    EXPECT_EQ(hex.left(2), "41");
    // Compares the second byte with the third: equal input bytes still come out different from
    // each other.
    EXPECT_NE(hex.mid(2, 2), hex.mid(4, 2));

    // XOR with a nonzero value yields a key different from the default one, whatever that default
    // is.
    const QString otherKey = core::ServerFieldScramble(text, core::ScrambleKeyByte ^ 0x5A);
    EXPECT_NE(otherKey, hex);
    EXPECT_NE(core::ServerFieldUnscramble(hex, core::ScrambleKeyByte ^ 0x5A), text);
}

TEST(Scrambler, UnreadableInput)
{
    const QString hex = core::ServerFieldScramble("Varnok");
    EXPECT_EQ(core::ServerFieldUnscramble("ZZ"), "");
    // Replaces the third of six byte pairs with "G0". One bad pair discards the whole text,
    // including the readable bytes before it.
    EXPECT_EQ(core::ServerFieldUnscramble(hex.left(4) + "G0" + hex.mid(6)), "");
    EXPECT_EQ(core::ServerFieldUnscramble(hex + " "), "Varnok"); // a lone last character
    EXPECT_EQ(core::ServerFieldUnscramble(hex + "Z"), "Varnok");
    // Two extra characters form a full pair, and an invalid one, so the result is empty, unlike
    // the single stray character above, which is ignored.
    EXPECT_EQ(core::ServerFieldUnscramble(hex + " 0"), "");
    // A single digit is half a byte, which leaves nothing to decode.
    EXPECT_EQ(core::ServerFieldUnscramble("F"), "");
}

// ---- default.gcf ---------------------------------------------------------------------------

TEST(ServerConfig, WrittenLinesReadBackToTheSameConfiguration)
{
    LogFixture f;
    const ServerConfig config = sampleConfig();
    const QStringList lines = core::buildServerConfigLines(config);
    ASSERT_EQ(lines.size(), 18);

    const ServerConfig read = core::parseServerConfig(lines, f.log);
    EXPECT_EQ(read.host, config.host);
    EXPECT_EQ(read.port, 2121);
    EXPECT_EQ(read.user, config.user);
    EXPECT_EQ(read.password, config.password);
    EXPECT_EQ(read.serverRoot, config.serverRoot);
    EXPECT_EQ(read.protection, config.protection);
    EXPECT_TRUE(read.isProtected());
    EXPECT_EQ(read.adminPassword, config.adminPassword);
    EXPECT_EQ(read.transportSecurity, TransportSecurity::Explicit);
    EXPECT_EQ(read.installFolderName, config.installFolderName);
    EXPECT_EQ(read.nickName, config.nickName);
    // The display name was readable, so the parser had no reason to log its error.
    EXPECT_TRUE(f.log.lines().isEmpty());

    // The hidden block is the nine fields, each ended by CR LF.
    EXPECT_EQ(core::ServerFieldUnscramble(lines[11]),
        "ftp.example.org\r\n2121\r\noperator\r\ns3cr:t Päss\r\n/Brelan4/Other\r\nLet me in\r\n"
        "AdminPW\r\nExpSSL\r\nVarnok Clan\r\n");
}

TEST(ServerConfig, FillerLinesMatchTheHiddenBlockAndDifferFromEachOther)
{
    const QStringList lines = core::buildServerConfigLines(sampleConfig());
    const QRegularExpression alphabet("^[0-9A-G]+$");
    QSet<QString> fillers;
    // Index 17 is left out because it holds the display name, whose length follows the name and
    // not the block.
    for (int i = 0; i < 17; ++i) {
        if (i == 11)
            continue;
        EXPECT_EQ(lines[i].size(), lines[11].size()) << i;
        EXPECT_TRUE(alphabet.match(lines[i]).hasMatch()) << lines[i].toStdString();
        fillers.insert(lines[i]);
    }
    // The set merges duplicates, so 17 lines less the hidden one must leave 16 distinct entries.
    EXPECT_EQ(fillers.size(), 16);
    EXPECT_EQ(core::fillerLine(0), "");
    EXPECT_EQ(core::fillerLine(37).size(), 37);
}

class TransportChoice : public testing::TestWithParam<std::pair<const char *, TransportSecurity>>
{
};

TEST_P(TransportChoice, SurvivesWritingAndUnknownTextsMeanNone)
{
    LogFixture f;
    const auto [name, security] = GetParam();
    // The transport name is the eighth field. It is matched with regard to case, so "impssl" falls
    // back to None just as the unknown "TLS" does. "FREE" in the sixth field stands for no
    // protection.
    const ServerConfig read = core::parseServerConfig(
        gcfWithBlock(QString("h\r\n21\r\nu\r\np\r\n/r\r\nFREE\r\na\r\n%1\r\nfolder\r\n").arg(name)), f.log);
    EXPECT_EQ(read.transportSecurity, security);
    EXPECT_FALSE(read.isProtected());

    ServerConfig written = sampleConfig();
    written.transportSecurity = security;
    EXPECT_EQ(core::parseServerConfig(core::buildServerConfigLines(written), f.log).transportSecurity, security);
}

INSTANTIATE_TEST_SUITE_P(Choices, TransportChoice,
    testing::Values(std::pair {"NOSSL", TransportSecurity::None}, std::pair {"ExpSSL", TransportSecurity::Explicit},
        std::pair {"ImpSSL", TransportSecurity::Implicit}, std::pair {"impssl", TransportSecurity::None},
        std::pair {"TLS", TransportSecurity::None}));

TEST(ServerConfig, BlockWithoutFolderNameStillAppliesTheOtherFields)
{
    LogFixture f;
    // The first block stops after the seventh field, the second has an empty ninth, and the third
    // uses bare LF with no break at its end. Each must yield an absent folder name, not an empty
    // one.
    for (const QString &block : {QString("h\r\n21\r\nu\r\np\r\n/r\r\nFREE\r\nadmin\r\n"),
             QString("h\r\n21\r\nu\r\np\r\n/r\r\nFREE\r\nadmin\r\nImpSSL\r\n\r\n"),
             QString("h\n21\nu\np\n/r\nFREE\nadmin")}) {
        const ServerConfig read = core::parseServerConfig(gcfWithBlock(block), f.log);
        EXPECT_FALSE(read.installFolderName.has_value()) << block.toStdString();
        EXPECT_EQ(read.host, "h");
        EXPECT_EQ(read.port, 21);
        EXPECT_EQ(read.serverRoot, "/r");
        EXPECT_EQ(read.adminPassword, "admin");
    }
}

TEST(ServerConfig, UnreadableFileStopsWithAClearError)
{
    LogFixture f;
    // The password is a distinctive word so that the loop below can check that it does not leak
    // into an error text.
    const QString good = "h\r\n21\r\nu\r\nsecretPW\r\n/r\r\nFREE\r\nadmin\r\n";
    QStringList bad = gcfWithBlock(good);
    bad[11] = "ZZ" + bad[11];
    // Eleven lines end at index 10, just short of the block. The other cases are a block that does
    // not decode, one with six fields and so no admin password, and ports that are not a number,
    // above 65535 or empty.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {gcfWithBlock(good).mid(0, 11), "lines"},
        {{}, "lines"},
        {bad, "damaged"},
        {gcfWithBlock("h\r\n21\r\nu\r\nsecretPW\r\n/r\r\nFREE\r\n"), "damaged"},
        {gcfWithBlock("h\r\nftp\r\nu\r\nsecretPW\r\n/r\r\nFREE\r\nadmin\r\n"), "port"},
        {gcfWithBlock("h\r\n70000\r\nu\r\nsecretPW\r\n/r\r\nFREE\r\nadmin\r\n"), "port"},
        {gcfWithBlock("h\r\n\r\nu\r\nsecretPW\r\n/r\r\nFREE\r\nadmin\r\n"), "port"},
    };
    for (const auto &[lines, problem] : cases) {
        try {
            core::parseServerConfig(lines, f.log);
            // Reached when no exception came; without it an accepted bad file would pass
            // unnoticed.
            ADD_FAILURE() << "accepted: " << problem.toStdString();
        } catch (const support::Error &e) {
            EXPECT_TRUE(e.text().startsWith("default.gcf: ")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(problem)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("secretPW"));
        }
    }
    // Twelve lines are the minimum: the block at index 11 is there, and the absent display name
    // does not stop the parser.
    EXPECT_NO_THROW(core::parseServerConfig(gcfWithBlock(good).mid(0, 12), f.log));
}

TEST(ServerConfig, UnreadableDisplayNameBecomesUnknow)
{
    const QString block = "h\r\n21\r\nu\r\np\r\n/r\r\nFREE\r\nadmin\r\n";
    {
        LogFixture f;
        EXPECT_EQ(core::parseServerConfig(gcfWithBlock(block, "ZZ"), f.log).nickName, "Unknow");
        EXPECT_EQ(f.log.lines(), QStringList({NickNameError}));
    }
    {
        LogFixture f; // the file ends before line 17
        // mid(0, 17) keeps indices 0 to 16, so the block is intact and the name line is gone.
        EXPECT_EQ(core::parseServerConfig(gcfWithBlock(block).mid(0, 17), f.log).nickName, "Unknow");
        EXPECT_EQ(f.log.lines(), QStringList({NickNameError}));
    }
    {
        LogFixture f; // an empty line is an empty name, not a fault
        EXPECT_EQ(core::parseServerConfig(gcfWithBlock(block, ""), f.log).nickName, "");
        EXPECT_TRUE(f.log.lines().isEmpty());
    }
}

TEST(ServerConfig, LineBreakInAFieldIsRefusedByTheWriter)
{
    // Fields are separated by line breaks alone, so one inside a value would split it in two on
    // reading and shift every field after it.
    ServerConfig config = sampleConfig();
    config.serverRoot = "/a\r\n/b";
    EXPECT_THROW(core::buildServerConfigLines(config), support::Error);
    config = sampleConfig();
    // A bare LF must be refused as well, since the reader accepts it as the end of a field.
    config.adminPassword = "x\ny";
    EXPECT_THROW(core::scrambleServerFields(config), support::Error);
}

TEST(ServerConfig, FileInTheConfigurationFolder)
{
    LogFixture f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An absent file is a normal state, reported as no value and not as an error.
    EXPECT_FALSE(core::readServerConfigFile(dir.path(), f.log).has_value());

    // Ansi is enough even for the Cyrillic name, because the scrambled lines consist of plain hex
    // digits.
    support::TextFile::write(
        dir.filePath("default.gcf"), core::buildServerConfigLines(sampleConfig()), support::TextEncoding::Ansi);
    const auto read = core::readServerConfigFile(dir.path(), f.log);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->password, "s3cr:t Päss");
    EXPECT_EQ(read->nickName, "Клан Сервер");

    // A folder of the same name exists but cannot be read as a file, which has to throw and not
    // pass for an absent configuration.
    QFile::remove(dir.filePath("default.gcf"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("default.gcf"));
    EXPECT_THROW(core::readServerConfigFile(dir.path(), f.log), support::Error);
}

// ---- Setting_Server.txt ---------------------------------------------------------------------

TEST(ServerSettings, LinesAreReadByNumberAndMissingOnesFail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Setting_Server.txt");
    EXPECT_THROW(core::loadServerSettings(path), support::Error);

    QStringList written;
    // Captions land on even indices and values on odd ones: value i sits at 2 * i + 1, so "value
    // 15" is at index 31, the last of 32 lines.
    for (int i = 0; i < 16; ++i)
        written << QString("caption %1").arg(i) << QString("value %1").arg(i);
    written[core::ProgramVersionLine] = "Varnok v 1.0.2";
    written[core::GameVersionLine] = "0.9.20.0";
    // An empty value is a valid setting; just a line that does not exist is a fault.
    written[core::StatusTextLine] = "";
    support::TextFile::write(path, written, support::TextEncoding::Ansi);

    const QStringList settings = core::loadServerSettings(path);
    EXPECT_EQ(settings, written);
    EXPECT_EQ(core::serverSetting(settings, core::ProgramVersionLine), "Varnok v 1.0.2");
    EXPECT_EQ(core::serverSetting(settings, core::GameVersionLine), "0.9.20.0");
    EXPECT_EQ(core::serverSetting(settings, core::StatusTextLine), "");
    EXPECT_EQ(core::serverSetting(settings, core::RaceModVersionLine), "value 15");

    // Keeps indices 0 to 30, so the requested index 31 is the first one past the end.
    const QStringList shorter = settings.mid(0, core::RaceModVersionLine);
    try {
        core::serverSetting(shorter, core::RaceModVersionLine);
        ADD_FAILURE() << "line 31 of 31 lines";
    } catch (const support::Error &e) {
        EXPECT_TRUE(e.text().contains("Setting_Server.txt")) << e.text().toStdString();
    }
    EXPECT_THROW(core::serverSetting({}, core::ProgramVersionLine), support::Error);
    EXPECT_THROW(core::serverSetting(settings, -1), support::Error);
}
