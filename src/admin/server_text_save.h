#pragma once

#include "net/server_write.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace admin {

// The console's whole-text saves (an operator's edited copy of a server file): the text
// replaces the server file `name` (through localCopy), unless the server's file is no longer
// what the operator loaded (baseline): then ask decides whether to overwrite it (false: nothing
// is written, returns false). The comparison and the upload run under the operators' lock; the
// question waits outside it. The file keeps its encoding; a new one is 8-bit. Throws
// support::Error.
bool SaveServerText(net::FtpConnection &ftp, const QString &name, const QString &localCopy, QStringList baseline,
    const QStringList &text, const std::function<bool()> &ask, const net::LockTiming &timing, const net::WriteLog &log);

// The question asked before another operator's version of name is overwritten.
QString ServerTextChangedQuestion(const QString &name);

} // namespace admin
