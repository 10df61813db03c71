#include "platform/wine_registry.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace platform {

// Wine keeps its registry as ASCII text with C-like escapes. Parsing follows what wineserver
// itself accepts when it loads these files.
namespace {

int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return 16;
}

// Reads up to maxDigits digits of base at pos and advances past them.
std::optional<char16_t> readNumber(QStringView text, qsizetype &pos, int base, int maxDigits)
{
    int value = 0;
    int digits = 0;
    for (; digits < maxDigits && pos < text.size(); ++digits, ++pos) {
        const int digit = digitValue(text[pos]);
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    if (digits == 0)
        return std::nullopt;
    return char16_t(value);
}

// Reads an escaped name or string from pos up to the unescaped terminator and leaves pos
// after it; nullopt when the terminator is missing.
std::optional<QString> readEscaped(QStringView line, qsizetype &pos, QChar terminator)
{
    QString text;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == terminator)
            return text;
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (pos == line.size())
            break;
        const QChar escaped = line[pos++];
        switch (escaped.unicode()) {
        case 'a':
            text += QChar(0x07);
            break;
        case 'b':
            text += QChar(0x08);
            break;
        case 'e':
            text += QChar(0x1b);
            break;
        case 'f':
            text += QChar(0x0c);
            break;
        case 'n':
            text += QChar(0x0a);
            break;
        case 'r':
            text += QChar(0x0d);
            break;
        case 't':
            text += QChar(0x09);
            break;
        case 'v':
            text += QChar(0x0b);
            break;
        case 'x':
            text += QChar(readNumber(line, pos, 16, 4).value_or(u'x'));
            break;
        default:
            if (digitValue(escaped) < 8) {
                --pos;
                text += QChar(*readNumber(line, pos, 8, 3));
            } else {
                text += escaped; // "\\", "\"", "\[", "\]"
            }
        }
    }
    return std::nullopt;
}

// Reads comma-separated hex bytes; a trailing "\" continues the list on the next line.
std::optional<QByteArray> readHex(QStringView data, const QStringList &lines, qsizetype &index)
{
    QByteArray bytes;
    for (;;) {
        qsizetype pos = 0;
        while (pos + 1 < data.size() && digitValue(data[pos]) < 16 && digitValue(data[pos + 1]) < 16) {
            bytes += char(digitValue(data[pos]) * 16 + digitValue(data[pos + 1]));
            pos += 2;
            if (pos < data.size() && data[pos] == u',')
                ++pos;
        }
        data = data.mid(pos).trimmed();
        if (data.isEmpty())
            return bytes;
        if (data != u"\\" || index + 1 >= lines.size())
            return std::nullopt;
        // A line that does not go on with hex digits is read on its own, not swallowed.
        const QStringView next = QStringView(lines[index + 1]).trimmed();
        if (next.isEmpty() || digitValue(next.front()) >= 16)
            return std::nullopt;
        data = next;
        ++index;
    }
}

constexpr int RegSz = 1;
constexpr int RegExpandSz = 2;
constexpr int RegBinary = 3;

// Reads a value's data into text (string types only, other types leave it empty). Returns
// false when the data cannot be read. index moves on over continuation lines.
bool readData(QStringView data, const QStringList &lines, qsizetype &index, std::optional<QString> &text)
{
    for (const QStringView stringTag : {u"\"", u"str:\"", u"str(2):\""}) {
        if (data.startsWith(stringTag)) {
            qsizetype pos = stringTag.size();
            text = readEscaped(data, pos, u'"');
            return text.has_value();
        }
    }
    const QStringView multiStringTag = u"str(7):\""; // a multi-string is not a string
    if (data.startsWith(multiStringTag)) {
        qsizetype pos = multiStringTag.size();
        return readEscaped(data, pos, u'"').has_value();
    }
    if (data.startsWith(u"dword:")) {
        const QStringView digits = data.mid(6).trimmed();
        return !digits.isEmpty() && digits.size() <= 8
            && std::all_of(digits.begin(), digits.end(), [](QChar c) { return digitValue(c) < 16; });
    }
    int type = RegBinary;
    qsizetype pos = 0;
    if (data.startsWith(u"hex:")) {
        pos = 4;
    } else if (data.startsWith(u"hex(")) {
        const qsizetype close = data.indexOf(u"):");
        bool ok = false;
        type = close > 4 ? data.mid(4, close - 4).toInt(&ok, 16) : 0;
        if (!ok)
            return false;
        pos = close + 2;
    } else {
        return false;
    }
    const auto bytes = readHex(data.mid(pos), lines, index);
    if (!bytes)
        return false;
    if (type == RegSz || type == RegExpandSz) { // a string Wine could not write as text
        QString decoded = QStringDecoder(QStringDecoder::Utf16LE).decode(*bytes);
        const qsizetype end = decoded.indexOf(QChar(0));
        text = end < 0 ? decoded : decoded.left(end);
    }
    return true;
}

} // namespace

WineRegistry::WineRegistry(QString prefixDir)
    : m_prefixDir(std::move(prefixDir))
{ }

WineRegistry::Keys WineRegistry::parse(const QByteArray &content)
{
    QStringList lines = QString::fromUtf8(content).split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    Keys keys;
    if (lines.first() != u"WINE REGISTRY Version 2")
        return keys;

    Values *current = nullptr;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QStringView line = QStringView(lines[index]).trimmed();
        qsizetype pos = 1;
        if (line.startsWith(u'[')) {
            // The key name may be followed by a time stamp, which we do not need.
            const auto key = readEscaped(line, pos, u']');
            // Values after a key line that cannot be read must not land in the previous key.
            current = key ? &keys[key->toCaseFolded()] : nullptr;
            continue;
        }
        if (!current || !(line.startsWith(u'"') || line.startsWith(u'@')))
            continue; // comments ("#time=", ";;"), blank lines and garbage

        const auto name = line.startsWith(u'@') ? QString() : readEscaped(line, pos, u'"');
        const QStringView rest = line.mid(pos).trimmed();
        Value value {name.value_or(QString()), std::nullopt};
        if (!name || !rest.startsWith(u'=') || !readData(rest.mid(1).trimmed(), lines, index, value.text))
            continue;
        const auto existing = std::find_if(current->begin(), current->end(),
            [&](const Value &v) { return v.name.compare(value.name, Qt::CaseInsensitive) == 0; });
        if (existing != current->end())
            *existing = std::move(value);
        else
            current->append(std::move(value));
    }
    return keys;
}

const WineRegistry::Values *WineRegistry::values(Hive hive, const QString &key) const
{
    HiveFile &file = hive == Hive::CurrentUser ? m_user : m_machine;
    std::call_once(file.parsed, [&] {
        QFile reg(
            m_prefixDir + (hive == Hive::CurrentUser ? QLatin1String("/user.reg") : QLatin1String("/system.reg")));
        if (reg.open(QIODevice::ReadOnly))
            file.keys = parse(reg.readAll());
    });
    const auto found = file.keys.constFind(key.toCaseFolded());
    return found == file.keys.cend() ? nullptr : &*found;
}

QStringList WineRegistry::valueNames(Hive hive, const QString &key) const
{
    QStringList names;
    if (const Values *found = values(hive, key)) {
        for (const Value &value : *found)
            names.append(value.name);
    }
    return names;
}

std::optional<QString> WineRegistry::stringValue(Hive hive, const QString &key, const QString &name) const
{
    if (const Values *found = values(hive, key)) {
        for (const Value &value : *found) {
            if (value.name.compare(name, Qt::CaseInsensitive) == 0)
                return value.text;
        }
    }
    return std::nullopt;
}

} // namespace platform
