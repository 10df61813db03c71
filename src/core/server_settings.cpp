/*
 * Loads the server's settings file as plain lines and hands out single lines by position, turning
 * a position outside the file into an error that names the file.
 */
#include "core/server_settings.h"

#include "support/error.h"
#include "support/text_file.h"

namespace core {

QStringList loadServerSettings(const QString &path)
{
    return support::TextFile::read(path).lines;
}

QString serverSetting(const QStringList &settings, int line)
{
    if (line < 0 || line >= settings.size())
        throw support::Error(QStringLiteral("%1 has %2 lines, line %3 is missing")
                                 .arg(QLatin1String(ServerSettingsFileName))
                                 .arg(settings.size())
                                 .arg(line));
    return settings[line];
}

} // namespace core
