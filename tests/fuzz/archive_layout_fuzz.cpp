// The layout check of the server's archives: the first line is the mod number, every further
// line an entry name as an archive stores it.
#include "fuzz_check.h"

#include "library/mod_archive_layout.h"
#include "library/mod_record.h"
#include "support/safe_path.h"

#include <QStringList>

namespace {

bool is(const QString &part, const QString &name)
{
    return part.compare(name, Qt::CaseInsensitive) == 0;
}

// An accepted entry lands in the mod's own library files and folders, nowhere else.
bool insideTheModsLayout(const QStringList &parts, const QString &n)
{
    if (parts.size() == 1)
        return is(parts[0], QStringLiteral("Files")) || is(parts[0], QStringLiteral("INF_INFO"))
            || is(parts[0], QStringLiteral("INF_FILES"));
    if (is(parts[0], QStringLiteral("Files")))
        return is(parts[1], n) || (parts.size() == 2 && is(parts[1], n + QStringLiteral(".opt3")));
    return parts.size() == 2 && (is(parts[0], QStringLiteral("INF_INFO")) || is(parts[0], QStringLiteral("INF_FILES")))
        && is(parts[1], n + QStringLiteral(".inf"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    const QString &n = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &entry = lines.at(i);
        const std::optional<QStringList> parts = support::safeParts(entry);
        if (library::IsModArchiveEntry(entry, n)) {
            FUZZ_CHECK(library::isModNumber(n));
            FUZZ_CHECK(parts && !parts->isEmpty());
            FUZZ_CHECK(insideTheModsLayout(*parts, n));
        }
        if (library::IsPreviewArchiveEntry(entry)) {
            FUZZ_CHECK(parts && !parts->isEmpty());
            FUZZ_CHECK(is(parts->first(), QStringLiteral("IMG")) || is(parts->first(), QStringLiteral("TXT")));
        }
    }
    return 0;
}
