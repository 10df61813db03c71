#pragma once

#include "net/server_write.h"

#include <QList>
#include <QString>

namespace net {

class FtpConnection;

// A file the console just wrote on the server (or removed from it), by its name in the
// connection's current folder, which is the one that holds Index.txt. localCopy, when given, is
// what was uploaded; it stands in for the server's file when their sizes agree.
struct IndexChange
{
    QString name;
    QString localCopy;
};

// Brings the server's Index.txt up to date for changes, so players who verify accept them:
// holding the ServerLock it reads a fresh copy of the index, sets the entries of the files
// that are there and drops those of the files that are gone, raises the serial, signs with the
// key in keyFile and puts Index.txt, then its signature (putAtomically). workFolder holds the
// copies. Without keyFile the index cannot be signed: when the server has one, it says that
// players who verify will refuse the change. A server without Index.txt gets none (the index
// of a whole tree is made with varnok-sign index). Returns what went wrong (empty when all is
// well); throws nothing for the index itself, support::Error only for a lost connection.
QString updateSignedIndex(FtpConnection &ftp, const QList<IndexChange> &changes, const QString &keyFile,
    const QString &workFolder, const WriteLog &log = {}, const LockTiming &timing = {});

} // namespace net
