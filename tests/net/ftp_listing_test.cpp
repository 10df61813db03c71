/*
 * Checks how FTP listing lines and transfer replies are turned into entries and sizes, without a
 * server. Tables of literal lines, each with its expected result, run through the MLSD and LIST
 * line parsers and end in one shared comparison. Transfer replies have a table of their own, with
 * -1 standing for no usable size. The last test feeds a whole listing in small pieces, to check
 * line assembly and the limit on entries.
 */
#include "net/ftp_listing.h"

#include <QTimeZone>

#include <algorithm>

#include <gtest/gtest.h>

using net::FtpEntry;

namespace {

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// The defaults let a rejected line give just its text and false. For an accepted line they are
// expectations too: an omitted modified means the entry must have no valid time.
struct LineCase
{
    const char *line;
    bool parsed;
    const char *name = "";
    qint64 size = 0;
    bool isDirectory = false;
    QDateTime modified = {};
    bool isLink = false;
};

// The ASSERT leaves only this function, so the caller's loop still runs the remaining cases. A
// rejected line returns early because its entry has no expected content.
void expectParsed(const LineCase &c, bool parsed, const FtpEntry &entry)
{
    SCOPED_TRACE(c.line);
    ASSERT_EQ(parsed, c.parsed);
    if (!parsed)
        return;
    EXPECT_EQ(entry.name, QString::fromUtf8(c.name));
    EXPECT_EQ(entry.size, c.size);
    EXPECT_EQ(entry.isDirectory, c.isDirectory);
    EXPECT_EQ(entry.modified, c.modified);
    EXPECT_EQ(entry.isLink, c.isLink);
}

} // namespace

TEST(FtpListingTest, ParsesMlsdLines)
{
    // One space ends the facts, so a second one belongs to the name. A malformed time or size
    // costs the entry only that value, not its place in the listing: month 13 gives no time, 12x
    // gives -1.
    const LineCase cases[] = {
        {"modify=20240105100000;perm=radfwMT;size=12;type=file;unique=fe01; a b.txt", true, "a b.txt", 12, false,
            utc(2024, 1, 5, 10)},
        {"Type=DIR;Modify=20231231235959.123;Sizd=4096; Mods", true, "Mods", 4096, true, utc(2023, 12, 31, 23, 59, 59)},
        {"type=file;size=0;  leading space", true, " leading space", 0, false, {}},
        {"modify=2024013+100000;type=file;size=1; bad time", true, "bad time", 1, false, {}},
        {"modify=20241305100000;type=file;size=1; no month 13", true, "no month 13", 1, false, {}},
        {"type=file;size=3; semi;colon; name", true, "semi;colon; name", 3, false, {}},
        {"type=cdir;modify=20240105100000; /Mods", false},
        {"type=pdir;modify=20240105100000; ..", false},
        {"type=file;size=3;nospace", false},
        // Links and files without a size fact have no size: a link's is its target's name's
        {"modify=20240105100000;perm=adfrw;size=19;type=OS.unix=symlink;unique=FE00; 517.zip", true, "517.zip", -1,
            false, utc(2024, 1, 5, 10), true},
        {"type=OS.unix=slink:/store/517.zip;size=19;modify=20240105100000; 517.zip", true, "517.zip", -1, false,
            utc(2024, 1, 5, 10), true},
        {"type=file;modify=20240105100000; no size", true, "no size", -1, false, utc(2024, 1, 5, 10)},
        {"type=file;size=12x; bad size", true, "bad size", -1, false, {}},
    };
    for (const LineCase &c : cases) {
        FtpEntry entry;
        // The entry must be passed by reference: the parser fills it while the arguments are
        // evaluated, and it is read only inside the function.
        expectParsed(c, net::parseMlsdLine(QString::fromUtf8(c.line), entry), entry);
    }
}

TEST(FtpListingTest, ParsesUnixAndDosListLines)
{
    // LIST times carry no year, so the result depends on this fixed moment. Jan 05 falls in 2024,
    // but Dec 31 23:30 would lie ahead and becomes 2023. Feb 29 needs a leap year such as 2024.
    const QDateTime now = utc(2024, 3, 1, 12);
    const LineCase cases[] = {
        // pyftpdlib: recent files give a time, older ones a year
        {"-rw-r--r--   1 owner    group          12 Jan 05 10:00 a file.txt", true, "a file.txt", 12, false,
            utc(2024, 1, 5, 10)},
        {"-rw-r--r--   1 owner    group     1048576 Dec 31 23:30 last year.zip", true, "last year.zip", 1048576, false,
            utc(2023, 12, 31, 23, 30)},
        {"drwxr-xr-x   2 owner    group        4096 Jun 07  2019 Mods", true, "Mods", 4096, true, utc(2019, 6, 7)},
        {"-rw-r--r--   1 1000     1000            7 Feb 29 08:15  two  spaces ", true, " two  spaces ", 7, false,
            utc(2024, 2, 29, 8, 15)},
        // no group column, symbolic link
        {"-rw-r--r-- 1 ftp 345 Mar 01  2020 no group.bin", true, "no group.bin", 345, false, utc(2020, 3, 1)},
        {"lrwxrwxrwx   1 owner    group          9 Jan 05 10:00 link -> target", true, "link", -1, false,
            utc(2024, 1, 5, 10), true},
        // DOS / IIS
        {"12-31-20  10:00AM       <DIR>          Old Mods", true, "Old Mods", 0, true, utc(2020, 12, 31, 10)},
        {"01-02-2021  01:05PM              1234 my file.zip", true, "my file.zip", 1234, false, utc(2021, 1, 2, 13, 5)},
        {"06-15-99  12:07AM                 5 old.txt", true, "old.txt", 5, false, utc(1999, 6, 15, 0, 7)},
        // no entries
        {"total 12", false},
        {"drwxr-xr-x   2 owner    group        4096 Jun 07  2019 ..", false},
        {"lrwxrwxrwx   1 owner    group          9 Jan 05 10:00  -> target", false},
        {"12-31-20  10:00AM       <DIR>          ..", false},
        {"12-31-20  10:00AM       <DIR>          .", false},
        {"", false},
    };
    for (const LineCase &c : cases) {
        FtpEntry entry;
        expectParsed(c, net::parseListLine(QString::fromUtf8(c.line), entry, now), entry);
    }
}

TEST(AnnouncedTransferSizeTest, ReadsTheSizeTheStartOfATransferNames)
{
    // Zero is a real size, distinct from -1. With several parentheses, the one holding the byte
    // count matters: "a (file) (7 bytes)" gives 7. A 226 reply ends a transfer, so its number is
    // not taken.
    const std::pair<const char *, qint64> cases[] = {
        {"150 Opening BINARY mode data connection for /Brelan4/Varnok/12.zip (1234 bytes).", 1234}, // vsftpd
        {"150 Opening BINARY mode data connection for 12.zip (0 bytes)", 0}, // ProFTPD
        {"150 Opening BINARY mode data connection for a (file) (7 bytes).", 7},
        {"125 Data connection already open; Transfer starting (99 bytes).", 99},
        {"150 File status okay. About to open data connection.", -1}, // pyftpdlib
        {"150 Opening BINARY mode data connection for x (many bytes).", -1},
        {"150 Opening data connection for x (-5 bytes).", -1},
        {"226 Transfer complete (1234 bytes).", -1},
        {"", -1},
    };
    for (const auto &[reply, size] : cases)
        EXPECT_EQ(net::announcedTransferSize(QString::fromUtf8(reply)), size) << reply;
}

// A listing arrives in pieces that end anywhere: inside a name, between CR and LF.
TEST(ListingParserTest, ReadsLinesAcrossChunksAndStopsAtItsBound)
{
    const QByteArray reply = "type=file;size=5; gr\xc3\xbc\xc3\x9f.txt\r\ntype=dir; Mods\r\ntype=file;size=7; last";
    net::ListingParser parser(net::ListingParser::Format::Mlsd, 10);
    // Steps of three bytes split the first umlaut (bytes 20 and 21) and the second line's CR and
    // LF (bytes 44 and 45). The minimum keeps the last slice, two of 68 bytes, inside the reply.
    for (qsizetype at = 0; at < reply.size(); at += 3)
        ASSERT_TRUE(parser.feed(QByteArrayView(reply).sliced(at, std::min<qsizetype>(3, reply.size() - at))));
    // The last line has no line ending, so its entry depends on this call.
    ASSERT_TRUE(parser.finish());
    ASSERT_EQ(parser.entries().size(), 3);
    EXPECT_EQ(parser.entries().at(0).name, QString::fromUtf8("gr\xc3\xbc\xc3\x9f.txt"));
    EXPECT_EQ(parser.entries().at(0).size, 5);
    EXPECT_TRUE(parser.entries().at(1).isDirectory);
    EXPECT_EQ(parser.entries().at(2).name, "last");

    // The added line ending completes the third line within feed, which then fails at the bound of
    // two and keeps the entries already read.
    net::ListingParser bounded(net::ListingParser::Format::Mlsd, 2);
    EXPECT_FALSE(bounded.feed(reply + "\r\n"));
    EXPECT_EQ(bounded.entries().size(), 2);
}
