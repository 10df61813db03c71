// Catalogue files (Modlist_Server.txt, Modlist_Local.txt, MissedMods.txt): every line read as a
// mod record, as the catalogue lookups do.
#include "fuzz_check.h"

#include "library/mod_record.h"
#include "support/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const support::TextFile file = support::TextFile::decode(fuzz::bytes(data, size));
    for (const QString &line : file.lines) {
        const QStringList fields = library::ParseModRecord(line);
        for (const QString &field : fields)
            FUZZ_CHECK(!field.isEmpty());

        const std::optional<library::ModRecord> record = library::ModRecord::parse(line);
        if (!record)
            continue;
        // The mod number names files in the library.
        FUZZ_CHECK(library::isModNumber(record->ModNumber));
        FUZZ_CHECK(fields.size() >= 4 && record->DisplayName == fields[0] && record->ModNumber == fields[1]
            && record->Category == fields[2] && record->UploadStamp == fields[3]);
    }
    return 0;
}
