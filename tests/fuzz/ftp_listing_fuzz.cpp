// A listing reply, read as the FTP connection reads it: as MLSD and as LIST (Unix or DOS form),
// in chunks as they arrive. Where the chunks end must not change what is read.
#include "fuzz_check.h"

#include "net/ftp_listing.h"

#include <QTimeZone>

#include <algorithm>

namespace {

void checkEntry(const net::FtpEntry &entry)
{
    FUZZ_CHECK(!entry.name.isEmpty() && entry.name != QLatin1String(".") && entry.name != QLatin1String(".."));
    FUZZ_CHECK(!entry.modified.isValid() || entry.modified.timeZone() == QTimeZone::utc());
}

bool sameEntries(const QList<net::FtpEntry> &a, const QList<net::FtpEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].size != b[i].size || a[i].isDirectory != b[i].isDirectory
            || a[i].isLink != b[i].isLink || a[i].modified != b[i].modified)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    const QByteArray reply = fuzz::bytes(data, size);
    constexpr qsizetype maxEntries = 50;
    for (const auto format : {net::ListingParser::Format::Mlsd, net::ListingParser::Format::List}) {
        net::ListingParser whole(format, maxEntries, now);
        const bool wholeTaken = whole.feed(reply) && whole.finish();
        for (const net::FtpEntry &entry : whole.entries())
            checkEntry(entry);
        FUZZ_CHECK(whole.entries().size() <= maxEntries);

        // Chunks of 1 to 8 bytes, their lengths taken from the reply itself.
        net::ListingParser chunked(format, maxEntries, now);
        bool chunksTaken = true;
        for (qsizetype at = 0; at < reply.size() && chunksTaken;) {
            const qsizetype length = std::min<qsizetype>(1 + quint8(reply[at]) % 8, reply.size() - at);
            chunksTaken = chunked.feed(QByteArrayView(reply).sliced(at, length));
            at += length;
        }
        chunksTaken = chunksTaken && chunked.finish();
        FUZZ_CHECK(chunksTaken == wholeTaken);
        FUZZ_CHECK(sameEntries(chunked.entries(), whole.entries()));
    }
    return 0;
}
