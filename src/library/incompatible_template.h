#pragma once

#include <QString>
#include <QStringList>

namespace library {

// The incompatibility list an administrator prepares for a mod's upload:
// DataDir\Admin\Templates\<n>.inc, one ModNumber per line.

// The lines of the list, empty when there is none. Throws support::Error when it cannot be read.
QStringList LoadIncompatibleTemplate(const QString &dataDir, const QString &modNumber);

// Writes the lines (8-bit); without lines the file is deleted, so the upload publishes no list.
// Trailing empty lines do not count. Throws support::Error for a modNumber that is no mod number
// or when the file cannot be written.
void SaveIncompatibleTemplate(const QString &dataDir, const QString &modNumber, QStringList lines);

} // namespace library
