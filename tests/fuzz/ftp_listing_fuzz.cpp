// A listing reply, split into lines as the FTP connection does, each read as an MLSD line and as
// a LIST line (Unix or DOS form).
#include "fuzz_check.h"

#include "net/ftp_listing.h"

#include <QTimeZone>

namespace {

void checkEntry(const net::FtpEntry &entry)
{
    FUZZ_CHECK(!entry.name.isEmpty() && entry.name != QLatin1String(".") && entry.name != QLatin1String(".."));
    FUZZ_CHECK(!entry.modified.isValid() || entry.modified.timeZone() == QTimeZone::utc());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    for (const QByteArray &part : fuzz::bytes(data, size).split('\n')) {
        const QByteArray trimmed = part.endsWith('\r') ? part.chopped(1) : part;
        if (trimmed.isEmpty())
            continue;
        const QString line = QString::fromUtf8(trimmed);
        net::FtpEntry entry;
        if (net::parseMlsdLine(line, entry))
            checkEntry(entry);
        if (net::parseListLine(line, entry, now))
            checkEntry(entry);
    }
    return 0;
}
