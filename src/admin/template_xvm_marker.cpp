/*
 * Puts one marker into the XVM line of a mod's option definition: the file is loaded, or an empty
 * definition is created, then the line is set and the result saved.
 */
#include "admin/template_xvm_marker.h"

#include "library/mod_record.h"
#include "options/option_definition.h"
#include "support/error.h"
#include "support/win_path.h"

#include <QFileInfo>

namespace admin {

void SetTemplateXvmMarker(const QString &dataDir, const QString &modNumber, const QString &marker)
{
    // The number becomes part of a file name, so it is checked before any path is built from it.
    if (!library::isModNumber(modNumber))
        throw support::Error(QStringLiteral("No mod number: ") + modNumber);
    const QString path
        = support::resolveCaseInsensitive(dataDir, QStringLiteral("Admin/Templates/") + modNumber + ".opt3");
    const bool exists = QFileInfo(path).isFile();
    if (!exists && marker.isEmpty())
        return;
    options::OptionDefinition definition;
    if (exists) {
        definition = options::OptionDefinition::load(path);
    } else {
        support::makePathCaseInsensitive(dataDir, QStringLiteral("Admin/Templates"));
        definition = options::OptionDefinition::create(options::EditorLineCount);
    }
    definition.setLine(options::XvmFlagLine, marker);
    definition.save(path);
}

} // namespace admin
