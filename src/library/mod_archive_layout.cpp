/*
 * Decides from the name alone whether an archive entry may be extracted. Both tests split the name
 * with safeParts, refuse it when that yields nothing, and compare the leading parts whatever their
 * letter case.
 */
#include "library/mod_archive_layout.h"

#include "library/mod_record.h"
#include "support/safe_path.h"

namespace library {

bool IsModArchiveEntry(const QString &entryName, const QString &modNumber)
{
    const std::optional<QStringList> parts = support::safeParts(entryName);
    if (!parts || parts->isEmpty() || !isModNumber(modNumber))
        return false;
    // The parts do not show a trailing separator, so a folder is recognised from the raw name.
    const bool folder = entryName.endsWith(QLatin1Char('/')) || entryName.endsWith(QLatin1Char('\\'));
    const auto is
        = [](const QString &part, const QString &name) { return part.compare(name, Qt::CaseInsensitive) == 0; };
    const QString &top = parts->first();
    if (parts->size() == 1)
        return folder
            && (is(top, QStringLiteral("Files")) || is(top, QStringLiteral("INF_INFO"))
                || is(top, QStringLiteral("INF_FILES")));
    const QString &second = parts->at(1);
    // For mod 12, "Files/12/a/b" passes at any depth and "Files/12.opt3" only as a file;
    // "Files/123/a" fails, since whole parts are compared.
    if (is(top, QStringLiteral("Files")))
        return is(second, modNumber)
            || (parts->size() == 2 && !folder && is(second, modNumber + QStringLiteral(".opt3")));
    if (is(top, QStringLiteral("INF_INFO")) || is(top, QStringLiteral("INF_FILES")))
        return parts->size() == 2 && !folder && is(second, modNumber + QStringLiteral(".inf"));
    return false;
}

bool IsPreviewArchiveEntry(const QString &entryName)
{
    const std::optional<QStringList> parts = support::safeParts(entryName);
    return parts && !parts->isEmpty()
        && (parts->first().compare(QLatin1String("IMG"), Qt::CaseInsensitive) == 0
            || parts->first().compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0);
}

} // namespace library
