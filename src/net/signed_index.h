#pragma once

#include "net/server_write.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace net {

class FtpConnection;

// A file the console wrote on the server or removed from it, by its path below the root, the
// folder that holds Index.txt. size and sha256, when known, are what was uploaded: they stand in
// for the server's file when its size agrees.
struct IndexChange
{
    QString path;
    qint64 size = -1;
    QByteArray sha256;
};

// The changes of journalled writes below root (absolute, as ServerRoot); files elsewhere, the
// index and its signature, and paths an index cannot hold are left out.
QList<IndexChange> indexChangesBelow(const QString &root, const QList<WriteJournal::Write> &writes);

// Brings the server's Index.txt in root up to date for changes, so players who verify accept
// them: holding the ServerLock of root it reads a fresh copy of the index, sets the entries of
// the files that are there and drops those of the files that are gone, raises the serial, signs
// with the key in keyFile and puts Index.txt, then its signature (putAtomically). workFolder
// holds the copies. Without keyFile the index cannot be signed: when the server has one, it says
// that players who verify will refuse the change. A server without Index.txt gets none (the
// index of a whole tree is made with varnok-sign index). Returns what went wrong (empty when all
// is well); throws nothing for the index itself, support::Error only for a lost connection.
QString updateSignedIndex(FtpConnection &ftp, const QString &root, const QList<IndexChange> &changes,
    const QString &keyFile, const QString &workFolder, const WriteLog &log = {}, const LockTiming &timing = {});

} // namespace net
