// A mod archive from the server: its entry names listed, then extracted into a library folder.
// Whatever the archive holds, nothing may appear beside that folder, no link inside it, and no
// staging folder may stay behind; an extraction that succeeds has put every file entry in place.
#include "fuzz_check.h"

#include "support/archive.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void checkTree(const QString &target)
{
    QDirIterator it(
        target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        FUZZ_CHECK(!info.isSymLink() && (info.isFile() || info.isDir()));
        FUZZ_CHECK(!info.fileName().startsWith(QLatin1String(".varnok-extract-")));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir root;
    const QDir rootDir(root.path());
    const QString zipPath = rootDir.filePath(QStringLiteral("mod.zip"));
    const QString target = rootDir.filePath(QStringLiteral("library"));
    FUZZ_CHECK(QDir().mkpath(target));
    fuzz::writeFile(zipPath, fuzz::bytes(data, size));

    QStringList names;
    bool listed = true;
    try {
        names = support::archiveEntryNames(zipPath);
    } catch (const support::Error &) {
        listed = false;
    }
    bool extracted = true;
    try {
        support::extractArchive(zipPath, target);
    } catch (const support::Error &) {
        extracted = false;
    }

    FUZZ_CHECK(rootDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        == QStringList({QStringLiteral("library"), QStringLiteral("mod.zip")}));
    checkTree(target);
    // Extraction checks the archive's consistency, listing does not.
    FUZZ_CHECK(listed || !extracted);
    if (extracted) {
        for (const QString &name : std::as_const(names)) {
            if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
                continue;
            FUZZ_CHECK(support::isSafeRelative(name));
            FUZZ_CHECK(QFileInfo(support::resolveCaseInsensitive(target, name)).exists());
        }
    }
    FUZZ_CHECK(QDir(target).removeRecursively());
    return 0;
}
