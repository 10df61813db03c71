/*
 * Wraps the Ed25519 and SHA-256 calls of libsodium and the file access of Qt in functions that
 * work on byte arrays. The functions that call the library run initialise first, so callers need
 * no setup of their own. A wrong length, an unreadable file or malformed base64 is answered with
 * false or an empty result, while a failed library setup throws. The seed is the lasting form of
 * the secret; the longer key is derived from it for each use and then wiped.
 */
#include "update/signing.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>
#include <stdexcept>

namespace update {

namespace {

// libsodium must be set up once before its first use; it is safe to call again from any thread.
void initialise()
{
    // sodium_init gives 0 the first time and 1 when it was already set up, so only a negative
    // result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// The non-const data() detaches a shared array, so writing through this pointer cannot change
// another copy of it.
unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

// The library writes through bare pointers into buffers of these sizes, so a difference has to
// stop the build.
static_assert(crypto_sign_PUBLICKEYBYTES == PublicKeyBytes && crypto_sign_SEEDBYTES == SeedBytes
    && crypto_sign_BYTES == SignatureBytes && crypto_hash_sha256_BYTES == 32);

KeyPair generateKeyPair()
{
    initialise();
    QByteArray seed(SeedBytes, Qt::Uninitialized);
    randombytes_buf(seed.data(), SeedBytes);
    return keyPairFromSeed(seed);
}

KeyPair keyPairFromSeed(const QByteArray &seed)
{
    initialise();
    KeyPair pair;
    if (seed.size() != SeedBytes)
        return pair;
    QByteArray publicKey(PublicKeyBytes, Qt::Uninitialized);
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    crypto_sign_seed_keypair(bytes(publicKey), bytes(secretKey), bytes(seed));
    // The caller needs only the public key. Unlike a plain memset, sodium_memzero is not optimised
    // away.
    sodium_memzero(secretKey.data(), secretKey.size());
    pair.publicKey = publicKey;
    pair.seed = seed;
    return pair;
}

QByteArray sign(const QByteArray &message, const QByteArray &seed)
{
    initialise();
    if (seed.size() != SeedBytes)
        return {};
    QByteArray publicKey(PublicKeyBytes, Qt::Uninitialized);
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    crypto_sign_seed_keypair(bytes(publicKey), bytes(secretKey), bytes(seed));
    QByteArray signature(SignatureBytes, Qt::Uninitialized);
    crypto_sign_detached(bytes(signature), nullptr, bytes(message), message.size(), bytes(secretKey));
    sodium_memzero(secretKey.data(), secretKey.size());
    return signature;
}

bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    initialise();
    // The library gets no lengths for these two and would read past the end of a shorter array.
    if (signature.size() != SignatureBytes || publicKey.size() != PublicKeyBytes)
        return false;
    return crypto_sign_verify_detached(bytes(signature), bytes(message), message.size(), bytes(publicKey)) == 0;
}

QByteArray sha256(const QByteArray &data)
{
    initialise();
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(bytes(digest), bytes(data), data.size());
    return digest;
}

QByteArray sha256OfFile(const QString &path)
{
    initialise();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray piece(1 << 16, Qt::Uninitialized);
    qint64 read = 0;
    // read gives 0 at the end and -1 on an error, and the loop ends on both. The test after it
    // keeps a half-read file from passing as a complete one.
    while ((read = file.read(piece.data(), piece.size())) > 0)
        crypto_hash_sha256_update(&state, bytes(piece), read);
    if (read < 0)
        return {};
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256_final(&state, bytes(digest));
    return digest;
}

QByteArray fromStrictBase64(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // The empty result then fails the seed length check in keyPairFromSeed and sign.
    return decoded ? *decoded : QByteArray();
}

bool readFile(const QString &path, qint64 limit, QByteArray &bytes)
{
    QFile file(path);
    // The size is tested before reading, so a file that is too large is not loaded; one of exactly
    // limit bytes passes. On failure the caller's array stays as it was.
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return false;
    bytes = file.readAll();
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit puts it in place. After a short write
    // commit is skipped, and an existing file keeps its contents.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace update
