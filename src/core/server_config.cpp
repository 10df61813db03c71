/*
 * Reads and writes the server configuration, a file of fixed line positions in which one line
 * carries all connection fields and another the display name, both scrambled. Reading unscrambles
 * the block, splits it into fields and checks them before filling a ServerConfig; writing joins
 * the fields, scrambles them and surrounds the result with random filler. Both directions share
 * the same register step and the same field order, so a change to one side has to be made on the
 * other. Damaged connection data throws, while an unreadable display name is only logged and
 * replaced.
 */
#include "core/server_config.h"

#include "core/runtime_log.h"
#include "support/error.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

namespace core {

namespace {

const int LineCount = 18;
const int HiddenBlockLine = 11;
const int NickNameLine = 17;
const int RequiredFieldCount = 7; // fields 7 and 8 are optional

// The values are line positions inside the unscrambled block. scrambleServerFields lists its
// fields in this same order, and a new field can only go at the end without moving the others.
enum Field { Host, Port, User, Password, ServerRoot, Protection, AdminPassword, Security, InstallFolder };

// The sum is widened to 32 bits before multiplying, and even the largest inputs fit there; the
// cast then keeps the low 16 bits. With reg 0x00A7 and c 0x41 the result is 0xE122.
quint16 nextRegister(quint16 reg, quint8 c)
{
    return static_cast<quint16>((quint32(reg) + c) * ScrambleMultiplier + ScrambleAddend);
}

int hexDigit(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// nullopt tells "not hexadecimal" apart from an empty field.
std::optional<QString> unscramble(const QString &hex, quint8 key)
{
    QByteArray plain;
    plain.reserve(hex.size() / 2);
    quint16 reg = key;
    // Takes two digits per step; the bound i + 1 keeps a lone last digit from being read as half a
    // pair.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const auto c = static_cast<quint8>(high * 16 + low);
        plain.append(static_cast<char>(c ^ (reg >> 8)));
        // The register advances with the scrambled byte c, not the plain one. Both directions know
        // that byte, so they run through the same register values.
        reg = nextRegister(reg, c);
    }
    // A U+FEFF opening the text is content, which QString::fromUtf8 would drop as a byte-order mark.
    return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom).decode(plain);
}

// The hidden block's lines, as a text file would split them: no empty line after the last break.
QStringList splitFieldLines(const QString &block)
{
    if (block.isEmpty())
        return {};
    // CR LF stands first in the pattern so that the pair counts as one break and not as two with
    // an empty field between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = block.split(lineBreak);
    // Removes just the piece after the final break. An empty last field survives: "NOSSL", CR LF,
    // CR LF splits into "NOSSL" and two empty strings, of which one is dropped and one stays as
    // the field.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString gcfError(const QString &problem)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(ServerConfigFileName), problem);
}

} // namespace

QString ServerFieldScramble(const QString &text, quint8 key)
{
    const QByteArray plain = text.toUtf8();
    QByteArray scrambled;
    scrambled.reserve(plain.size());
    quint16 reg = key;
    // The high byte of the register masks each byte. With the default key, "AA" becomes "41A0":
    // the first mask is 0x00, and the register then turns to 0xE122, so the second is 0xE1 and
    // 0x41 becomes 0xA0.
    for (const char byte : plain) {
        const auto c = static_cast<quint8>(static_cast<quint8>(byte) ^ (reg >> 8));
        scrambled.append(static_cast<char>(c));
        reg = nextRegister(reg, c);
    }
    return QString::fromLatin1(scrambled.toHex().toUpper());
}

QString ServerFieldUnscramble(const QString &hex, quint8 key)
{
    // Folds the failure into an empty string; a caller that must tell it from an empty text uses
    // unscramble directly.
    return unscramble(hex, key).value_or(QString());
}

QString transportSecurityName(TransportSecurity security)
{
    switch (security) {
    case TransportSecurity::Explicit:
        return QStringLiteral("ExpSSL");
    case TransportSecurity::Implicit:
        return QStringLiteral("ImpSSL");
    case TransportSecurity::None:
        break;
    }
    return QStringLiteral("NOSSL");
}

TransportSecurity transportSecurityFromName(const QString &name)
{
    if (name == QLatin1String("ExpSSL"))
        return TransportSecurity::Explicit;
    if (name == QLatin1String("ImpSSL"))
        return TransportSecurity::Implicit;
    return TransportSecurity::None;
}

ServerConfig parseServerConfig(const QStringList &gcfLines, RuntimeLog &log)
{
    // Line indexes count from 0, so 11 lines are too few and 12 are just enough to reach the
    // block.
    if (gcfLines.size() <= HiddenBlockLine)
        throw support::Error(
            gcfError(QStringLiteral("the file has %1 lines, the server settings are missing").arg(gcfLines.size())));
    // A block that is not hexadecimal comes back as empty text, gives no fields and so ends in the
    // same error as a block that is too short.
    const QStringList fields = splitFieldLines(ServerFieldUnscramble(gcfLines[HiddenBlockLine]));
    if (fields.size() < RequiredFieldCount)
        throw support::Error(gcfError(QStringLiteral("the server settings are damaged")));

    ServerConfig config;
    bool portOk = false;
    config.port = fields[Port].toInt(&portOk);
    if (!portOk || config.port < 1 || config.port > 65535)
        throw support::Error(gcfError(QStringLiteral("the server port is not a port number")));

    config.host = fields[Host];
    config.user = fields[User];
    config.password = fields[Password];
    config.serverRoot = fields[ServerRoot];
    config.protection = fields[Protection];
    config.adminPassword = fields[AdminPassword];
    // The count is compared with the field's own index: a block of 7 fields ends before Security
    // and keeps the default from ServerConfig.
    if (fields.size() > Security)
        config.transportSecurity = transportSecurityFromName(fields[Security]);
    // The writer stores an absent folder name as an empty field, so an empty field has to read
    // back as absent.
    if (fields.size() > InstallFolder && !fields[InstallFolder].isEmpty())
        config.installFolderName = fields[InstallFolder];

    // A file too short for the name line is treated like an unreadable name. An empty name that
    // unscrambles correctly is accepted as it is.
    const auto nickName
        = gcfLines.size() > NickNameLine ? unscramble(gcfLines[NickNameLine], ScrambleKeyByte) : std::nullopt;
    if (nickName) {
        config.nickName = *nickName;
    } else {
        config.nickName = QStringLiteral("Unknow");
        log.LogLine(QStringLiteral("Fehler beim entschlüsseln des ServerNickName...wird ignoriert"));
    }
    return config;
}

std::optional<ServerConfig> readServerConfigFile(const QString &configFolder, RuntimeLog &log)
{
    const QString path = QDir(configFolder).filePath(QLatin1String(ServerConfigFileName));
    // Having no file is an ordinary result, told apart from a file that exists but fails to read
    // or parse, which throws.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return parseServerConfig(support::TextFile::read(path).lines, log);
}

QString scrambleServerFields(const ServerConfig &config)
{
    const QStringList fields = {config.host, QString::number(config.port), config.user, config.password,
        config.serverRoot, config.protection, config.adminPassword, transportSecurityName(config.transportSecurity),
        config.installFolderName.value_or(QString())};
    QString block;
    for (const QString &field : fields) {
        if (field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')))
            throw support::Error(QStringLiteral("A server setting must not contain a line break"));
        // The last field gets its break too; splitFieldLines counts on that to keep an empty last
        // field.
        block += field + QStringLiteral("\r\n");
    }
    return ServerFieldScramble(block);
}

QString fillerLine(int length)
{
    static const QString alphabet = QStringLiteral("0123456789ABCDEFG");
    // The characters start uninitialised, so the loop below has to assign each one. The length
    // must not be negative.
    QString line(length, Qt::Uninitialized);
    for (QChar &ch : line)
        ch = alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    return line;
}

QStringList buildServerConfigLines(const ServerConfig &config)
{
    const QString block = scrambleServerFields(config);
    QStringList lines;
    // Filler lines are made as long as the hidden block, whose length varies with the fields: two
    // hexadecimal digits for each UTF-8 byte.
    for (int i = 0; i < LineCount; ++i) {
        if (i == HiddenBlockLine)
            lines.append(block);
        else if (i == NickNameLine)
            lines.append(ServerFieldScramble(config.nickName));
        else
            lines.append(fillerLine(block.size()));
    }
    return lines;
}

} // namespace core
