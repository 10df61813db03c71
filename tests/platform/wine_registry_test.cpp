/*
 * Checks how Wine's registry text files are parsed: user.reg answers for the current user and
 * system.reg for the local machine. The fixture writes both files into a temporary prefix and asks
 * one WineRegistry for value names and strings; the plain tests write their own files to cover
 * foreign headers, broken lines and caching. Absent or unusable data comes back as an empty list
 * or optional. The files may be written after the registry object is constructed, because it reads
 * them at the first question, but not changed after that.
 */
#include "platform/wine_registry.h"

#include "platform_fixture.h"

#include <QTemporaryDir>

using platform::Registry;
using platform::WineRegistry;
using namespace platform_test;

namespace {

const auto User = Registry::Hive::CurrentUser;
const auto Machine = Registry::Hive::LocalMachine;
const QString Launcher = QStringLiteral("Software\\Wargaming.net\\Launcher\\Apps\\wot");

// As Wine writes it: a hex value continued over several lines right before the launcher key.
const QByteArray UserReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\Wine\\Blobs] 1700000000
#time=1da2b3c4d5e6f70
"Binary"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d,1e,1f,\
  20,21
"Expand as hex"=hex(2):43,00,3a,00,5c,00,\
  57,00,6f,00,54,00,00,00

[Software\\Wargaming.net\\Launcher\\Apps\\wot] 1700000001
#time=1da2b3c4d5e6f71
"a1f3"="C:\\Games\\World_of_Tanks_EU"
"0b27"="D:\\Spiele\\World of Tanks"

[Software\\Test] 1700000002
@="default data"
"Escapes"="back\\slash \"quoted\" tab\there\nnew\rret nul\0end \x00e9f \101"
"Expand"=str(2):"%USERPROFILE%\\AppData"
"Flag"=dword:00000001
"Multi"=str(7):"one\0two\0"
"Plain str"=str:"plain"
)";

// This file holds the parent Launcher key, which user.reg lacks, and not the wot key below it, so
// an answer from the wrong hive shows up.
const QByteArray SystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Wargaming.net\\Launcher] 1700000000
"Path"="C:\\ProgramData\\Wargaming.net\\GameCenter"
)";

class WineRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefix.isValid());
        writeFile(m_prefix.filePath("user.reg"), UserReg);
        writeFile(m_prefix.filePath("system.reg"), SystemReg);
    }

    QTemporaryDir m_prefix;
    // Constructed before SetUp writes the files, which works only because nothing is read until
    // the first question.
    WineRegistry m_registry {m_prefix.path()};
};

TEST_F(WineRegistryTest, ReadsTheLauncherKeyAfterAContinuedHexValue)
{
    // Names come in file order: "a1f3" stands before "0b27", which sorting would reverse. Finding
    // them at all shows that the continued hex lines above the key were consumed as one value.
    EXPECT_EQ(m_registry.valueNames(User, Launcher), QStringList({"a1f3", "0b27"}));
    EXPECT_EQ(m_registry.stringValue(User, Launcher, "a1f3"), "C:\\Games\\World_of_Tanks_EU");
    EXPECT_EQ(m_registry.stringValue(User, Launcher, "0b27"), "D:\\Spiele\\World of Tanks");
    EXPECT_EQ(m_registry.valueNames(User, "Software\\Wine\\Blobs"), QStringList({"Binary", "Expand as hex"}));
}

TEST_F(WineRegistryTest, KeysAndValueNamesIgnoreCase)
{
    EXPECT_EQ(m_registry.stringValue(User, "SOFTWARE\\wargaming.NET\\launcher\\APPS\\Wot", "A1F3"),
        "C:\\Games\\World_of_Tanks_EU");
    EXPECT_EQ(m_registry.valueNames(User, Launcher.toUpper()).size(), 2);
}

TEST_F(WineRegistryTest, DecodesStringKindsAndEscapes)
{
    const QString key = QStringLiteral("Software\\Test");
    // The default value, written as @ in the file, has the empty name. Flag and Multi are listed
    // too, although they cannot be read as strings.
    EXPECT_EQ(m_registry.valueNames(User, key), QStringList({"", "Escapes", "Expand", "Flag", "Multi", "Plain str"}));
    EXPECT_EQ(m_registry.stringValue(User, key, ""), "default data");
    // The \x escape takes four hex digits, so \x00e9f is é followed by a plain f. \101 is octal:
    // 64 + 1 = 65, the letter A. \0 ends at the e of "end", which is no octal digit, and the NUL
    // stays inside the string.
    EXPECT_EQ(m_registry.stringValue(User, key, "Escapes"),
        QStringLiteral("back\\slash \"quoted\" tab\there\nnew\rret nul") + QChar(0) + QStringLiteral("end \u00e9f A"));
    // The variable is returned as written; expanding it is left to the caller.
    EXPECT_EQ(m_registry.stringValue(User, key, "Expand"), "%USERPROFILE%\\AppData");
    EXPECT_EQ(m_registry.stringValue(User, key, "Plain str"), "plain");
    // This kind holds text as two bytes per character, low byte first, so 43,00 is the C. The
    // closing 00,00 is not part of the result, and the text goes on across the continued line.
    EXPECT_EQ(m_registry.stringValue(User, "Software\\Wine\\Blobs", "Expand as hex"), "C:\\WoT");
}

TEST_F(WineRegistryTest, DataThatIsNoStringReadsAsAbsent)
{
    // These values exist, yet give the same answer as a missing one. A caller who needs the
    // difference has to look at valueNames.
    EXPECT_EQ(m_registry.stringValue(User, "Software\\Test", "Flag"), std::nullopt);
    EXPECT_EQ(m_registry.stringValue(User, "Software\\Test", "Multi"), std::nullopt);
    EXPECT_EQ(m_registry.stringValue(User, "Software\\Wine\\Blobs", "Binary"), std::nullopt);
}

TEST_F(WineRegistryTest, HivesComeFromTheirOwnFiles)
{
    const QString key = QStringLiteral("Software\\Wargaming.net\\Launcher");
    EXPECT_EQ(m_registry.stringValue(Machine, key, "Path"), "C:\\ProgramData\\Wargaming.net\\GameCenter");
    // The same key path in the other hive finds nothing: the two hives are never merged.
    EXPECT_EQ(m_registry.stringValue(User, key, "Path"), std::nullopt);
    EXPECT_TRUE(m_registry.valueNames(Machine, Launcher).isEmpty());
}

TEST_F(WineRegistryTest, MissingKeysAndValuesAreEmpty)
{
    EXPECT_TRUE(m_registry.valueNames(User, "Software\\Nothing").isEmpty());
    EXPECT_EQ(m_registry.stringValue(User, "Software\\Nothing", "x"), std::nullopt);
    EXPECT_EQ(m_registry.stringValue(User, Launcher, "nothing"), std::nullopt);
    // A key path is matched whole, not by a prefix.
    EXPECT_TRUE(m_registry.valueNames(User, "Software\\Wargaming.net").isEmpty());
}

TEST(WineRegistry, MissingOrForeignFilesGiveEmptyResults)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // Not a Wine registry file: a regedit export has another header.
    writeFile(prefix.filePath("user.reg"),
        "Windows Registry Editor Version 5.00\n\n"
        "[Software\\Test]\n\"a\"=\"b\"\n");
    const WineRegistry registry(prefix.path());
    EXPECT_TRUE(registry.valueNames(User, "Software\\Test").isEmpty());
    // Here system.reg does not exist at all, which is treated like a file without keys.
    EXPECT_EQ(registry.stringValue(Machine, "Software\\Test", "a"), std::nullopt);
}

TEST(WineRegistry, SkipsGarbledLinesAndKeepsTheRest)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // Lines end in CRLF, and each bad line must cost only itself. The hex value "endless" still
    // asks for more when "ok" begins, and "ok" must not be swallowed as its continuation; the
    // spaces around its equals sign are accepted. The header without a closing bracket starts no
    // usable key, and the next proper header resumes normal reading.
    writeFile(prefix.filePath("user.reg"),
        "WINE REGISTRY Version 2\r\n"
        "\"orphan\"=\"before any key\"\r\n"
        "[Software\\\\Test] 1700000000\r\n"
        "\"open\"=\"no closing quote\r\n"
        "\"noequals\" \"x\"\r\n"
        "just some text\r\n"
        "\"badtype\"=blob:12\r\n"
        "\"baddword\"=dword:xyz\r\n"
        "\"badhex\"=hex:0g,01\r\n"
        "\"endless\"=hex:01,\\\r\n"
        "  02,\\\r\n"
        "\"ok\" = \"yes\"\r\n"
        "[Software\\\\Unclosed\r\n"
        "\"lost\"=\"x\"\r\n"
        "[Software\\\\After] 1\r\n"
        "\"after\"=\"z\"\r\n");
    const WineRegistry registry(prefix.path());
    // An exact list, so it also shows that "lost" was not added to the key before the broken
    // header, nor "orphan" to the first key that follows it.
    EXPECT_EQ(registry.valueNames(User, "Software\\Test"), QStringList({"ok"}));
    EXPECT_EQ(registry.stringValue(User, "Software\\Test", "ok"), "yes");
    EXPECT_EQ(registry.stringValue(User, "Software\\After", "after"), "z");
}

TEST(WineRegistry, ParsesEachFileOnceOnFirstUse)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const WineRegistry registry(prefix.path());
    // Written after construction: nothing is read before the first question.
    writeFile(prefix.filePath("user.reg"), "WINE REGISTRY Version 2\n[Software]\n\"v\"=\"first\"\n");
    EXPECT_EQ(registry.stringValue(User, "Software", "v"), "first");
    // The file is replaced, but the object keeps what it parsed. To see changes made while the
    // program runs, a new WineRegistry is needed.
    writeFile(prefix.filePath("user.reg"), "WINE REGISTRY Version 2\n[Software]\n\"v\"=\"second\"\n");
    EXPECT_EQ(registry.stringValue(User, "Software", "v"), "first");
}

} // namespace
