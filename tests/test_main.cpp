#include "app/ui/application.h"
#include "net/ftp_connection.h"

#include <gtest/gtest.h>

// Windows are created offscreen so the suite runs without a display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application application(argc, argv);
    // An error that escapes a slot or event handler is the program's fault: the test fails.
    application.setErrorReport(
        [](const QString &text) { ADD_FAILURE() << "An error escaped an event handler: " << text.toStdString(); });
    // A connection used by two callers at once is a programming error the suite must show.
    net::FtpConnection::setAbortOnMisuse(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
