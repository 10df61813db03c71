#include "admin/server_log_book.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>

namespace admin {

QStringList LogCategoryCaptions()
{
    return {QStringLiteral("update"), QStringLiteral("remove"), QStringLiteral("new mod"), QStringLiteral("fix"),
        QStringLiteral("none")};
}

QString ModLogEntry(LogCategory kind, const QString &modName, const QString &category)
{
    QString prefix;
    switch (kind) {
    case LogCategory::Update:
        prefix = QStringLiteral("Updated: ");
        break;
    case LogCategory::Remove:
        prefix = QStringLiteral("Removed: ");
        break;
    case LogCategory::NewMod:
        prefix = QStringLiteral("New Mod: ");
        break;
    case LogCategory::Fix:
        prefix = QStringLiteral("Fixed: ");
        break;
    case LogCategory::None:
        return {};
    }
    return prefix + modName + QStringLiteral(" [") + category + QLatin1Char(']');
}

QString SkinLogEntry(const QString &country, const QString &type, const QString &skin)
{
    return QStringLiteral("New Skin: ") + country + QLatin1Char('/') + type + QStringLiteral(" : ") + skin;
}

QString UserSkinLogEntry(const QString &country, const QString &type, const QString &skin)
{
    return QStringLiteral("New User Skin: ") + country + QLatin1Char('/') + type + QStringLiteral(" : ") + skin;
}

QString ServerLogHeading(const QDate &day)
{
    QString date = QLocale().toString(day, QLocale::ShortFormat);
    date.replace(QLatin1Char('-'), QLatin1Char('.')).replace(QLatin1Char('/'), QLatin1Char('.'));
    return QLatin1Char(' ') + date;
}

net::ServerFileChange ServerLogChange(const QString &heading, const QString &entry, EntryRepeat repeat)
{
    // The log is read line by line: an entry that held a line break would come back as two lines
    // and never be recognised as written.
    QString line = entry;
    line.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
    // How often the entry stood in the log before this writer added it; shared by the copies
    // of the change that net::updateServerFile applies.
    auto before = std::make_shared<std::optional<qsizetype>>();
    return [heading, line, before, repeat](QStringList &lines) {
        // A log edited by hand may have lost the heading's leading blank.
        const QString day = heading.trimmed();
        const bool hasHeading
            = std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.trimmed() == day; });
        if (!hasHeading)
            lines << QString() << heading;
        if (line.isEmpty())
            return;
        const qsizetype count = lines.count(line);
        if (!before->has_value())
            *before = repeat == EntryRepeat::Once && count > 0 ? -1 : count;
        if (count <= **before)
            lines.append(line);
    };
}

void WriteServerLog(net::FtpConnection &ftp, const QString &localCopy, const QString &entry, const QDate &day,
    const net::WriteLog &log, EntryRepeat repeat)
{
    net::updateServerFile(ftp, QString::fromLatin1(ServerLogFileName), localCopy,
        ServerLogChange(ServerLogHeading(day), entry, repeat), log);
}

} // namespace admin
