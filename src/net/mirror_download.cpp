/*
 * Downloads one file over HTTP or HTTPS, asking mirror after mirror until a copy passes the
 * checks. get takes the next source from MirrorSet, has fetch write it into a fresh PartFile, lets
 * the guard compare the part, and only then renames it into place. A problem comes back as text
 * and costs the mirror its turn, while an abort or a write that fails during the transfer is
 * thrown. fetch and its libcurl callbacks share one Transfer, where a write callback that stops
 * leaves its reason.
 */
#include "net/mirror_download.h"

#include "net/part_file.h"
#include "support/error.h"
#include "trust/catalogue_index.h"
#include "trust/download_guard.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace net {

using support::Error;

namespace {

// Lives through both attempts of one fetch, so received still counts the first attempt's bytes
// when the second appends to the same sink. The pointers are borrowed from fetch's caller.
struct Transfer
{
    QFile *sink = nullptr;
    qint64 received = 0; // in the part, resumed bytes included
    qint64 limit = -1; // the most the part may hold
    bool overLimit = false;
    bool writeFailed = false;
    const TransferObserver *observer = nullptr;
    const std::atomic<bool> *abort = nullptr;
    qint64 offset = 0; // where this request started
    qint64 reportedNow = -1;
};

// libcurl takes a return other than length as a failed write and ends the transfer; the flag set
// before it tells fetch which case it was. A block that would pass the limit is not written at
// all: with limit 1000 and 900 received, a block of 200 leaves the part at 900.
size_t onWrite(char *data, size_t, size_t length, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    if (transfer->limit >= 0 && transfer->received + qint64(length) > transfer->limit) {
        transfer->overLimit = true;
        return 0;
    }
    if (transfer->sink->write(data, qint64(length)) != qint64(length)) {
        transfer->writeFailed = true;
        return 0;
    }
    transfer->received += qint64(length);
    return length;
}

// libcurl calls this even while no data moves, so an abort also ends a stalled transfer; the
// nonzero return gives CURLE_ABORTED_BY_CALLBACK. A request resumed at 600 that has brought 50
// bytes reports 650, and a count equal to the last one told is skipped.
int onProgress(void *userdata, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    if (*transfer->abort)
        return 1;
    const qint64 now = transfer->offset + downloaded;
    if (transfer->observer->progress && now != transfer->reportedNow) {
        transfer->reportedNow = now;
        transfer->observer->progress(now, 0);
    }
    return 0;
}

// A transfer that broke off midway, which a Range request may complete.
bool resumable(CURLcode code)
{
    switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

// Whether the mirror is asked at all: with verification on, only for what the accepted index
// lists (and the index itself); anything else the FTP server answers, and the guard refuses.
bool indexVouches(const trust::DownloadGuard *guard, const QString &remotePath)
{
    if (!guard || !guard->isOn())
        return true;
    const QString prefix = guard->root() + QLatin1Char('/');
    if (!remotePath.startsWith(prefix))
        return false;
    const QString relative = remotePath.mid(prefix.size());
    if (relative == trust::IndexFileName || relative == trust::IndexSignatureFileName)
        return true;
    // Null until an index is accepted; until then only the two index files above may come from a
    // mirror.
    const std::shared_ptr<const trust::CatalogueIndex> index = guard->index();
    return index && index->find(relative);
}

} // namespace

MirrorDownloads::MirrorDownloads()
{
    m_curl = curl_easy_init();
    if (!m_curl)
        throw Error(QStringLiteral("The network library could not create a connection"));
}

MirrorDownloads::~MirrorDownloads()
{
    curl_easy_cleanup(m_curl);
}

bool MirrorDownloads::get(MirrorSet &mirrors, const trust::DownloadGuard *guard, const QString &remotePath,
    const QString &localPath, const Download &bounds, const TransferObserver &observer, const std::atomic<bool> &abort,
    int timeoutMs)
{
    if (!indexVouches(guard, remotePath))
        return false;
    // Each mirror gets a new part, so bytes of one are never joined to bytes of another, and a
    // failed part is deleted at the end of its turn. When place throws, the mirror is not refused.
    for (auto source = mirrors.next(remotePath); source; source = mirrors.next(remotePath, source->mirror)) {
        PartFile part(localPath);
        QString problem = fetch(mirrors, source->url, remotePath, part, bounds, observer, abort, timeoutMs);
        if (problem.isEmpty())
            problem = part.refusal(guard, remotePath);
        if (problem.isEmpty()) {
            part.place();
            return true;
        }
        mirrors.refuse(source->mirror, problem);
    }
    return false;
}

QString MirrorDownloads::fetch(const MirrorSet &mirrors, const QByteArray &url, const QString &remotePath,
    PartFile &part, const Download &bounds, const TransferObserver &observer, const std::atomic<bool> &abort,
    int timeoutMs)
{
    CURL *curl = m_curl;
    Transfer transfer;
    transfer.sink = &part.file();
    // Expected 500 under a ceiling of 1000 gives 500; an unknown size (negative) gives 1000.
    transfer.limit
        = bounds.expectedSize >= 0 && bounds.expectedSize < bounds.ceiling ? bounds.expectedSize : bounds.ceiling;
    transfer.observer = &observer;
    transfer.abort = &abort;
    const QByteArray caFile = QFile::encodeName(mirrors.caFile());
    const QByteArray pinnedKey = mirrors.pinnedPublicKey().toUtf8();
    const QString name = QUrl::fromEncoded(url).toDisplayString(QUrl::RemoveUserInfo);
    // Rounded up to whole seconds, so 1500 ms gives 2; rounded down, 500 ms would give 0, which
    // turns libcurl's low-speed check off.
    const long timeoutS = long((timeoutMs + 999) / 1000);

    // A transfer that breaks off is resumed once where it stopped.
    for (int attempt = 1;; ++attempt) {
        curl_easy_reset(curl); // options only; the open connection stays
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
        // The whole transfer has no time limit, only standing still has: less than 1 byte a second
        // for timeoutS seconds ends it with a timeout, which may be resumed.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeoutS);
        // As for FTPS: the host name is always checked; a pinned key stands in for the chain of
        // authorities unless a CA file names them too.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, pinnedKey.isEmpty() || !caFile.isEmpty() ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        if (!pinnedKey.isEmpty())
            curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, pinnedKey.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        // 0 on the first attempt; after a break at 600 bytes the second asks for the rest from
        // byte 600.
        transfer.offset = transfer.received;
        if (transfer.offset > 0)
            curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, curl_off_t(transfer.offset));

        if (observer.begin)
            observer.begin(remotePath, TransferDirection::Download);
        const CURLcode code = curl_easy_perform(curl);
        if (observer.end)
            observer.end(code == CURLE_OK);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

        if (code == CURLE_ABORTED_BY_CALLBACK)
            throw Error(QStringLiteral("Transfer aborted"));
        // Both flags are looked at before the code, which shows either case only as a write error.
        // A failing local disk is thrown, since the next mirror would meet it too.
        if (transfer.writeFailed)
            throw Error(QStringLiteral("Cannot write %1: %2").arg(part.file().fileName(), part.file().errorString()));
        if (transfer.overLimit) {
            return bounds.expectedSize >= 0 && bounds.expectedSize <= bounds.ceiling
                ? QStringLiteral("%1: more than %2 bytes").arg(name).arg(bounds.expectedSize)
                : QStringLiteral("%1: more than the %2 bytes allowed").arg(name).arg(bounds.ceiling);
        }
        if (code != CURLE_OK) {
            // Without a first byte there is nothing to continue, and a second break is final for
            // this mirror.
            if (attempt == 1 && transfer.received > 0 && resumable(code))
                continue;
            QString text = QString::fromUtf8(curl_easy_strerror(code));
            if (errorBuffer[0] && QString::fromUtf8(errorBuffer) != text)
                text += QStringLiteral(": ") + QString::fromUtf8(errorBuffer);
            return QStringLiteral("%1: %2").arg(name, text);
        }
        // CURLOPT_FAILONERROR catches only 400 and above, and redirects are not followed, so a 301
        // ends here. A resumed request needs 206: a 200 stands for the file from its beginning,
        // which does not fit behind the bytes already in the part.
        if (status != (transfer.offset > 0 ? 206 : 200))
            return QStringLiteral("%1: HTTP status %2").arg(name).arg(status);
        if (bounds.expectedSize >= 0 && transfer.received != bounds.expectedSize)
            return QStringLiteral("%1: received %2 of %3 bytes")
                .arg(name)
                .arg(transfer.received)
                .arg(bounds.expectedSize);
        return {};
    }
}

} // namespace net
