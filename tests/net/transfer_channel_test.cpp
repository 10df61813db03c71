/*
 * Checks the state a file transfer shares with the display: flags, byte position and a speed text
 * worked out from a clock. The tests move that clock by hand between begin(), progress() and
 * end(), so each expected speed is exact. One test drives the same channel through a transfer
 * observer, and the last ones check the label texts made from the speed.
 */
#include "net/transfer_channel.h"
#include "support/gtest_qt.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

using net::TransferChannel;

namespace {

// Thirty seconds before midnight, so the one-hour case ends on the next day and a speed taken from
// the time of day alone would come out wrong.
const QDateTime Start(QDate(2024, 3, 1), QTime(23, 59, 30), QTimeZone::utc());

// A channel whose clock the test moves by hand.
class ChannelTest : public testing::Test
{
protected:
    void at(qint64 msAfterStart) { m_now = Start.addMSecs(msAfterStart); }

    QDateTime m_now = Start;
    // The lambda reads m_now at each call, so at() takes effect at once. m_now is declared first
    // and is therefore set before the channel is built.
    TransferChannel channel {[this] { return m_now; }};
};

struct SpeedCase
{
    qint64 elapsedMs;
    qint64 bytes;
    const char *speed;
};

} // namespace

TEST_F(ChannelTest, SpeedIsKilobytesPerElapsedSecond)
{
    // Speed is bytes / 1024 / seconds: 5000 bytes in 3 ms are 4.8828 KB / 0.003 s = 1627.60 KB/s.
    const SpeedCase cases[] = {
        {1000, 1024, "1.00 KB/s"}, {1500, 1536000, "1000.00 KB/s"}, {3, 5000, "1627.60 KB/s"}, // milliseconds count
        {3600000, 36864000, "10.00 KB/s"}, // hours count, across midnight
        {2000, 0, "0.00 KB/s"}, {1000, 5000000000, "4882812.50 KB/s"}, // beyond 32 bits
    };
    for (const SpeedCase &c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        // The previous case left the clock moved, and begin() takes its start time from it.
        at(0);
        channel.begin();
        at(c.elapsedMs);
        channel.progress(c.bytes);
        EXPECT_EQ(channel.transferSpeed(), QString::fromLatin1(c.speed));
        EXPECT_EQ(channel.position(), c.bytes);
    }
}

TEST_F(ChannelTest, NoElapsedTimeKeepsThePreviousSpeed)
{
    channel.begin();
    at(1000);
    channel.progress(2048);
    EXPECT_EQ(channel.transferSpeed(), QStringLiteral("2.00 KB/s"));
    channel.end();

    // The next transfer starts from 0, not from the last one's speed.
    channel.begin();
    // The clock still stands at 1000 ms, where this transfer began, so there is no elapsed time to
    // divide by.
    channel.progress(4096);
    EXPECT_EQ(channel.transferSpeed(), QStringLiteral("0.00 KB/s"));
    at(2000);
    channel.progress(4096);
    EXPECT_EQ(channel.transferSpeed(), QStringLiteral("4.00 KB/s"));
    // A clock that stepped back measures nothing either.
    at(500);
    // This is 500 ms before the start of the transfer, so the position may move on but the speed
    // text stays.
    channel.progress(100000);
    EXPECT_EQ(channel.transferSpeed(), QStringLiteral("4.00 KB/s"));
}

TEST_F(ChannelTest, BeginProgressAndEndSetTheFlags)
{
    channel.setAbortTransfer(true);
    // The size is set before begin() and survives it, while an abort request left from earlier
    // does not.
    channel.setBytesToTransfer(123456);
    at(250);
    channel.begin();
    EXPECT_TRUE(channel.transferringData());
    EXPECT_FALSE(channel.abortTransfer());
    EXPECT_EQ(channel.startTime(), Start.addMSecs(250));
    EXPECT_EQ(channel.bytesToTransfer(), 123456u);

    channel.setAbortTransfer(true);
    at(1250);
    channel.progress(10240);
    // progress() resets the abort flag too: a request set before a progress report no longer reads
    // as true after it.
    EXPECT_FALSE(channel.abortTransfer());
    EXPECT_EQ(channel.position(), 10240);

    channel.end();
    EXPECT_FALSE(channel.transferringData());
    EXPECT_EQ(channel.transferSpeed(), QString());
    EXPECT_EQ(channel.bytesToTransfer(), 0u);
    EXPECT_EQ(channel.position(), 0);
}

TEST_F(ChannelTest, DisconnectClearsOnlyTheSpeedText)
{
    channel.begin();
    at(1000);
    channel.progress(1024);
    channel.clearTransferSpeed();
    EXPECT_EQ(channel.transferSpeed(), QString());
    EXPECT_TRUE(channel.transferringData());
    EXPECT_EQ(channel.position(), 1024);
}

TEST_F(ChannelTest, ObserverFeedsTheChannel)
{
    const net::TransferObserver observer = net::makeTransferObserver(channel);
    observer.begin(QStringLiteral("/Brelan4/Varnok/517.zip"), net::TransferDirection::Download);
    EXPECT_TRUE(channel.transferringData());
    at(2000);
    observer.progress(8192, 100000);
    EXPECT_EQ(channel.transferSpeed(), QStringLiteral("4.00 KB/s"));
    EXPECT_EQ(channel.position(), 8192);
    observer.end(false);
    EXPECT_FALSE(channel.transferringData());
    EXPECT_EQ(channel.transferSpeed(), QString());
}

TEST(TransferSpeedTextTest, UsesAPointWhateverTheLocale)
{
    // The default locale belongs to the whole process, so it is put back for later tests. German
    // would write a comma.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(net::formatTransferSpeed(1234.567), QStringLiteral("1234.57 KB/s"));
    EXPECT_EQ(net::formatTransferSpeed(0.004), QStringLiteral("0.00 KB/s"));
    QLocale::setDefault(previous);
}

TEST(TransferSpeedTextTest, LabelsOfTheOncePerSecondDisplay)
{
    const QString speed = QStringLiteral("12.50 KB/s");
    EXPECT_EQ(net::presetsSpeedLabel(speed), QStringLiteral("Speed:12.50 KB/s"));
    EXPECT_EQ(net::presetsSpeedLabel({}), QStringLiteral("Speed:"));
    EXPECT_EQ(net::speedLabelWhileTransferring(speed), QStringLiteral("Speed: 12.50 KB/s"));
    EXPECT_EQ(net::speedLabelWhileTransferring({}), QString());

    // Both figures are whole megabytes, rounded down: 2 MB + 5 bytes of 10 MB - 1 byte reads 2 /
    // 9. At a position of 0 or below the second line is left out, but one byte is enough to show
    // it.
    constexpr qint64 MB = 1048576;
    const struct
    {
        qint64 position;
        qint64 maximum;
        const char *label;
    } cases[] = {
        {0, 10 * MB, "12.50 KB/s"},
        {-1, 10 * MB, "12.50 KB/s"},
        {1, 10 * MB, "12.50 KB/s\n0 / 10 MB"},
        {MB - 1, 3 * MB, "12.50 KB/s\n0 / 3 MB"},
        {2 * MB + 5, 10 * MB - 1, "12.50 KB/s\n2 / 9 MB"},
        {5000 * MB, 6000 * MB, "12.50 KB/s\n5000 / 6000 MB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(net::downloadLabel(speed, c.position, c.maximum), QString::fromLatin1(c.label)) << c.position;
}
