// Update_<kind>.txt, the server's description of a new program: only well-formed descriptions
// with a plain file name are read, and nothing unsigned is ever accepted.
#include "fuzz_check.h"

#include "update/manifest.h"
#include "update/signing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const update::KeyPair key = update::generateKeyPair();
    const QByteArray input = fuzz::bytes(data, size);

    if (const std::optional<update::Manifest> manifest = update::parseManifest(input)) {
        FUZZ_CHECK(update::isPlainFileName(manifest->fileName));
        FUZZ_CHECK(manifest->size > 0 && manifest->sha256.size() == 32);
        const std::optional<update::Manifest> again = update::parseManifest(update::formatManifest(*manifest));
        FUZZ_CHECK(again && again->version == manifest->version && again->fileName == manifest->fileName
            && again->size == manifest->size && again->sha256 == manifest->sha256);
    }
    // The input as description and as signature: neither is signed by the key.
    for (const auto &[manifest, signature] : {std::pair {input, QByteArray()}, std::pair {QByteArray("x"), input}}) {
        const update::ManifestCheck check = update::checkManifest(
            manifest, signature, {key.publicKey}, QStringLiteral("linux-x86_64"), QStringLiteral("Varnok v 9"),
            QStringLiteral("Varnok v 1"));
        FUZZ_CHECK(!check.manifest && !check.refusal.isEmpty());
    }
    return 0;
}
