#pragma once

#include <QString>

namespace core {

struct AppContext;

// The remembered serial of the last accepted index, so an older one put back is refused.
inline const QString AcceptedIndexSerialFile = QStringLiteral("IndexSerial.txt");

struct IndexVerification
{
    bool on = false; // a catalogue key is configured
    bool accepted = false;
    QString refusal; // why the index was refused
};

// With a catalogue key ([catalogue] publicKeys= or one compiled in), fetches Index.txt and its
// signature over the main connection at ServerRoot and checks them. Accepted, every download of
// the player's connections is checked against the index from then on, and its serial is kept in
// the data folder; refused, every such download is refused naming why, so that nothing changes
// this time. Logs the outcome either way. Without a key it does nothing. Needs DataDir.
IndexVerification VerifyCatalogueIndex(AppContext &context);

} // namespace core
