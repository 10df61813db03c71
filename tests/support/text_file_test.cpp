#include "support/error.h"
#include "support/gtest_qt.h"
#include "support/text_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace support;

namespace {

class TextFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("file.txt")); }

    void writeBytes(const QByteArray &bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

struct EncodingCase
{
    const char *name;
    QByteArray bytes;
    TextEncoding encoding;
    QStringList lines;
};

void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFileEncodingTest : public TextFileTest, public ::testing::WithParamInterface<EncodingCase>
{
};

// Reading finds the encoding and lines; saving writes the very same bytes back.
TEST_P(TextFileEncodingTest, ReadsAndWritesBackByteForByte)
{
    const EncodingCase &c = GetParam();
    writeBytes(c.bytes);
    const TextFile file = TextFile::read(path());
    EXPECT_EQ(file.encoding, c.encoding);
    EXPECT_EQ(file.lines, c.lines);

    QFile::remove(path());
    file.save(path());
    EXPECT_EQ(readBytes(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Encodings, TextFileEncodingTest,
    ::testing::Values(EncodingCase {"Utf8Bom",
                          QByteArray("\xEF\xBB\xBF"
                                     "a\xC3\xA4\xE2\x82\xAC\r\nb\r\n"),
                          TextEncoding::Utf8Bom, {QStringLiteral("aä€"), QStringLiteral("b")}},
        EncodingCase {"Utf16LE",
            QByteArray("\xFF\xFE"
                       "a\0\xE4\0\xAC\x20\r\0\n\0",
                12),
            TextEncoding::Utf16LE, {QStringLiteral("aä€")}},
        EncodingCase {"Utf16BE",
            QByteArray("\xFE\xFF"
                       "\0a\0\xE4\x20\xAC\0\r\0\n",
                12),
            TextEncoding::Utf16BE, {QStringLiteral("aä€")}},
        // Without a mark the bytes are windows-1252: 0x80 is the euro sign, 0xE4 is ä.
        EncodingCase {
            "Ansi", QByteArray("\x80\xE4\r\nx\r\n"), TextEncoding::Ansi, {QStringLiteral("€ä"), QStringLiteral("x")}},
        // A mark after the first one is content, not a second mark.
        EncodingCase {"Utf8DoubleBom",
            QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                       "a\r\n"),
            TextEncoding::Utf8Bom, {QChar(0xFEFF) + QStringLiteral("a")}},
        EncodingCase {
            "EmptyLines", QByteArray("\r\n\r\na\r\n"), TextEncoding::Ansi, {QString(), QString(), QStringLiteral("a")}},
        EncodingCase {"Empty", QByteArray(), TextEncoding::Ansi, {}},
        EncodingCase {"Utf8BomOnly", QByteArray("\xEF\xBB\xBF"), TextEncoding::Utf8Bom, {}}));

struct LineCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFileLineTest : public TextFileTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(TextFileLineTest, SplitsLines)
{
    writeBytes(GetParam().bytes);
    EXPECT_EQ(TextFile::read(path()).lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(LineEndings, TextFileLineTest,
    ::testing::Values(LineCase {"LfOnly", "a\nb\n", {"a", "b"}}, LineCase {"CrOnly", "a\rb\r", {"a", "b"}},
        LineCase {"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}}, LineCase {"NoFinalEnding", "a\r\nb", {"a", "b"}},
        LineCase {"CrCrLf", "a\r\r\nb", {"a", "", "b"}}, LineCase {"LfCr", "a\n\rb", {"a", "", "b"}},
        LineCase {"OnlyAnEnding", "\n", {""}}));

TEST_F(TextFileTest, WritesCrLfAfterEveryLineWhateverItReadOnDisk)
{
    writeBytes("a\nb\rc");
    TextFile::read(path()).save(path());
    EXPECT_EQ(readBytes(), "a\r\nb\r\nc\r\n");
}

TEST_F(TextFileTest, WritesEmptyListAsEmptyFile)
{
    TextFile::write(path(), {}, TextEncoding::Utf8Bom);
    EXPECT_EQ(readBytes(), "\xEF\xBB\xBF");
    TextFile::write(path(), {}, TextEncoding::Ansi);
    EXPECT_EQ(readBytes(), "");
}

TEST_F(TextFileTest, WritesQuestionMarkForCharactersTheCodePageLacks)
{
    TextFile::write(path(), {QStringLiteral("aЖ€😀b"), QStringLiteral("ok")}, TextEncoding::Ansi);
    EXPECT_EQ(readBytes(), "a?\x80?b\r\nok\r\n");
}

TEST_F(TextFileTest, MissingFileThrows)
{
    EXPECT_THROW(TextFile::read(m_dir.filePath(QStringLiteral("missing.txt"))), Error);
    EXPECT_THROW(TextFile::read(m_dir.path()), Error); // a folder
}

// A file the size of a whole disk's worth of lines is refused before it is read.
TEST_F(TextFileTest, FileLargerThanTheLimitThrows)
{
    QByteArray line("a,1,b,c\r\n");
    writeBytes(line.repeated(TextFile::MaxBytes / line.size()));
    EXPECT_EQ(TextFile::read(path()).lines.size(), TextFile::MaxBytes / line.size());
    writeBytes(line.repeated(TextFile::MaxBytes / line.size() + 1));
    try {
        TextFile::read(path());
        ADD_FAILURE() << "read a file beyond the limit";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains("larger than 16 MiB")) << e.text().toStdString();
    }
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldFile)
{
    writeBytes("old\r\n");
    // The folder of the target is missing, so nothing can be written there.
    EXPECT_THROW(TextFile::write(m_dir.filePath(QStringLiteral("no/such/file.txt")), {"x"}, TextEncoding::Ansi), Error);
    EXPECT_EQ(readBytes(), "old\r\n");
}

class CodePageTest : public TextFileTest
{
protected:
    void TearDown() override { setCodePage(QStringLiteral("windows-1252")); }
};

TEST_F(CodePageTest, ReadsAndWritesInTheConfiguredCodePage)
{
    EXPECT_EQ(codePage(), QStringLiteral("windows-1252"));
    setCodePage(QStringLiteral("windows-1251"));
    EXPECT_EQ(codePage(), QStringLiteral("windows-1251"));
    writeBytes("\xC6\r\n"); // Ж in windows-1251
    const TextFile file = TextFile::read(path());
    EXPECT_EQ(file.lines, QStringList {QStringLiteral("Ж")});
    TextFile::write(path(), {QStringLiteral("жЖ")}, TextEncoding::Ansi);
    EXPECT_EQ(readBytes(), "\xE6\xC6\r\n");
}

TEST_F(CodePageTest, RefusesAnUnknownCodePage)
{
    try {
        setCodePage(QStringLiteral("no-such-code-page"));
        FAIL() << "accepted an unknown code page";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("no-such-code-page"))) << e.what();
    }
    EXPECT_EQ(codePage(), QStringLiteral("windows-1252"));
}

} // namespace
