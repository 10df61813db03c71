// A relative path from the server or from a file, joined onto a folder as every file operation
// does, and resolved as on Windows in a small tree whose names differ only in letter case.
#include "fuzz_check.h"

#include "support/error.h"
#include "support/safe_path.h"
#include "support/win_path.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The canonical path has its symbolic links resolved, so a temporary folder reached through a link
// can't upset the prefix comparisons below.
const QString &tree()
{
    static const QTemporaryDir dir;
    static const QString path = [] {
        for (const char *folder : {"Files/17/res_mods", "files/Mods", "INF_FILES", "a/b/c"})
            FUZZ_CHECK(QDir(dir.path()).mkpath(QLatin1String(folder)));
        return QDir(dir.path()).canonicalPath();
    }();
    return path;
}

// The added slash keeps "/base2/x" from counting as inside "/base"; the folder itself doesn't
// count either.
bool isInside(const QString &path, const QString &folder)
{
    return QDir::cleanPath(path).startsWith(folder + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString relative = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<QStringList> parts = support::safeParts(relative);
    const std::optional<QString> joined = support::safeJoin(QStringLiteral("/base"), relative);
    // The three functions must agree on whether a path is acceptable, because callers may use any
    // one of them.
    FUZZ_CHECK(support::isSafeRelative(relative) == parts.has_value());
    FUZZ_CHECK(joined.has_value() == parts.has_value());

    QString resolved;
    bool refused = false;
    try {
        resolved = support::resolveCaseInsensitive(tree(), relative);
    } catch (const support::Error &) {
        refused = true;
    }

    // A path without safe parts must also be refused by the resolver, except the empty path, which
    // may resolve to the tree itself.
    if (!parts) {
        FUZZ_CHECK(refused || (relative.isEmpty() && resolved == tree()));
        return 0;
    }
    FUZZ_CHECK(!parts->isEmpty());
    for (const QString &part : *parts) {
        FUZZ_CHECK(!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."));
        FUZZ_CHECK(!part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\')));
        FUZZ_CHECK(!part.contains(QLatin1Char(':')));
        for (const QChar c : part)
            FUZZ_CHECK(c.unicode() >= 0x20);
    }
    // Parts "a" and "b" must give "/base/a/b", whichever separators the input used.
    FUZZ_CHECK(*joined == QStringLiteral("/base/") + parts->join(QLatin1Char('/')));
    FUZZ_CHECK(isInside(*joined, QStringLiteral("/base")));
    FUZZ_CHECK(!refused && isInside(resolved, tree()));
    return 0;
}
