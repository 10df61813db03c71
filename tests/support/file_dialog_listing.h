#pragma once

#include <QString>
#include <QStringList>

// The files (not folders) Qt's own file dialog lists in folder when a picker is given that
// filter in the prompter's form, sorted by name.
QStringList filesTheFileDialogLists(const QString &folder, const QString &prompterFilter);
