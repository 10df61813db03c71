#pragma once

#include <QString>
#include <QStringList>

namespace support {

// The program's visual styles, in the order of the settings window's style list. Each is the
// Fusion style with its own palette; "Madison Dark" is the default.
const QStringList &styleNames();
void applyStyle(const QString &name);

} // namespace support
