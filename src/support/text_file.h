#pragma once

#include <QString>
#include <QStringList>

namespace support {

// How a text file is encoded on disk. A file is written back in the encoding it was read in.
enum class TextEncoding {
    Ansi, // 8-bit code page (see setCodePage), no byte-order mark
    Utf8Bom, // UTF-8 with byte-order mark
    Utf16LE, // UTF-16 little endian with byte-order mark
    Utf16BE, // UTF-16 big endian with byte-order mark
};

struct TextFile
{
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi;

    // Text files come from the server or grow with use; none is meant to be this large, and one
    // that is would cost the memory of several copies while it is decoded and split.
    static constexpr qint64 MaxBytes = qint64(16) << 20;

    // Reads a file into lines (CR LF, LF or lone CR end a line; a final line ending adds no
    // empty line). The encoding follows the byte-order mark, else the 8-bit code page.
    // Throws support::Error when the file cannot be read or is larger than MaxBytes.
    static TextFile read(const QString &path);

    // Writes lines with CR LF after every line (the last one too), in the given encoding,
    // atomically: the old file stays intact when writing fails. Throws support::Error.
    static void write(const QString &path, const QStringList &lines, TextEncoding encoding);

    // Writes back in the encoding the file was read in.
    void save(const QString &path) const { write(path, lines, encoding); }

    // What read and write do between the bytes on disk and the lines.
    static TextFile decode(QByteArray bytes);
    static QByteArray encode(const QStringList &lines, TextEncoding encoding);
};

// The end of a file that grows without bound (a game or program log): its last whole lines, at
// most maxBytes of them on disk, read without loading the rest; leftOutLines counts the lines
// before them. The encoding follows the byte-order mark as with TextFile::read.
struct TextTail
{
    QStringList lines;
    qint64 leftOutLines = 0;
};
TextTail readLastLines(const QString &path, qint64 maxBytes);

// The 8-bit code page for files without byte-order mark (a setting; default "windows-1252").
void setCodePage(const QString &name);
QString codePage();

} // namespace support
