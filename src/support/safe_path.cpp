#include "support/safe_path.h"

#include <QRegularExpression>

namespace support {

namespace {

// A part Windows would read as something other than a plain name in the current folder:
// ".." and its variants ("...", ".. ": Windows drops trailing dots and spaces), a drive or
// stream (":"), or control characters (a NUL would cut the path short).
bool isPlainName(QStringView part)
{
    if (part.contains(QLatin1Char(':')))
        return false;
    for (QChar c : part) {
        if (c.unicode() < 0x20)
            return false;
    }
    qsizetype end = part.size();
    while (end > 0 && (part[end - 1] == QLatin1Char('.') || part[end - 1] == QLatin1Char(' ')))
        --end;
    return end > 0;
}

} // namespace

std::optional<QStringList> safeParts(const QString &relative)
{
    // A leading separator makes the path absolute ("\x") or a network path ("\\srv\x").
    if (relative.isEmpty() || relative.front() == QLatin1Char('/') || relative.front() == QLatin1Char('\\'))
        return std::nullopt;

    QStringList parts;
    // Doubled separators ("a\\b") are read as one, as Windows does. Split by hand: this runs
    // for every path a merge or an extraction places, and a regular expression cost more than
    // the rest of the check.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != QLatin1Char('/') && relative[i] != QLatin1Char('\\'))
            continue;
        const QStringView part = QStringView(relative).mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (!isPlainName(part))
            return std::nullopt;
        parts.append(part.toString());
    }
    // "." or "./" name the base itself, which is never a valid target for a file operation.
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

bool isSafeRelative(const QString &relative)
{
    return safeParts(relative).has_value();
}

bool isPlainFileName(const QString &name)
{
    // What Windows refuses in a file name, so a name taken here works on both systems.
    static const QString refused = QStringLiteral("<>:\"/\\|?*");
    if (name.trimmed().isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 32 || refused.contains(c))
            return false;
    }
    // Windows opens the device instead of a file of that name.
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"), QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        return false;
    const std::optional<QStringList> parts = safeParts(name);
    return parts && parts->size() == 1 && parts->first() == name;
}

std::optional<QString> safeJoin(const QString &base, const QString &relative)
{
    const std::optional<QStringList> parts = safeParts(relative);
    if (!parts)
        return std::nullopt;
    const QString joined = parts->join(QLatin1Char('/'));
    if (base.isEmpty())
        return joined;
    return base.endsWith(QLatin1Char('/')) ? base + joined : base + QLatin1Char('/') + joined;
}

} // namespace support
