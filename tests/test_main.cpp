#include "net/ftp_connection.h"

#include <QApplication>
#include <gtest/gtest.h>

// Windows are created offscreen so the suite runs without a display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A connection used by two callers at once is a programming error the suite must show.
    net::FtpConnection::setAbortOnMisuse(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
