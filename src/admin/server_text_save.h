#pragma once

#include "net/server_write.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace admin {

// One server file of a whole-text save: the operator's edited copy of it.
struct ServerText
{
    QString name; // on the server
    QString localCopy;
    QStringList baseline; // the file as the operator loaded it
    QStringList text; // what the operator saves
};

// The console's whole-text saves: each text replaces its server file, all of them or none.
// A file that is no longer what the operator loaded (another operator saved it meanwhile) is
// overwritten only when ask(name) says so; a "no" writes nothing at all and returns false. The
// check and the writes run under the operators' lock, the questions outside it. A file keeps
// its encoding; a new one is 8-bit. Throws support::Error.
bool SaveServerTexts(net::FtpConnection &ftp, QList<ServerText> files, const std::function<bool(const QString &)> &ask,
    const net::LockTiming &timing, const net::WriteLog &log);

// The question asked before another operator's version of name is overwritten.
QString ServerTextChangedQuestion(const QString &name);

} // namespace admin
