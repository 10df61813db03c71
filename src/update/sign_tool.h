#pragma once

#include <QStringList>

class QTextStream;

namespace update {

// varnok-sign: makes a signing key, signs an update for the server and checks a signed one.
//   keygen KEYFILE                      a new key (mode 0600, never overwritten or printed);
//                                       prints the varnok.ini line that trusts it
//   sign --key KEYFILE --kind KIND --version "Varnok v 1.0.3" FILE
//                                       writes Update_<KIND>.txt and .sig beside FILE and
//                                       checks them again
//   verify --public-key KEY MANIFEST FILE
// (index and verify-index, for the catalogue index, are trust::runIndexTool's.)
// arguments include the program name. Returns the exit code: 0 done, 1 failed, 2 usage.
int runSignTool(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace update
