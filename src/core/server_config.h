#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace core {

class RuntimeLog;

// The keyed scrambler that hides the fields of default.gcf. Writer and reader must agree on
// these three values; changing any of them makes every existing default.gcf unreadable.
inline constexpr quint8 ScrambleKeyByte = 0xA7;
inline constexpr quint16 ScrambleMultiplier = 0x9E37; // odd, so every step is invertible
inline constexpr quint16 ScrambleAddend = 0x7F4A;

// The text as UTF-8, scrambled byte by byte, as upper-case hexadecimal text.
QString ServerFieldScramble(const QString &text, quint8 key = ScrambleKeyByte);
// The reverse; case-insensitive, a lone last character is ignored. An empty text when the
// input is not hexadecimal.
QString ServerFieldUnscramble(const QString &hex, quint8 key = ScrambleKeyByte);

// The transport security of the configured server: the main connection takes it, and every
// connection that follows the main connection's account takes it from there.
enum class TransportSecurity { None, Explicit, Implicit };
QString transportSecurityName(TransportSecurity security); // "NOSSL", "ExpSSL", "ImpSSL"
TransportSecurity transportSecurityFromName(const QString &name); // unknown text: None

inline constexpr char ServerConfigFileName[] = "default.gcf";
inline constexpr char ServerUnprotected[] = "FREE";

// The contents of default.gcf.
struct ServerConfig
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString serverRoot;
    QString protection = QString::fromLatin1(ServerUnprotected); // or the server password
    QString adminPassword;
    TransportSecurity transportSecurity = TransportSecurity::None;
    std::optional<QString> installFolderName; // absent: the default data folder
    QString nickName;

    bool isProtected() const { return protection != QLatin1String(ServerUnprotected); }
};

// Reads the lines of a default.gcf. Throws support::Error (the start-up shows it and stops) when
// the file has fewer than 12 lines, its hidden block yields fewer than 7 fields, or the port is
// not a port number. A display name that cannot be read becomes "Unknow", with a log line.
// An empty or missing install folder name (field 8) leaves installFolderName absent.
ServerConfig parseServerConfig(const QStringList &gcfLines, RuntimeLog &log);

// Reads default.gcf from the configuration folder; nullopt when there is none.
// Throws support::Error as parseServerConfig does, and when the file cannot be read.
std::optional<ServerConfig> readServerConfigFile(const QString &configFolder, RuntimeLog &log);

// The writer's side. Line 11: the nine fields, each ended by CR LF, scrambled. Throws
// support::Error when a field holds a line break, which would shift the fields after it.
QString scrambleServerFields(const ServerConfig &config);
// Random text of the given length from "0" to "9" and "A" to "G".
QString fillerLine(int length);
// The 18 lines of default.gcf: the hidden block, the display name and filler around them.
QStringList buildServerConfigLines(const ServerConfig &config);

} // namespace core
