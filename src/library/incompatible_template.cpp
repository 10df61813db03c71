/*
 * Reads and writes one list of lines per mod under Admin/Templates in the data folder. A template
 * without content is represented by having no file, so loading returns an empty list for it.
 */
#include "library/incompatible_template.h"

#include "library/catalogue.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFile>
#include <QFileInfo>

namespace library {

namespace {

QString templatePath(const QString &dataDir, const QString &modNumber)
{
    // The number becomes part of a file name, so it is checked before any path is built from it.
    if (!isModNumber(modNumber))
        throw support::Error(QStringLiteral("No mod number: ") + modNumber);
    return support::resolveCaseInsensitive(dataDir, QStringLiteral("Admin/Templates/") + modNumber + ".inc");
}

} // namespace

QStringList LoadIncompatibleTemplate(const QString &dataDir, const QString &modNumber)
{
    const QString path = templatePath(dataDir, modNumber);
    return QFileInfo(path).isFile() ? support::TextFile::read(path).lines : QStringList();
}

void SaveIncompatibleTemplate(const QString &dataDir, const QString &modNumber, QStringList lines)
{
    const QString path = templatePath(dataDir, modNumber);
    // Only blank lines at the end go: "a", "", "b", "" is saved as "a", "", "b", while a list of
    // blanks deletes the file.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw support::Error(QStringLiteral("Cannot delete ") + path);
        return;
    }
    support::makePathCaseInsensitive(dataDir, QStringLiteral("Admin/Templates"));
    support::TextFile::write(path, lines, support::TextEncoding::Ansi);
}

} // namespace library
