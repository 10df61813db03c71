/*
 * Turns the text of FTP directory listings into entries, and reads a file's size out of the reply
 * that opens a transfer. Listing bytes enter through feed(), which cuts them at line feeds and
 * hands each line to parse(), where the format chosen at construction picks the MLSD or the LIST
 * reader. Those readers write the caller's entry only on success; their false means "no entry
 * here" and the line is skipped, whereas false from parse(), feed() or finish() means the entry
 * limit was exceeded. finish() has to follow the last chunk, or a final line without a line feed
 * is lost.
 */
#include "net/ftp_listing.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace net {

namespace {

// YYYYMMDDHHMMSS[.sss], always UTC. Read digit by digit: QDateTime::fromString is slow enough to
// dominate the parse of a listing of thousands of files.
QDateTime mlsdTime(QStringView value)
{
    if (value.size() < 14)
        return {};
    // A non-digit gives -1, which no month, day, hour, minute or second can be, so the validity
    // check below turns it into an invalid time.
    const auto number = [&](qsizetype from, qsizetype length) {
        int result = 0;
        for (const QChar c : value.mid(from, length)) {
            if (c < u'0' || c > u'9')
                return -1;
            result = result * 10 + (c.unicode() - u'0');
        }
        return result;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

bool parseMlsdLine(const QString &line, FtpEntry &entry)
{
    // The facts end at the first space; everything after it is the name,
    // spaces included.
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space < 0)
        return false;
    const QString name = line.mid(space + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;

    FtpEntry result;
    result.name = name;
    for (const QString &fact : line.left(space).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = fact.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = fact.left(eq).toLower();
        // Cut at the first '=' only: "type=OS.unix=symlink" keeps "OS.unix=symlink" as its value,
        // which the link test below needs.
        const QString value = fact.mid(eq + 1);
        if (key == QLatin1String("type")) {
            const QString type = value.toLower();
            if (type == QLatin1String("cdir") || type == QLatin1String("pdir"))
                return false;
            result.isDirectory = type == QLatin1String("dir");
            result.isLink
                = type.startsWith(QLatin1String("os.unix=symlink")) || type.startsWith(QLatin1String("os.unix=slink"));
        } else if (key == QLatin1String("size") || key == QLatin1String("sizd")) {
            bool ok = false;
            const qint64 size = value.toLongLong(&ok);
            result.size = ok && size >= 0 ? size : FtpEntry::UnknownSize;
        } else if (key == QLatin1String("modify")) {
            result.modified = mlsdTime(value);
        }
    }
    // Facts may come in any order, so a link's size is dropped only after all of them are read.
    if (result.isLink)
        result.size = FtpEntry::UnknownSize;
    entry = result;
    return true;
}

namespace {

int monthNumber(const QString &abbreviation)
{
    static const QStringList months
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    // An unknown abbreviation gives -1 + 1 = 0, which QDate treats as invalid: the entry is kept,
    // without a usable date.
    return int(months.indexOf(abbreviation.toLower())) + 1;
}

// The patterns are thread_local because listings are parsed on several
// threads and a QRegularExpression is only reentrant.
bool parseUnixLine(const QString &line, FtpEntry &entry, const QDateTime &now)
{
    // type+permissions, links, owner, [group], size, month, day, time or year,
    // then the name after exactly one space.
    static thread_local const QRegularExpression unixLine(
        QStringLiteral(R"(^([-dlbcps])\S{9}\S*\s+\d+\s+(?:\S+\s+)?\S+\s+(\d+)\s+)"
                       R"(([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4}) (.+)$)"));
    const QRegularExpressionMatch m = unixLine.match(line);
    if (!m.hasMatch())
        return false;

    FtpEntry result;
    result.isDirectory = m.captured(1) == QLatin1String("d");
    result.size = m.captured(2).toLongLong();
    result.name = m.captured(6);
    if (m.captured(1) == QLatin1String("l")) {
        result.isLink = true;
        result.size = FtpEntry::UnknownSize;
        result.name = result.name.section(QStringLiteral(" -> "), 0, 0);
    }
    // A link line with nothing before its " -> " names no file.
    if (result.name.isEmpty() || result.name == QLatin1String(".") || result.name == QLatin1String(".."))
        return false;

    const int month = monthNumber(m.captured(3));
    const int day = m.captured(4).toInt();
    const QString timeOrYear = m.captured(5);
    if (timeOrYear.contains(QLatin1Char(':'))) {
        // Recent files show a time and no year: the year is the one that
        // does not put the date in the future.
        const QTime time = QTime::fromString(timeOrYear, QStringLiteral("H:mm"));
        // With now at 2 January 2024, "Dec 31 23:00" first becomes 31 December 2024 and is then
        // moved to 2023. The day of tolerance keeps the current year for servers whose local clock
        // runs ahead of UTC.
        QDateTime when(QDate(now.date().year(), month, day), time, QTimeZone::utc());
        if (when > now.addDays(1))
            when = when.addYears(-1);
        result.modified = when;
    } else {
        result.modified = QDateTime(QDate(timeOrYear.toInt(), month, day), QTime(0, 0), QTimeZone::utc());
    }
    entry = result;
    return true;
}

bool parseDosLine(const QString &line, FtpEntry &entry)
{
    static thread_local const QRegularExpression dosLine(QStringLiteral(
        R"(^(\d{1,2})-(\d{1,2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    const QRegularExpressionMatch m = dosLine.match(line);
    if (!m.hasMatch())
        return false;

    int year = m.captured(3).toInt();
    // Two-digit years turn at 70: "69" is 2069, "70" is 1970. Four-digit years stay as they are.
    if (m.captured(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    int hour = m.captured(4).toInt();
    const QString half = m.captured(6).toUpper();
    // 12AM is hour 0 and 12PM stays 12; with no AM or PM the hour is taken as 24-hour time.
    if (half == QLatin1String("AM") && hour == 12)
        hour = 0;
    else if (half == QLatin1String("PM") && hour != 12)
        hour += 12;

    FtpEntry result;
    result.name = m.captured(8);
    if (result.name == QLatin1String(".") || result.name == QLatin1String(".."))
        return false;
    result.isDirectory = m.captured(7) == QLatin1String("<DIR>");
    result.size = result.isDirectory ? 0 : m.captured(7).toLongLong();
    result.modified = QDateTime(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()),
        QTime(hour, m.captured(5).toInt()), QTimeZone::utc());
    entry = result;
    return true;
}

} // namespace

bool parseListLine(const QString &line, FtpEntry &entry, const QDateTime &now)
{
    // The order does not affect the result: a Unix line starts with a type letter or '-', a DOS
    // line with a digit.
    return parseUnixLine(line, entry, now) || parseDosLine(line, entry);
}

ListingParser::ListingParser(Format format, qsizetype maxEntries, QDateTime now)
    : m_format(format)
    , m_maxEntries(maxEntries)
    , m_now(std::move(now))
{ }

bool ListingParser::feed(QByteArrayView chunk)
{
    for (qsizetype end; (end = chunk.indexOf('\n')) >= 0; chunk = chunk.sliced(end + 1)) {
        // A line that lies whole in the chunk is parsed in place, without a copy. Otherwise its
        // end is joined to what was held back: "ab" followed by "c\nd" parses "abc" and keeps "d".
        const bool taken = m_partial.isEmpty() ? parse(chunk.first(end)) : parse(m_partial.append(chunk.first(end)));
        m_partial.clear();
        if (!taken)
            return false;
    }
    m_partial.append(chunk);
    return true;
}

bool ListingParser::finish()
{
    // After a listing that ended in a line feed nothing is held back, and parse() accepts the
    // empty line without adding an entry.
    const bool taken = parse(m_partial);
    m_partial.clear();
    return taken;
}

bool ListingParser::parse(QByteArrayView line)
{
    // Lines usually end in CR LF and feed() removes only the LF; a CR left here would become part
    // of the file name.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return true;
    FtpEntry entry;
    const QString text = QString::fromUtf8(line);
    if (!(m_format == Format::Mlsd ? parseMlsdLine(text, entry) : parseListLine(text, entry, m_now)))
        return true;
    // Checked only once a line has proved to be an entry, so skipped lines do not count and
    // exactly m_maxEntries entries still pass.
    if (m_entries.size() >= m_maxEntries)
        return false;
    m_entries.append(std::move(entry));
    return true;
}

qint64 announcedTransferSize(const QString &reply)
{
    if (!reply.startsWith(QLatin1String("150 ")) && !reply.startsWith(QLatin1String("125 ")))
        return -1;
    // Searched from the end because the file name may hold parentheses too: in "150 Opening data
    // connection for a(1).txt (1234 bytes)." the last "(" before " bytes)" gives 1234, not the 1
    // of the name.
    const qsizetype end = reply.lastIndexOf(QLatin1String(" bytes)"));
    const qsizetype open = end < 0 ? -1 : reply.lastIndexOf(QLatin1Char('('), end);
    if (open < 0)
        return -1;
    bool ok = false;
    const qint64 size = reply.mid(open + 1, end - open - 1).toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

} // namespace net
