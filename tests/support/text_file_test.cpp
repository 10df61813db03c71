/*
 * Checks how text files are decoded, split into lines and written back, with real files in a
 * temporary folder. Fixtures put raw bytes on disk, let the library read or write the same path
 * and compare bytes or lines, so the expected values don't come from the code under test.
 * Parameterized suites cover encodings, line endings and the tail of a file; plain tests cover the
 * size limit, failures and the code page. The code page outlives a test, so the fixture that
 * changes it also puts it back.
 */
#include "support/error.h"
#include "support/gtest_qt.h"
#include "support/text_file.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace support;

namespace {

class TextFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("file.txt")); }

    // WriteOnly truncates, so a second call replaces the content. A failed ASSERT leaves just this
    // helper, not the test that called it.
    void writeBytes(const QByteArray &bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readBytes() const
    {
        QFile file(path());
        // The marker keeps a file that can't be opened apart from an empty one; without it a test
        // that expects "" would pass when nothing was written.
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

    // With the old file gone, the bytes compared below can only come from save().
    QFile::remove(path());
    file.save(path());
    EXPECT_EQ(readBytes(), c.bytes);
}

// Each text ends in CRLF or has no lines, as other endings would not survive the round trip.
// Literals are split after a mark because a hex escape takes in all hex digits that follow, and
// "a" is one. The UTF-16 arrays contain zero bytes, so their length is passed: 2 for the mark, 2
// each for a, ä and €, 4 for CRLF, 12 in all.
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

// A CR directly followed by LF is one ending; any other CR or LF is one by itself. In "a\r\r\nb"
// the first CR ends "a", the CRLF ends an empty line and "b" is left. An ending closes a line and
// doesn't open another, so "\n" gives one empty line, not two.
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
    // The emoji is two code units in UTF-16, yet it must give one question mark. The euro sign
    // does exist in windows-1252, as 0x80.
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
    // Nine bytes a line. With the limit at 16 MiB, 16777216 / 9 rounds down to 1864135 lines, or
    // 16777215 bytes, one below the limit; one more line makes 16777224 and goes past it.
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

struct TailCase
{
    const char *name;
    TextEncoding encoding;
    const char *ending;
    bool endingAfterLast;
};

void PrintTo(const TailCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextTailTest : public TextFileTest, public ::testing::WithParamInterface<TailCase>
{
};

// For every limit, the tail holds exactly the lines that start within the last maxBytes (rounded
// to whole characters), and counts the others: a line cut by the limit is never given in part.
TEST_P(TextTailTest, GivesTheLinesThatStartWithinTheLimit)
{
    const TailCase &c = GetParam();
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("line %1 ").arg(i) + QString(i % 4, QChar(u'\u00e9')) + QString(i % 3, u'x');
    lines << QString() << QStringLiteral("after an empty line");

    QByteArray bom;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    switch (c.encoding) {
    case TextEncoding::Ansi:
        encoding = QStringConverter::Latin1; // windows-1252 agrees on these characters
        break;
    case TextEncoding::Utf8Bom:
        bom = "\xEF\xBB\xBF";
        break;
    case TextEncoding::Utf16LE:
        bom = "\xFF\xFE";
        encoding = QStringConverter::Utf16LE;
        break;
    case TextEncoding::Utf16BE:
        bom = "\xFE\xFF";
        encoding = QStringConverter::Utf16BE;
        break;
    }
    QByteArray bytes = bom;
    QList<qint64> starts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Taken before the line is added, so starts holds byte offsets in the file, mark included.
        starts << bytes.size();
        const bool ended = i + 1 < lines.size() || c.endingAfterLast;
        bytes += QStringEncoder(encoding).encode(lines[i] + (ended ? QString::fromLatin1(c.ending) : QString()));
    }
    writeBytes(bytes);
    const int width = c.encoding == TextEncoding::Utf16LE || c.encoding == TextEncoding::Utf16BE ? 2 : 1;

    for (qint64 maxBytes = 1; maxBytes <= bytes.size() + 2; ++maxBytes) {
        qint64 windowStart = bytes.size() - maxBytes;
        // Moves the start forward to a whole character, counted from the end of the mark. In a
        // 100-byte UTF-16 file a limit of 3 gives 97, and (97 - 2) % 2 = 1 moves it to 98; a limit
        // of 4 gives 96, which stays, because the outer % width turns a full width into 0.
        windowStart += (width - (windowStart - bom.size()) % width) % width;
        qsizetype first = 0;
        // A line that starts exactly at the window is kept. When even the last line starts before
        // it, first equals the line count: the tail is empty and all lines count as left out.
        while (first < starts.size() && starts[first] < windowStart)
            ++first;
        const TextTail tail = readLastLines(path(), maxBytes);
        ASSERT_EQ(tail.lines, lines.mid(first)) << "limit " << maxBytes;
        ASSERT_EQ(tail.leftOutLines, first) << "limit " << maxBytes;
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, TextTailTest,
    ::testing::Values(TailCase {"AnsiCrLf", TextEncoding::Ansi, "\r\n", true},
        TailCase {"AnsiLfUnended", TextEncoding::Ansi, "\n", false},
        TailCase {"AnsiCr", TextEncoding::Ansi, "\r", true}, TailCase {"Utf8CrLf", TextEncoding::Utf8Bom, "\r\n", true},
        TailCase {"Utf16LECrLf", TextEncoding::Utf16LE, "\r\n", true},
        TailCase {"Utf16LECrUnended", TextEncoding::Utf16LE, "\r", false},
        TailCase {"Utf16BELf", TextEncoding::Utf16BE, "\n", true}));

TEST_F(TextFileTest, TheTailOfAMissingFileThrows)
{
    EXPECT_THROW(readLastLines(m_dir.filePath(QStringLiteral("missing.txt")), 100), Error);
}

class CodePageTest : public TextFileTest
{
protected:
    // Runs even after a failed assertion, so a test that stops halfway doesn't leave its code page
    // to the tests that follow.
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
