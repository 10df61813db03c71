#include "support/text_file.h"

#include "support/error.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <utility>

namespace support {

namespace {

QMutex codePageMutex;
QString currentCodePage = QStringLiteral("windows-1252");

const QByteArray utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray utf16LEBom("\xFF\xFE", 2);
const QByteArray utf16BEBom("\xFE\xFF", 2);

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString decodeText(const QByteArray &bytes, TextEncoding encoding)
{
    // The mark has been cut off already; a second one is content and must survive a round trip.
    constexpr auto keepMark = QStringConverter::Flag::ConvertInitialBom;
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return QStringDecoder(QStringConverter::Utf8, keepMark).decode(bytes);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, keepMark).decode(bytes);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, keepMark).decode(bytes);
    case TextEncoding::Ansi:
        break;
    }
    return QStringDecoder(codePage().toLatin1().constData(), keepMark).decode(bytes);
}

// Windows programs write '?' for a character their code page lacks; the converter would write
// the control character SUB, which other readers of these files may stumble over.
QByteArray encodeAnsi(const QString &text, const QByteArray &name)
{
    QStringEncoder encoder(name.constData());
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    bytes.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        QStringEncoder single(name.constData());
        const QByteArray encoded = single.encode(QStringView(text).mid(i, n));
        bytes += single.hasError() ? QByteArray("?") : encoded;
        i += n;
    }
    return bytes;
}

QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

// Where a file's text starts and how its characters are stored, for reading it in pieces.
struct UnitLayout
{
    qint64 bom = 0; // bytes of the byte-order mark
    int width = 1; // bytes per unit: 1 for 8-bit and UTF-8, 2 for UTF-16
    bool bigEndian = false;
};

UnitLayout layoutOf(const QByteArray &head)
{
    if (head.startsWith(utf8Bom))
        return {utf8Bom.size(), 1, false};
    if (head.startsWith(utf16LEBom))
        return {utf16LEBom.size(), 2, false};
    if (head.startsWith(utf16BEBom))
        return {utf16BEBom.size(), 2, true};
    return {};
}

char16_t unitAt(const QByteArray &bytes, qsizetype at, const UnitLayout &layout)
{
    const auto a = char16_t(uchar(bytes[at]));
    if (layout.width == 1)
        return a;
    const auto b = char16_t(uchar(bytes[at + 1]));
    return layout.bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
}

// Counts the lines of the file's bytes [from, to) as splitLines would: CR LF, LF and a lone CR
// end a line, and a last line without an ending counts too.
qint64 countLines(QFile &file, qint64 from, qint64 to, const UnitLayout &layout)
{
    constexpr qint64 chunkBytes = qint64(1) << 20; // even, so no unit straddles two chunks
    qint64 lines = 0;
    char16_t last = u'\n'; // nothing read yet: no line begun
    if (!file.seek(from))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    for (qint64 at = from; at < to;) {
        const QByteArray chunk = file.read(std::min(chunkBytes, to - at));
        if (chunk.isEmpty())
            throw Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        for (qsizetype i = 0; i + layout.width <= chunk.size(); i += layout.width) {
            const char16_t unit = unitAt(chunk, i, layout);
            if (unit == u'\n' || (last == u'\r' && unit != u'\n'))
                ++lines;
            last = unit;
        }
        at += chunk.size();
    }
    if (last != u'\n')
        ++lines;
    return lines;
}

} // namespace

TextTail readLastLines(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray mark = file.peek(3);
    const UnitLayout layout = layoutOf(mark);
    const qint64 size = file.size();
    if (size - layout.bom <= maxBytes)
        return {TextFile::read(path).lines, 0};

    // The text asked for starts at a whole unit; one unit more is read, which tells whether the
    // first unit asked for begins a line.
    const qint64 units = (size - maxBytes - layout.bom + layout.width - 1) / layout.width;
    const qint64 from = layout.bom + (units - 1) * layout.width;
    if (!file.seek(from))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray tail = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    // The first whole line starts after the first line ending.
    qsizetype cut = tail.size();
    for (qsizetype i = 0; i + layout.width <= tail.size(); i += layout.width) {
        const char16_t unit = unitAt(tail, i, layout);
        if (unit != u'\n' && unit != u'\r')
            continue;
        cut = i + layout.width;
        if (unit == u'\r' && cut + layout.width <= tail.size() && unitAt(tail, cut, layout) == u'\n')
            cut += layout.width;
        break;
    }
    TextTail result;
    result.leftOutLines = countLines(file, layout.bom, from + cut, layout);
    result.lines = TextFile::decode(mark.left(layout.bom) + tail.mid(cut)).lines;
    return result;
}

QByteArray TextFile::encode(const QStringList &lines, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi: {
        // Line by line, so a stray character sends only its own line down the slow path.
        const QByteArray name = codePage().toLatin1();
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += encodeAnsi(line, name) + "\r\n";
        return bytes;
    }
    case TextEncoding::Utf8Bom:
        return utf8Bom + joinLines(lines).toUtf8();
    case TextEncoding::Utf16LE:
        return utf16LEBom + QStringEncoder(QStringConverter::Utf16LE).encode(joinLines(lines));
    case TextEncoding::Utf16BE:
        return utf16BEBom + QStringEncoder(QStringConverter::Utf16BE).encode(joinLines(lines));
    }
    return {};
}

void setCodePage(const QString &name)
{
    if (!QStringDecoder(name.toLatin1().constData()).isValid())
        throw Error(QStringLiteral("Unknown code page: %1").arg(name));
    QMutexLocker lock(&codePageMutex);
    currentCodePage = name;
}

QString codePage()
{
    QMutexLocker lock(&codePageMutex);
    return currentCodePage;
}

TextFile TextFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    if (file.size() > MaxBytes)
        throw Error(QStringLiteral("Refused to read %1: it is larger than %2 MiB").arg(path).arg(MaxBytes >> 20));
    QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return decode(std::move(bytes));
}

TextFile TextFile::decode(QByteArray bytes)
{
    TextFile result;
    if (bytes.startsWith(utf8Bom)) {
        result.encoding = TextEncoding::Utf8Bom;
        bytes.remove(0, utf8Bom.size());
    } else if (bytes.startsWith(utf16LEBom)) {
        result.encoding = TextEncoding::Utf16LE;
        bytes.remove(0, utf16LEBom.size());
    } else if (bytes.startsWith(utf16BEBom)) {
        result.encoding = TextEncoding::Utf16BE;
        bytes.remove(0, utf16BEBom.size());
    }
    result.lines = splitLines(decodeText(bytes, result.encoding));
    return result;
}

void TextFile::write(const QString &path, const QStringList &lines, TextEncoding encoding)
{
    const QByteArray bytes = encode(lines, encoding);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace support
