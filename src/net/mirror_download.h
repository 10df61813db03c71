#pragma once

#include "net/ftp_connection.h"
#include "net/mirror_set.h"

#include <atomic>

namespace net {

class PartFile;

// The mirror side of one FtpConnection: its own libcurl easy handle, so that the connection to
// a mirror is kept between files (HTTP/2 where the mirror offers it, else HTTP/1.1 keep-alive).
class MirrorDownloads
{
public:
    MirrorDownloads();
    ~MirrorDownloads();
    MirrorDownloads(const MirrorDownloads &) = delete;
    MirrorDownloads &operator=(const MirrorDownloads &) = delete;

    // Fetches remotePath (absolute) from the first usable mirror into localPath, within bounds
    // and, with a guard, matching the signed index, as FtpConnection::get does. A mirror that
    // fails is left out for the rest of the run and the next one tried. False when no mirror
    // served it (the FTP server is asked then); throws support::Error when the transfer was
    // aborted or the local file cannot be written.
    bool get(MirrorSet &mirrors, const trust::DownloadGuard *guard, const QString &remotePath, const QString &localPath,
        const Download &bounds, const TransferObserver &observer, const std::atomic<bool> &abort, int timeoutMs);

private:
    // Empty when the part holds the whole file, else why not.
    QString fetch(const MirrorSet &mirrors, const QByteArray &url, const QString &remotePath, PartFile &part,
        const Download &bounds, const TransferObserver &observer, const std::atomic<bool> &abort, int timeoutMs);

    void *m_curl = nullptr; // CURL *
};

} // namespace net
