#include "net/ftp_connection.h"

#include "net/connection_budget.h"
#include "net/mirror_download.h"
#include "net/part_file.h"
#include "support/error.h"
#include "support/text_file.h"
#include "trust/download_guard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>

namespace net {

using support::Error;

// What one curl_easy_perform() needs beyond the options every request shares,
// and what its callbacks work with.
struct detail::FtpRequest
{
    QByteArray url;
    bool noBody = false;
    QByteArray customRequest;
    QList<QByteArray> quote;
    QIODevice *sink = nullptr; // receives the body; nullptr discards it
    // Takes the body instead of sink, as it arrives (a listing); false stops the transfer.
    std::function<bool(const char *data, qint64 length)> consume;
    // Downloads: what arrived, the size known beforehand or named by the 150 reply (-1: not
    // known), and the most that may arrive; more stops the transfer.
    qint64 received = 0;
    qint64 expectedSize = -1;
    qint64 ceiling = -1; // -1: unbounded
    bool overCeiling = false;
    QIODevice *source = nullptr; // upload data
    bool append = false;
    // Set for transfers the observer hears about.
    bool observed = false;
    TransferDirection direction = TransferDirection::Download;
    QString remotePath;
    qint64 reportedNow = -1;
    qint64 reportedTotal = -1;

    const TransferObserver *observer = nullptr;
    const std::atomic<bool> *abort = nullptr;
    QString lastReply;
    QString firstRefusal; // the first reply from 400 on
    bool noRoom = false; // an extra connection found the server full
};

namespace {

// libcurl's global set-up is not thread-safe, so it runs once, before the
// first handle, whichever thread makes it.
void initCurlOnce()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        throw Error(QStringLiteral("The network library could not be initialised"));
}

// Failures after which the session itself is still good: they concern one
// file or command (libcurl reconnects by itself if it closed the socket).
bool keepsSession(CURLcode code)
{
    switch (code) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_FILESIZE_EXCEEDED:
        return true;
    default:
        return false;
    }
}

// A server that allows no further connection from this address answers 421 (vsftpd, pyftpdlib,
// pure-ftpd), or 530 in place of its greeting (ProFTPD's MaxConnectionsPerHost); libcurl reports
// the first as a time-out and the second as a strange greeting, before any password was sent.
bool isConnectionLimit(int code, int responseCode)
{
    return (code != CURLE_OK && responseCode == 421) || (code == CURLE_WEIRD_SERVER_REPLY && responseCode == 530);
}

bool isRefusal(const QString &reply)
{
    return reply.startsWith(QLatin1Char('4')) || reply.startsWith(QLatin1Char('5'));
}

size_t onWrite(char *data, size_t, size_t length, void *userdata)
{
    auto *request = static_cast<detail::FtpRequest *>(userdata);
    request->received += qint64(length);
    const qint64 limit
        = request->expectedSize >= 0 && (request->ceiling < 0 || request->expectedSize < request->ceiling)
        ? request->expectedSize
        : request->ceiling;
    if (limit >= 0 && request->received > limit) {
        request->overCeiling = true;
        return 0; // libcurl ends the transfer with a write error
    }
    if (request->consume)
        return request->consume(data, qint64(length)) ? length : 0;
    if (!request->sink)
        return length;
    return request->sink->write(data, qint64(length)) == qint64(length) ? length : 0;
}

size_t onRead(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *request = static_cast<detail::FtpRequest *>(userdata);
    const qint64 n = request->source->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// Every server reply passes here; the last one explains a failure better
// than libcurl's summary alone.
size_t onHeader(char *data, size_t, size_t length, void *userdata)
{
    auto *request = static_cast<detail::FtpRequest *>(userdata);
    const QString line = QString::fromUtf8(data, qsizetype(length)).trimmed();
    // The final line of a reply is "NNN text"; "NNN-" lines continue it.
    const bool finalLine = line.size() >= 3 && line.at(0).isDigit() && line.at(1).isDigit() && line.at(2).isDigit()
        && (line.size() == 3 || line.at(3) == QLatin1Char(' '));
    if (finalLine) {
        request->lastReply = line;
        if (request->expectedSize < 0 && request->sink)
            request->expectedSize = announcedTransferSize(line);
        if (isRefusal(line) && request->firstRefusal.isEmpty())
            request->firstRefusal = line;
    }
    return length;
}

int onProgress(
    void *userdata, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto *request = static_cast<detail::FtpRequest *>(userdata);
    if (*request->abort)
        return 1;
    const bool down = request->direction == TransferDirection::Download;
    const qint64 now = down ? downloaded : uploaded;
    const qint64 total = down ? downloadTotal : uploadTotal;
    // libcurl calls this often without progress; report changes only.
    if (request->observer->progress && (now != request->reportedNow || total != request->reportedTotal)) {
        request->reportedNow = now;
        request->reportedTotal = total;
        request->observer->progress(now, total);
    }
    return 0;
}

// Which setting of varnok.ini answers a refused server certificate.
QString tlsSettingHint(int code)
{
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral(" (the server's certificate is not trusted: give its authority in caFile= or its key in "
                              "pinnedPublicKey= under [server] in varnok.ini)");
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral(" (the server's key is not the one in pinnedPublicKey= under [server] in varnok.ini)");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral(" (caFile= under [server] in varnok.ini names no readable PEM file)");
    default:
        return {};
    }
}

int secondsCeil(int ms)
{
    return (ms + 999) / 1000;
}

std::atomic_bool abortOnMisuse {false};

QString currentThreadName()
{
    QThread *thread = QThread::currentThread();
    if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
        return QStringLiteral("the UI thread");
    if (thread && !thread->objectName().isEmpty())
        return QStringLiteral("thread %1").arg(thread->objectName());
    return QStringLiteral("thread %1").arg(quintptr(QThread::currentThreadId()));
}

} // namespace

void FtpConnection::setAbortOnMisuse(bool abort)
{
    abortOnMisuse = abort;
}

FtpConnection::InFlight::InFlight(FtpConnection &connection)
    : m_connection(connection)
{
    const QString caller = currentThreadName();
    QString running;
    {
        const std::lock_guard lock(connection.m_inFlightMutex);
        if (connection.m_inFlightThread.isEmpty()) {
            connection.m_inFlightThread = caller;
            return;
        }
        running = connection.m_inFlightThread;
    }
    const QString text
        = QStringLiteral("Programming error: %1 was used by %2 while its request from %3 was still "
                         "running%4")
              .arg(connection.m_name, caller, running,
                  caller == running ? QStringLiteral(" (re-entered from a nested event loop)") : QString());
    if (connection.m_misuseReport)
        connection.m_misuseReport(QStringLiteral("ERROR: ") + text);
    if (abortOnMisuse) {
        qCritical("%s", qPrintable(text));
        std::abort();
    }
    throw Error(text);
}

FtpConnection::InFlight::~InFlight()
{
    const std::lock_guard lock(m_connection.m_inFlightMutex);
    m_connection.m_inFlightThread.clear();
}

FtpConnection::FtpConnection(FtpSettings settings)
    : m_settings(std::move(settings))
{
    initCurlOnce();
}

FtpConnection::~FtpConnection()
{
    closeSession(); // no observer call: what it reports into may be gone already
}

void FtpConnection::connect()
{
    {
        const InFlight closing(*this);
        closeSession();
    }
    checkHost();
    m_session = m_settings;

    // Logging in, then asking the folder we landed in (libcurl sends PWD).
    detail::FtpRequest request;
    request.url = url(QStringLiteral("/"), true);
    request.noBody = true;
    run(request);

    char *entryPath = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_FTP_ENTRY_PATH, &entryPath);
    const QString entry = entryPath ? QString::fromUtf8(entryPath) : QString();
    m_currentDir = entry.startsWith(QLatin1Char('/')) ? entry : QStringLiteral("/");
    m_mlsdUnsupported = false;
    m_connected = true;
}

void FtpConnection::connectWhenNeeded(const QString &folder)
{
    {
        const InFlight closing(*this);
        closeSession();
    }
    checkHost();
    m_session = m_settings;
    m_mlsdUnsupported = false;
    m_currentDir = QStringLiteral("/");
    m_connected = true;
    m_currentDir = absolutePath(folder, true);
}

// The host goes into a URL: a name or an IPv4 address, nothing else.
void FtpConnection::checkHost() const
{
    const QString &host = m_settings.host;
    const bool validHost = !host.isEmpty() && std::all_of(host.begin(), host.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('.') || c == QLatin1Char('-');
    });
    if (!validHost)
        throw Error(QStringLiteral("Invalid server host name \"%1\"").arg(m_settings.host));
}

void FtpConnection::disconnect()
{
    const InFlight closing(*this);
    closeSession();
    m_mirrorDownloads.reset(); // and the connection to the mirror
    if (m_observer.disconnected)
        m_observer.disconnected();
}

void FtpConnection::closeSession()
{
    const std::lock_guard lock(m_sessionMutex);
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
    closeControlConnection();
    m_connected = false;
}

void FtpConnection::closeControlConnection()
{
    if (!m_multi)
        return;
    curl_multi_cleanup(m_multi); // closes the cached control connection with QUIT
    m_multi = nullptr;
    if (m_session.budget)
        m_session.budget->closed(this);
}

bool FtpConnection::closeIfIdle(std::chrono::milliseconds idleFor)
{
    const std::unique_lock lock(m_sessionMutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_multi || m_session.extraConnection
        || std::chrono::steady_clock::now() - m_idleSince < idleFor)
        return false;
    // The budget that asks keeps its own count.
    curl_multi_cleanup(m_multi);
    m_multi = nullptr;
    return true;
}

QString FtpConnection::budgetKey() const
{
    return m_session.host + QLatin1Char(':') + QString::number(m_session.port);
}

// Runs one request through this connection's own multi handle, which keeps the control
// connection between requests. Driving it ourselves with a short poll avoids the full second
// that curl_easy_perform of libcurl 7.88 often waits before it opens an FTP data connection.
//
// A request that has to open a control connection first asks the budget for room. A login that
// meets the server's connection limit teaches the budget the limit, and the request waits for
// room and tries again, for as long as a silent server would be waited for.
int FtpConnection::transfer(void *curl, detail::FtpRequest &request)
{
    const int timeoutMs = m_session.readTimeoutMs > 0 ? m_session.readTimeoutMs : FtpSettings::defaultReadTimeoutMs;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::shared_ptr<ConnectionBudget> &budget = m_session.budget;
    for (;;) {
        if (!m_multi) {
            if (budget && !budget->open(this, budgetKey(), m_session.extraConnection)) {
                request.noRoom = true;
                return CURLE_COULDNT_CONNECT;
            }
            if (!(m_multi = curl_multi_init())) {
                if (budget)
                    budget->closed(this);
                return CURLE_OUT_OF_MEMORY;
            }
        }
        CURLM *multi = m_multi;
        if (curl_multi_add_handle(multi, curl) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_OK;
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
            if (running && curl_multi_poll(multi, nullptr, 0, 10, nullptr) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
        }
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                result = message->data.result;
        curl_multi_remove_handle(multi, curl);

        long responseCode = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
        if (!budget || !isConnectionLimit(result, int(responseCode)))
            return result;
        closeControlConnection();
        budget->refused(budgetKey());
        if (m_session.extraConnection || std::chrono::steady_clock::now() >= giveUp)
            return result;
        // The server may still count a connection that closed a moment ago.
        ConnectionBudget::pause(std::chrono::milliseconds(50));
        request.lastReply.clear();
        request.firstRefusal.clear();
    }
}

void FtpConnection::changeDirectory(const QString &path)
{
    const QString target = absolutePath(path, true);
    quote({"CWD " + target.toUtf8()});
    m_currentDir = target;
}

qint64 FtpConnection::size(const QString &name)
{
    const QString path = absolutePath(name);
    detail::FtpRequest request;
    request.url = url(path, false);
    request.noBody = true;
    const int code = perform(request);
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return -1;
    if (code != CURLE_OK)
        fail(code);

    curl_off_t length = -1;
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0)
        throw Error(QStringLiteral("The server did not report the size of %1").arg(path));
    return length;
}

Download Download::text(qint64 knownSize)
{
    return {std::max<qint64>(knownSize, -1), support::TextFile::MaxBytes};
}

Download Download::file(qint64 knownSize)
{
    return {std::max<qint64>(knownSize, -1), UnknownSizeCeiling};
}

Download Download::playersText(qint64 knownSize)
{
    Download bounds = text(knownSize);
    bounds.writtenByPlayers = true;
    return bounds;
}

qint64 FtpConnection::sizeForDownload(const QString &name)
{
    if (!m_settings.guard || !m_settings.guard->index())
        return size(name);
    const std::optional<trust::IndexEntry> entry = m_settings.guard->entry(absolutePath(name));
    return entry ? entry->size : -1;
}

bool FtpConnection::holds(const QString &name, const QString &localPath) const
{
    return m_settings.guard && m_settings.guard->holds(absolutePath(name), localPath);
}

QString FtpConnection::sizeRefusal(const QString &path, const Download &bounds, const QString &text) const
{
    const std::optional<trust::IndexEntry> entry
        = m_settings.guard && !bounds.writtenByPlayers ? m_settings.guard->entry(path) : std::nullopt;
    return entry && entry->size == bounds.expectedSize
        ? QStringLiteral("%1: does not match the signed index (%2)").arg(path, text)
        : text;
}

void FtpConnection::get(const QString &name, const QString &localPath, const Download &bounds)
{
    if (getFromMirrors(name, localPath, bounds))
        return;
    const QString path = absolutePath(name);
    PartFile part(localPath);
    detail::FtpRequest request;
    request.url = url(path, false);
    request.sink = &part.file();
    request.observed = true;
    request.remotePath = path;
    request.expectedSize = bounds.expectedSize;
    request.ceiling = bounds.ceiling;
    const int code = perform(request);
    // A server that sends more than it may is cut off; one that ends early, even with a reply
    // that calls the transfer complete, has not sent the file.
    const auto received = [&] { return QStringLiteral("%1: received %2 of %3 bytes").arg(name).arg(request.received); };
    if (request.overCeiling) {
        const bool pastExpected = request.expectedSize >= 0 && request.expectedSize <= request.ceiling;
        throw Error(pastExpected
                ? sizeRefusal(path, bounds, received().arg(request.expectedSize))
                : QStringLiteral("%1: received more than the %2 bytes allowed").arg(name).arg(request.ceiling));
    }
    if (code != CURLE_OK)
        fail(code);
    if (request.expectedSize >= 0 && request.received != request.expectedSize)
        throw Error(sizeRefusal(path, bounds, received().arg(request.expectedSize)));
    if (const QString refusal = part.refusal(bounds.writtenByPlayers ? nullptr : m_settings.guard.get(), path);
        !refusal.isEmpty())
        throw Error(refusal);
    part.place();
}

bool FtpConnection::getFromMirrors(const QString &name, const QString &localPath, const Download &bounds)
{
    return (!bounds.writtenByPlayers && holds(name, localPath)) || getFromMirror(absolutePath(name), localPath, bounds);
}

// Files the players write themselves change on the FTP server only.
bool FtpConnection::getFromMirror(const QString &path, const QString &localPath, const Download &bounds)
{
    if (!m_settings.mirrors || bounds.writtenByPlayers || !m_settings.mirrors->usable())
        return false;
    const InFlight running(*this);
    if (!m_mirrorDownloads)
        m_mirrorDownloads = std::make_unique<MirrorDownloads>();
    m_abort = false;
    const int timeoutMs = m_settings.readTimeoutMs > 0 ? m_settings.readTimeoutMs : FtpSettings::defaultReadTimeoutMs;
    return m_mirrorDownloads->get(
        *m_settings.mirrors, m_settings.guard.get(), path, localPath, bounds, m_observer, m_abort, timeoutMs);
}

void FtpConnection::put(const QString &localPath, const QString &name)
{
    // Some servers lose the end of an upload and still confirm it (a TLS 1.3 data connection
    // closed while the server's session tickets sit unread is reset, and what the server had
    // not yet read is gone). The stored size tells; such an upload is sent once more. A server
    // that does not tell the size (a drop folder) is taken at its word.
    const qint64 expected = QFileInfo(localPath).size();
    for (int attempt = 1;; ++attempt) {
        upload(localPath, name, false);
        qint64 stored = -1;
        try {
            stored = size(name);
        } catch (const Error &) {
            // Not told: taken at its word, like a server without SIZE.
        }
        if (stored < 0 || stored == expected)
            return;
        if (attempt == 2) {
            throw Error(QStringLiteral("The server stored %1 of %2 bytes of %3")
                            .arg(stored)
                            .arg(expected)
                            .arg(absolutePath(name)));
        }
    }
}

void FtpConnection::append(const QString &localPath, const QString &name)
{
    upload(localPath, name, true);
}

void FtpConnection::upload(const QString &localPath, const QString &name, bool append)
{
    const QString path = absolutePath(name);
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(localPath, file.errorString()));

    detail::FtpRequest request;
    request.url = url(path, false);
    request.source = &file;
    request.append = append;
    request.observed = true;
    request.direction = TransferDirection::Upload;
    request.remotePath = path;
    run(request);
}

void FtpConnection::remove(const QString &name)
{
    quote({"DELE " + absolutePath(name).toUtf8()});
}

void FtpConnection::makeDirectory(const QString &name)
{
    quote({"MKD " + absolutePath(name).toUtf8()});
}

void FtpConnection::removeDirectory(const QString &name)
{
    quote({"RMD " + absolutePath(name).toUtf8()});
}

void FtpConnection::rename(const QString &from, const QString &to)
{
    quote({"RNFR " + absolutePath(from).toUtf8(), "RNTO " + absolutePath(to).toUtf8()});
}

QList<FtpEntry> FtpConnection::list(const QString &folder)
{
    const QString path = absolutePath(folder, true);
    QList<FtpEntry> entries;
    if (!m_mlsdUnsupported) {
        const int code = fetchListing(path, "MLSD", entries);
        if (code == CURLE_OK)
            return entries;
        // 500/502: the server does not know MLSD; remember it for this session.
        if (m_lastResponseCode != 500 && m_lastResponseCode != 502)
            fail(code);
        m_mlsdUnsupported = true;
        entries.clear();
    }
    if (const int code = fetchListing(path, {}, entries); code != CURLE_OK)
        fail(code);
    return entries;
}

int FtpConnection::fetchListing(const QString &folder, const QByteArray &command, QList<FtpEntry> &entries)
{
    ListingParser parser(
        command.isEmpty() ? ListingParser::Format::List : ListingParser::Format::Mlsd, MaxListingEntries);
    bool tooManyEntries = false;
    detail::FtpRequest request;
    request.url = url(folder, true);
    request.customRequest = command;
    request.ceiling = MaxListingBytes;
    request.consume = [&](const char *data, qint64 length) {
        tooManyEntries = !parser.feed(QByteArrayView(data, length));
        return !tooManyEntries;
    };
    const int code = perform(request);
    if (request.overCeiling || tooManyEntries || (code == CURLE_OK && !parser.finish())) {
        throw Error(QStringLiteral("The listing of %1 has more than the %2 entries or %3 MiB allowed")
                        .arg(folder)
                        .arg(MaxListingEntries)
                        .arg(MaxListingBytes >> 20));
    }
    entries = parser.takeEntries();
    return code;
}

void FtpConnection::quote(const QList<QByteArray> &commands)
{
    detail::FtpRequest request;
    request.url = url(QStringLiteral("/"), true);
    request.noBody = true;
    // A refused quoted command makes libcurl drop the control connection.
    // "*" tells it to carry on, and the refusal is judged here instead, so
    // e.g. an MKD of a folder that exists costs no new login.
    for (const QByteArray &command : commands)
        request.quote.append('*' + command);
    run(request);
    if (!request.firstRefusal.isEmpty())
        throw Error(QStringLiteral("%1 refused (server: %2)")
                        .arg(QString::fromUtf8(commands.join("; ")), request.firstRefusal));
}

QString FtpConnection::absolutePath(const QString &name, bool emptyIsCurrent) const
{
    // Every operation resolves its names first, so this is also where a
    // closed session is refused.
    if (!m_connected)
        throw Error(QStringLiteral("Not connected"));
    // A line break would end the command and start another one on the
    // control connection.
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')) || name.contains(QChar(0)))
        throw Error(QStringLiteral("Refused a remote name containing a line break: %1")
                        .arg(QString(name)
                                 .replace(QLatin1Char('\r'), QLatin1String("\\r"))
                                 .replace(QLatin1Char('\n'), QLatin1String("\\n"))
                                 .replace(QChar(0), QLatin1String("\\0"))));
    if (name.isEmpty() && !emptyIsCurrent)
        throw Error(QStringLiteral("Empty remote file name"));

    QStringList parts;
    if (!name.startsWith(QLatin1Char('/')))
        parts = m_currentDir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != QLatin1String(".")) {
            parts.append(part);
        }
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QByteArray FtpConnection::url(const QString &absPath, bool directory) const
{
    QByteArray result = m_session.tls == TlsMode::Implicit ? "ftps://" : "ftp://";
    result += m_session.host.toUtf8() + ':' + QByteArray::number(m_session.port);
    // "%2F" makes the path absolute instead of relative to the login folder.
    result += "/%2F";
    QList<QByteArray> parts;
    for (const QString &part : absPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray raw = part.toUtf8();
        char *escaped = curl_easy_escape(nullptr, raw.constData(), int(raw.size()));
        parts.append(escaped);
        curl_free(escaped);
    }
    result += parts.join('/');
    if (directory)
        result += '/';
    return result;
}

int FtpConnection::perform(detail::FtpRequest &request)
{
    const InFlight running(*this);
    const std::lock_guard lock(m_sessionMutex);
    const auto idleAgain = qScopeGuard([this] { m_idleSince = std::chrono::steady_clock::now(); });
    if (!m_curl) {
        m_curl = curl_easy_init();
        if (!m_curl)
            throw Error(QStringLiteral("The network library could not create a connection"));
    } else {
        curl_easy_reset(m_curl); // options only; the open connection stays
    }
    CURL *curl = m_curl;
    const int timeoutMs = m_session.readTimeoutMs > 0 ? m_session.readTimeoutMs : FtpSettings::defaultReadTimeoutMs;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // we run on worker threads
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    // Credentials go as options so that no URL ever carries the password.
    const QByteArray user = m_session.user.toUtf8();
    const QByteArray password = m_session.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    // libcurl caches every address it resolves by host and port, and walks the whole cache after
    // each transfer. Every passive data connection has a port of its own, so over thousands of
    // transfers the walk grew with the catalogue and became most of the CPU of a first start.
    // The data connections go to the control connection's address, which needs no lookup.
    curl_easy_setopt(curl, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L); // falls back to PASV by itself
    // Absolute paths in every command: no CWD round trips, and no state
    // that a reconnect could lose.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, 5L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, long(m_settings.keepAliveIntervalS));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(secondsCeil(timeoutMs)));
    // A transfer that moves nothing for the read time-out has stalled.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(secondsCeil(timeoutMs)));
    if (m_session.tls == TlsMode::Explicit)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The host name is always checked. A pinned key is itself the trust in the server: it stands
    // in for the chain of authorities unless a CA file names them too.
    const QByteArray caFile = QFile::encodeName(m_session.caFile);
    const QByteArray pinnedKey = m_session.pinnedPublicKey.toUtf8();
    const bool checkChain = pinnedKey.isEmpty() || !caFile.isEmpty();
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, checkChain ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!pinnedKey.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, pinnedKey.constData());

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &request);
    // Always a write function: the default one prints to stdout.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);

    if (request.noBody)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (!request.customRequest.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.customRequest.constData());
    curl_slist *quote = nullptr;
    for (const QByteArray &command : request.quote)
        quote = curl_slist_append(quote, command.constData());
    if (quote)
        curl_easy_setopt(curl, CURLOPT_QUOTE, quote);
    // libcurl would ask SIZE before each download: a round trip per file, which dominates
    // fetching thousands of small ones. get() checks the size itself, against the size the
    // caller knows from a listing or the one the 150 reply names.
    if (request.sink)
        curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    if (request.source) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &onRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, &request);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.source->size()));
        if (request.append)
            curl_easy_setopt(curl, CURLOPT_APPEND, 1L);
    }
    if (request.observed) {
        m_abort = false;
        request.observer = &m_observer;
        request.abort = &m_abort;
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
        if (m_observer.begin)
            m_observer.begin(request.remotePath, request.direction);
    }

    const CURLcode code = CURLcode(transfer(curl, request));
    curl_slist_free_all(quote);
    long responseCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    m_lastResponseCode = int(responseCode);

    if (code != CURLE_OK) {
        m_failure = errorText(code, QString::fromUtf8(errorBuffer), request);
        if (!keepsSession(code))
            closeControlConnection(); // its place is another connection's now
    }
    if (request.observed && m_observer.end)
        m_observer.end(code == CURLE_OK);
    return code;
}

QString FtpConnection::errorText(int code, const QString &detail, const detail::FtpRequest &request) const
{
    // libcurl's summary of the code, then its details, then the server's reply.
    if (request.noRoom)
        return QStringLiteral("The server allows no further connection from this address");
    QString text = code == CURLE_ABORTED_BY_CALLBACK ? QStringLiteral("Transfer aborted")
        : isConnectionLimit(code, request.lastReply.left(3).toInt())
        ? QStringLiteral("The server refused the connection")
        : QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    if (!detail.isEmpty() && detail != text)
        text += QStringLiteral(": ") + detail;
    if (code == CURLE_WRITE_ERROR && request.sink)
        text += QStringLiteral(" (%1)").arg(request.sink->errorString());
    text += tlsSettingHint(code);
    // A reply from 400 on says why the server refused.
    if (isRefusal(request.lastReply))
        text += QStringLiteral(" (server: %1)").arg(request.lastReply);
    // Credentials never reach a log, even if a server echoes them. (A very
    // short password would turn ordinary words into asterisks.)
    if (m_session.password.size() >= 4)
        text.replace(m_session.password, QStringLiteral("******"));
    return text;
}

void FtpConnection::run(detail::FtpRequest &request)
{
    if (const int code = perform(request); code != CURLE_OK)
        fail(code);
}

void FtpConnection::fail(int code)
{
    if (!keepsSession(CURLcode(code)))
        m_connected = false;
    throw Error(m_failure);
}

} // namespace net
