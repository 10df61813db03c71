#pragma once

#include <QByteArray>
#include <QString>

namespace update {

// Ed25519 detached signatures and SHA-256, one libsodium call each. Keys are raw: a public key
// is 32 bytes, a secret key is the 32-byte seed it is derived from.
inline constexpr int PublicKeyBytes = 32;
inline constexpr int SeedBytes = 32;
inline constexpr int SignatureBytes = 64;

struct KeyPair
{
    QByteArray publicKey;
    QByteArray seed;
};

// A fresh key pair from the system's random source.
KeyPair generateKeyPair();
// The key pair of a seed (32 bytes); the public key is empty for a seed of another length.
KeyPair keyPairFromSeed(const QByteArray &seed);

// The detached signature of message; empty for a seed of the wrong length.
QByteArray sign(const QByteArray &message, const QByteArray &seed);
// True only for a 64-byte signature of exactly these bytes by this 32-byte key.
bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

QByteArray sha256(const QByteArray &bytes);
// The SHA-256 of a file, read in pieces; empty when it cannot be read.
QByteArray sha256OfFile(const QString &path);

// The tools' file access: a whole file of at most limit bytes (false when it cannot be read or
// is larger), and a file written whole or not at all.
bool readFile(const QString &path, qint64 limit, QByteArray &bytes);
bool writeFile(const QString &path, const QByteArray &bytes);

// Decodes strict base64 (no spaces or other characters); empty when it is not.
QByteArray fromStrictBase64(const QByteArray &text);

} // namespace update
