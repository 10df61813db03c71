/*
 * Keeps the state of a running transfer behind one mutex. The observer from makeTransferObserver
 * drives begin, progress and end in that order, and the getters hand out copies. Each getter locks
 * by itself, so two calls in a row may describe different moments. The free functions at the end
 * only build label texts and touch no channel.
 */
#include "net/transfer_channel.h"

namespace net {

// An empty clock is replaced here because calling an empty std::function throws.
TransferChannel::TransferChannel(Clock clock)
    // UTC so that a daylight-saving switch mid-transfer does not skew the speed.
    : m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{ }

void TransferChannel::begin()
{
    // The clock is called before locking, so a supplied clock that itself asks the channel
    // something cannot deadlock on the non-recursive mutex.
    const QDateTime now = m_clock();
    std::lock_guard lock(m_mutex);
    m_transferringData = true;
    m_abortTransfer = false;
    m_startTime = now;
    m_kilobytesPerSecond = 0;
}

void TransferChannel::progress(qint64 bytesSoFar)
{
    const QDateTime now = m_clock();
    std::lock_guard lock(m_mutex);
    // The speed is the average since begin(), not the current rate: 512000 bytes after 2000 ms are
    // 500 KB in 2 s, shown as "250.00 KB/s".
    const double elapsedSeconds = m_startTime.msecsTo(now) / 1000.0;
    // Within the first millisecond there is no speed to tell yet: the last one stays.
    if (elapsedSeconds > 0)
        m_kilobytesPerSecond = double(bytesSoFar) / 1024 / elapsedSeconds;
    m_transferSpeed = formatTransferSpeed(m_kilobytesPerSecond);
    m_abortTransfer = false;
    m_position = bytesSoFar;
}

// The start time is kept, so startTime() still tells when the last transfer began.
void TransferChannel::end()
{
    std::lock_guard lock(m_mutex);
    m_transferSpeed.clear();
    m_bytesToTransfer = 0;
    m_transferringData = false;
    m_kilobytesPerSecond = 0;
    m_position = 0;
}

// Clears only the text; the next progress() of a running transfer fills it again.
void TransferChannel::clearTransferSpeed()
{
    std::lock_guard lock(m_mutex);
    m_transferSpeed.clear();
}

bool TransferChannel::abortTransfer() const
{
    std::lock_guard lock(m_mutex);
    return m_abortTransfer;
}

void TransferChannel::setAbortTransfer(bool abort)
{
    std::lock_guard lock(m_mutex);
    m_abortTransfer = abort;
}

bool TransferChannel::transferringData() const
{
    std::lock_guard lock(m_mutex);
    return m_transferringData;
}

quint32 TransferChannel::bytesToTransfer() const
{
    std::lock_guard lock(m_mutex);
    return m_bytesToTransfer;
}

void TransferChannel::setBytesToTransfer(quint32 bytes)
{
    std::lock_guard lock(m_mutex);
    m_bytesToTransfer = bytes;
}

QDateTime TransferChannel::startTime() const
{
    std::lock_guard lock(m_mutex);
    return m_startTime;
}

QString TransferChannel::transferSpeed() const
{
    std::lock_guard lock(m_mutex);
    return m_transferSpeed;
}

qint64 TransferChannel::position() const
{
    std::lock_guard lock(m_mutex);
    return m_position;
}

TransferObserver makeTransferObserver(TransferChannel &channel)
{
    // The lambdas hold a reference to channel, and their order must match the members of
    // TransferObserver. The total passed with progress is ignored, so bytesToTransfer() changes
    // only through setBytesToTransfer() and end(). Success and failure end the transfer alike.
    return {
        [&channel](const QString &, TransferDirection) { channel.begin(); },
        [&channel](qint64 bytesSoFar, qint64) { channel.progress(bytesSoFar); },
        [&channel](bool) { channel.end(); },
    };
}

QString formatTransferSpeed(double kilobytesPerSecond)
{
    return QString::number(kilobytesPerSecond, 'f', 2) + QStringLiteral(" KB/s");
}

QString presetsSpeedLabel(const QString &mainSpeed)
{
    return QStringLiteral("Speed:") + mainSpeed;
}

QString speedLabelWhileTransferring(const QString &speed)
{
    return speed.isEmpty() ? QString() : QStringLiteral("Speed: ") + speed;
}

QString downloadLabel(const QString &mainSpeed, qint64 position, qint64 maximum)
{
    if (position <= 0)
        return mainSpeed;
    // Integer division rounds down: position 1572864 of 10485760 gives "1 / 10 MB", and anything
    // below one megabyte shows as 0.
    constexpr qint64 megabyte = 1048576;
    return mainSpeed + QLatin1Char('\n') + QString::number(position / megabyte) + QStringLiteral(" / ")
        + QString::number(maximum / megabyte) + QStringLiteral(" MB");
}

} // namespace net
