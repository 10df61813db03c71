#pragma once

#include <QString>
#include <QStringList>

namespace community {

// The server change list's text before the start-up has loaded ServerLog.log.
QString ServerChangesPlaceholder(); // an empty line, then "Not available..."

// The lines of the server's change log (ServerLog.log as the start-up downloaded it); the
// placeholder's lines when the file cannot be read.
QStringList ReadServerChanges(const QString &file);

// Varnok's own version history, newest version first: a heading "Version <number>" and lines
// beginning "- Add: ", "- Fix: " or "- Optimize: ".
QStringList ApplicationChangeHistory();

} // namespace community
