// Index.txt, the signed list of the server tree: only well-formed indexes with safe relative
// paths are read, an accepted one reads back the same, and nothing unsigned is accepted.
#include "fuzz_check.h"

#include "trust/catalogue_index.h"
#include "update/signing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const update::KeyPair key = update::generateKeyPair();
    const QByteArray input = fuzz::bytes(data, size);

    if (const std::optional<trust::CatalogueIndex> index = trust::parseIndex(input)) {
        for (qsizetype i = 0; i < index->entries.size(); ++i) {
            const trust::IndexEntry &entry = index->entries[i];
            FUZZ_CHECK(trust::isIndexPath(entry.path) && !entry.path.startsWith(QLatin1Char('/')));
            FUZZ_CHECK(entry.size >= 0 && entry.sha256.size() == 32);
            FUZZ_CHECK(index->find(entry.path) == &index->entries[i]);
        }
        FUZZ_CHECK(trust::formatIndex(*index) == input);
    }
    // The input as index and as signature: neither is signed by the key.
    for (const auto &[index, signature] : {std::pair {input, QByteArray()}, std::pair {QByteArray("x"), input}}) {
        const trust::IndexCheck check = trust::checkSignedIndex(index, signature, {key.publicKey}, 0);
        FUZZ_CHECK(!check.index && !check.refusal.isEmpty());
    }
    return 0;
}
