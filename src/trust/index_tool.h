#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

class QTextStream;

namespace trust {

// varnok-sign's commands for the catalogue index:
//   index DIR --key KEYFILE             hashes a local copy of a server tree and writes
//                                       DIR/Index.txt and DIR/Index.txt.sig, with a serial above
//                                       the one of the index it replaces
//   verify-index DIR [--public-key KEY] checks the tree against its index, and the signature
//                                       when a key is given
// arguments include the program name. Returns the exit code (0 done, 1 failed, 2 usage), or -1
// when the command is none of these.
int runIndexTool(const QStringList &arguments, QTextStream &out, QTextStream &err);

// The seed of a key file made by varnok-sign keygen; nullopt, with why in problem, when it
// cannot be read or is none.
std::optional<QByteArray> readSigningKey(const QString &keyFile, QString *problem = nullptr);

// The serial of a new index after previous: above it, and at least the current time in seconds,
// so that indexes made by different tools and machines still grow.
quint64 nextSerial(quint64 previous);

} // namespace trust
