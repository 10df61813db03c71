#pragma once

#include "net/ftp_listing.h"

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace trust {
class DownloadGuard;
}

namespace net {

namespace detail {
struct FtpRequest;
}

class ConnectionBudget;
class MirrorDownloads;
class MirrorSet;

enum class TlsMode {
    None, // plain FTP
    Explicit, // ftp:// upgraded with AUTH TLS, control and data encrypted
    Implicit, // ftps://, TLS from the first byte
};

struct FtpSettings
{
    QString host;
    quint16 port = 21;
    QString user;
    QString password;
    int readTimeoutMs = 0; // 0 = defaultReadTimeoutMs
    TlsMode tls = TlsMode::None;
    // The server's certificate is always checked: against the system's authorities, or those of
    // caFile (a PEM bundle) when given; with pinnedPublicKey ("sha256//<base64>", as libcurl
    // takes it) the server's key must be that one, which also trusts a self-signed certificate.
    QString caFile;
    QString pinnedPublicKey;
    int keepAliveIntervalS = 60; // control connection probes during long transfers
    // Shared by the program's connections; none: the connection opens whenever it wants to.
    std::shared_ptr<ConnectionBudget> budget;
    // A helper of a download pool: opens only when the server has room and is never closed for
    // another connection.
    bool extraConnection = false;
    // With verification on, what every download must match before it replaces its target.
    std::shared_ptr<trust::DownloadGuard> guard;
    // Copies of the server folder that downloads below it come from first; the console's
    // connections have none.
    std::shared_ptr<MirrorSet> mirrors;

    static constexpr int defaultReadTimeoutMs = 30000;
};

enum class TransferDirection { Download, Upload };

// What a download may amount to. It is whole only at its expected size: the size the caller
// knows (from a listing or SIZE), else the size the server's 150 reply names; and it never grows
// past its ceiling, on the disk or in memory. A download that breaks either rule leaves nothing
// behind and the earlier copy of the file in place.
struct Download
{
    // The most a file of unknown size may have; sizes are compared as 32-bit values elsewhere.
    static constexpr qint64 UnknownSizeCeiling = qint64(4) << 30;

    qint64 expectedSize = -1; // -1: unknown
    qint64 ceiling = UnknownSizeCeiling;
    // Files the players write themselves (tickets, statistics, comments, proposal lists): no
    // operator signs them, so the signed index cannot list them and they pass unchecked.
    bool writtenByPlayers = false;

    // A text file the program reads: no more than its reader accepts.
    static Download text(qint64 knownSize = -1);
    // An archive, a picture or another file: exactly its known size (-1 or less: unknown, as
    // the server's 150 reply tells, else up to UnknownSizeCeiling).
    static Download file(qint64 knownSize);
    // A text file of writtenByPlayers.
    static Download playersText(qint64 knownSize = -1);
};

// Hooks for whatever shows a transfer (speed, progress bar). All optional;
// they run on the thread that called get/put/append.
struct TransferObserver
{
    std::function<void(const QString &remotePath, TransferDirection)> begin;
    // bytesTotal is 0 while unknown, and always for downloads.
    std::function<void(qint64 bytesSoFar, qint64 bytesTotal)> progress;
    std::function<void(bool completed)> end;
    std::function<void()> disconnected;
};

// One logical FTP connection: one libcurl easy handle, reused for every
// operation so the control connection stays open between them.
//
// One user at a time: each background activity owns its own object, and the UI thread never
// uses one a worker may hold. The connection checks it: a request (or a disconnect) that starts
// while another request is still running, from another thread or re-entered from a nested event
// loop, is a programming error. It throws support::Error naming the connection and both threads
// and tells the misuse report; with abortOnMisuse (the test builds) the process aborts instead,
// so the suite shows it. abortTransfer() may be called from any thread.
//
// Remote names are absolute ("/a/b") or relative to the current folder.
// Every failure throws support::Error with the client's error text; a file
// that is absent for size() is the value -1.
class FtpConnection
{
public:
    explicit FtpConnection(FtpSettings settings = {});
    ~FtpConnection();
    FtpConnection(const FtpConnection &) = delete;
    FtpConnection &operator=(const FtpConnection &) = delete;

    // Settings take effect at the next connect(), so they can be changed at
    // any time (e.g. to re-point a connection at a backup host).
    const FtpSettings &settings() const { return m_settings; }
    void setSettings(const FtpSettings &settings) { m_settings = settings; }
    void setHost(const QString &host) { m_settings.host = host; }
    void setPort(quint16 port) { m_settings.port = port; }
    void setUser(const QString &user) { m_settings.user = user; }
    void setPassword(const QString &password) { m_settings.password = password; }
    void setReadTimeoutMs(int ms) { m_settings.readTimeoutMs = ms; }
    void setTlsMode(TlsMode mode) { m_settings.tls = mode; }

    void setObserver(TransferObserver observer) { m_observer = std::move(observer); }

    // How the connection is named when it reports a misuse, e.g. "Mainform Connection 1".
    void setName(const QString &name) { m_name = name; }
    QString name() const { return m_name; }
    // Where a misuse is told (any thread), besides the error it throws.
    void setMisuseReport(std::function<void(const QString &line)> report) { m_misuseReport = std::move(report); }
    // Process-wide: a misuse aborts the process (set by the test programs).
    static void setAbortOnMisuse(bool abort);

    // Logs in and checks the session; the current folder becomes the login folder.
    void connect();
    // As connect() and changeDirectory(folder), without a word to the server: the first request
    // that needs the server logs in. For a helper whose files a mirror serves.
    void connectWhenNeeded(const QString &folder);
    // Sends QUIT and closes the control connection (and the one to a mirror), then tells the
    // observer. Safe when not connected.
    void disconnect();
    // False after disconnect() or a failure that cost the control connection.
    bool isConnected() const { return m_connected; }

    QString currentDirectory() const { return m_currentDir; }
    void changeDirectory(const QString &path);

    qint64 size(const QString &name);
    // The size a download of an operator's file (one the signed index may list) must have. With
    // an accepted index the index answers and the server is not asked: its entry's size, or -1
    // when it lists no such file (a download would be refused). Otherwise as size(). Not for the
    // files the players write themselves, whose sizes only the server knows.
    qint64 sizeForDownload(const QString &name);
    // True when localPath already holds what get(name) would bring, as the accepted index vouches
    // (its size and SHA-256): get() then asks the server for nothing.
    bool holds(const QString &name, const QString &localPath) const;
    // Replaces localPath only once the whole file has arrived within its bounds; a short or
    // long one fails with "<name>: received X of Y bytes". With a guard, a file that does not
    // match its entry of the signed index fails with the guard's reason and replaces nothing; a
    // target that holds() the file already is left as it is.
    // With mirrors, a file below their folder comes from the first that serves it whole (and
    // matching the index), without a word to the FTP server; from the server when none does.
    void get(const QString &name, const QString &localPath, const Download &bounds);
    // As get(), from the mirrors only: false, with nothing asked of the FTP server, when none
    // serves the file (any more).
    bool getFromMirrors(const QString &name, const QString &localPath, const Download &bounds);
    // Checks the size the server stored where it tells it: a short copy is sent once more,
    // then fails.
    void put(const QString &localPath, const QString &name);
    void append(const QString &localPath, const QString &name);
    void remove(const QString &name);
    void makeDirectory(const QString &name);
    // The folder must be empty.
    void removeDirectory(const QString &name);
    void rename(const QString &from, const QString &to);
    // Empty folder = the current folder. Parsed as it arrives; a listing of more than
    // MaxListingEntries entries or MaxListingBytes bytes fails, the session stays.
    QList<FtpEntry> list(const QString &folder = {});
    static constexpr qsizetype MaxListingEntries = 500000;
    static constexpr qint64 MaxListingBytes = qint64(64) << 20;

    // Ends the transfer in progress with an error ("Transfer aborted"). Any
    // thread; a request made between transfers is cleared when the next begins.
    void abortTransfer() { m_abort = true; }

    // The code of the server's last reply (e.g. 421 for "too many
    // connections", which libcurl reports as a time-out).
    int lastResponseCode() const { return m_lastResponseCode; }

    // For the connection budget, from any thread: closes the control connection when it has had
    // nothing to do for at least idleFor and is not an extra connection. The connection stays
    // connected: its next request opens a new control connection and logs in again (every
    // request names its file by absolute path, so nothing else is lost).
    bool closeIfIdle(std::chrono::milliseconds idleFor);

private:
    // Marks a request as running for its lifetime; throws when one runs already.
    class InFlight
    {
    public:
        explicit InFlight(FtpConnection &connection);
        ~InFlight();
        InFlight(const InFlight &) = delete;
        InFlight &operator=(const InFlight &) = delete;

    private:
        FtpConnection &m_connection;
    };

    void closeSession();
    void checkHost() const;
    void closeControlConnection(); // m_sessionMutex held
    QString budgetKey() const;
    QString absolutePath(const QString &name, bool emptyIsCurrent = false) const;
    QByteArray url(const QString &absPath, bool directory) const;
    // perform() returns libcurl's result code; fail() turns it into an Error.
    int perform(detail::FtpRequest &request);
    int transfer(void *curl, detail::FtpRequest &request); // CURLcode of one request
    void run(detail::FtpRequest &request);
    [[noreturn]] void fail(int code);
    QString errorText(int code, const QString &detail, const detail::FtpRequest &request) const;
    void upload(const QString &localPath, const QString &name, bool append);
    // A download whose size is not the one the signed index gave it is refused for that reason.
    QString sizeRefusal(const QString &path, const Download &bounds, const QString &text) const;
    void quote(const QList<QByteArray> &commands);
    int fetchListing(const QString &folder, const QByteArray &command, QList<FtpEntry> &entries);
    bool getFromMirror(const QString &path, const QString &localPath, const Download &bounds);

    FtpSettings m_settings;
    FtpSettings m_session; // what the current connection was made with
    TransferObserver m_observer;
    void *m_curl = nullptr; // CURL *, kept out of this header
    void *m_multi = nullptr; // CURLM *: holds the control connection between requests
    std::unique_ptr<MirrorDownloads> m_mirrorDownloads; // made at the first file from a mirror
    // Held while a request runs, and while the budget closes an idle control connection.
    std::mutex m_sessionMutex;
    std::chrono::steady_clock::time_point m_idleSince;
    std::atomic_bool m_connected {false}; // read by the connection monitor on the UI thread
    bool m_mlsdUnsupported = false;
    QString m_currentDir = QStringLiteral("/");
    int m_lastResponseCode = 0;
    QString m_failure;
    std::atomic<bool> m_abort = false;
    QString m_name = QStringLiteral("FTP connection");
    std::function<void(const QString &)> m_misuseReport;
    std::mutex m_inFlightMutex;
    QString m_inFlightThread; // the thread whose request runs; empty when none
};

} // namespace net
