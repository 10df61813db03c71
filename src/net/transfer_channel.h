#pragma once

#include "net/ftp_connection.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <mutex>

namespace net {

// The state one group of connections reports its transfers into: written by
// the observer on the thread that runs the transfer, read by the once-per-second
// display on the UI thread, hence every member is guarded.
//
// The program keeps three (see TransferChannelId): AbortTransfer,
// TransferrignData, BytesToTransfer and STime are the main channel's; the
// channels of connections 3/8 and of connection 5 carry the suffixes 2 and 3.
class TransferChannel
{
public:
    using Clock = std::function<QDateTime()>;
    // clock: the time source for the speed; empty = the system clock.
    explicit TransferChannel(Clock clock = {});

    void begin();
    void progress(qint64 bytesSoFar);
    void end();
    // A disconnect of the main connection leaves no stale speed on display.
    void clearTransferSpeed();

    bool abortTransfer() const; // AbortTransfer
    void setAbortTransfer(bool abort);
    bool transferringData() const; // TransferrignData
    quint32 bytesToTransfer() const; // BytesToTransfer
    void setBytesToTransfer(quint32 bytes);
    QDateTime startTime() const; // STime
    // "12.34 KB/s", or empty when no transfer has reported yet.
    QString transferSpeed() const; // TransferSpeed
    // Bytes so far of the running transfer, 0 when none runs: the main
    // window's progress bar position.
    qint64 position() const;

private:
    mutable std::mutex m_mutex;
    Clock m_clock;
    bool m_abortTransfer = false;
    bool m_transferringData = false;
    quint32 m_bytesToTransfer = 0;
    QDateTime m_startTime;
    double m_kilobytesPerSecond = 0;
    QString m_transferSpeed;
    qint64 m_position = 0;
};

enum class TransferChannelId {
    Main, // connection 1
    SyncAndIncompatibleMods, // connections 3 and 8 (the "2" set)
    Background, // connection 5 (the "3" set)
};

// An observer for FtpConnection::setObserver() that feeds channel; the channel
// must outlive the connection's use of it.
TransferObserver makeTransferObserver(TransferChannel &channel);

// "0.00 KB/s": two decimals with a point whatever the locale, then " KB/s".
QString formatTransferSpeed(double kilobytesPerSecond);

// Texts of the once-per-second speed display.
// The presets window's label always shows the main channel: "Speed:" + text.
QString presetsSpeedLabel(const QString &mainSpeed);
// The welcome window (channel of connections 3/8) and the options window
// (channel of connection 5): "Speed: " + text, or nothing while idle.
QString speedLabelWhileTransferring(const QString &speed);
// The main window's download label: the speed alone while the position is 0
// or less, else the speed, a line break and "<position MB> / <maximum MB> MB"
// (whole megabytes, rounded down).
QString downloadLabel(const QString &mainSpeed, qint64 position, qint64 maximum);

} // namespace net
