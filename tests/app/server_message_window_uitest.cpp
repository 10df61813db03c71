/*
 * Shows messages in a real ServerMessageWindow and checks its widgets, timers and closing. Every
 * test starts from a new WindowFixture, so no message, flag or queued file pick carries over. The
 * timers are real: tests shorten their intervals and wait with qWaitFor, which processes the
 * events that the ticks need.
 */
#include "app/ui/server_message_window.h"
#include "support/test_world.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct WindowFixture
{
    // The window refers to the context and the context comes from the world, so they are declared
    // in that order and destroyed in reverse.
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    app::ServerMessageWindow window {*context};
};

} // namespace

TEST(ServerMessageWindow, ShowsTheMessageWithThePictureOnlyWhenThereIsOne)
{
    WindowFixture f;
    const QString picturePath = f.world.root() + "/startmessage.png";
    QPixmap picture(300, 120);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(picturePath));

    f.window.showMessage({"Maintenance", "", "back at 18:00"}, picturePath);
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(f.window.messageBox()->toPlainText(), "Maintenance\n\nback at 18:00");
    EXPECT_TRUE(f.window.picture()->isVisible());
    EXPECT_FALSE(f.window.readyLabel()->isVisible());
    const int heightWithPicture = f.window.height();

    // No picture, or one that cannot be read: hidden, and the window shrinks to its content.
    for (const QString &path : {QString(), f.world.root() + "/missing.png"}) {
        // The same window is used again, so a picture left over from the message before would show
        // up here.
        f.window.showMessage({"Next message"}, path);
        EXPECT_EQ(f.window.messageBox()->toPlainText(), "Next message");
        EXPECT_FALSE(f.window.picture()->isVisible()) << path.toStdString();
        // The picture is 120 pixels high, so hiding it must save more than 100; the other 20 leave
        // room for differences in the layout.
        EXPECT_LT(f.window.height(), heightWithPicture - 100);
    }
}

TEST(ServerMessageWindow, CheckBoxRunsTheReadyCheckTimer)
{
    WindowFixture f;
    QTimer *check = f.window.checkTimer();
    EXPECT_EQ(check->interval(), 60000);
    EXPECT_EQ(f.window.blinkTimer()->interval(), 700);
    EXPECT_FALSE(check->isActive());
    EXPECT_FALSE(f.window.blinkTimer()->isActive());

    f.window.soundBox()->click();
    EXPECT_TRUE(check->isActive());
    f.window.soundBox()->click();
    EXPECT_FALSE(check->isActive());

    // A tick that finds the box cleared stops the timer instead of checking.
    check->start(10);
    // start(10) also replaced the 60000 ms interval, so the tick comes soon. The second click
    // above left the box cleared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !check->isActive(); }, 5000));
}

TEST(ServerMessageWindow, ReadyLabelBlinks)
{
    WindowFixture f;
    f.window.showMessage({"Maintenance"}, QString());
    // Started directly, so the label blinks without a ready check, and every 20 ms instead of
    // every 700.
    f.window.blinkTimer()->start(20);
    QLabel *label = f.window.readyLabel();
    // Visible, hidden and visible again make a full cycle. A label that only appeared once would
    // fail the second wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label->isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->isVisible(); }, 5000));
}

TEST(ServerMessageWindow, PicksTheSoundFileAsMp3)
{
    WindowFixture f;
    // Only one pick is queued, so the second click below finds none and counts as cancelled.
    f.world.prompter.queuePick("/home/me/ready.mp3");
    f.window.pickSoundButton()->click();
    EXPECT_EQ(f.window.soundEdit()->text(), "/home/me/ready.mp3");
    ASSERT_EQ(f.world.prompter.calls.size(), 1);
    EXPECT_EQ(f.world.prompter.calls[0].filter, "*.mp3|*.mp3");

    // A cancelled pick keeps the file chosen before.
    f.window.pickSoundButton()->click();
    EXPECT_EQ(f.window.soundEdit()->text(), "/home/me/ready.mp3");
    EXPECT_EQ(f.window.soundEdit()->placeholderText(), "Default Tone");
}

TEST(ServerMessageWindow, ClosingEndsTheProgramOnlyForUsersOfABlockedServer)
{
    struct Case
    {
        bool admin;
        bool blocked;
        bool ends;
    };
    for (const Case c :
        {Case {false, true, true}, Case {true, true, false}, Case {false, false, false}, Case {true, false, false}}) {
        WindowFixture f;
        // Set after the window was built, so the window must not rely on flags read in its
        // constructor.
        f.context->flags.AdminMode = c.admin;
        f.context->flags.ServerBlocked = c.blocked;
        QSignalSpy ended(&f.window, &app::ServerMessageWindow::endProgramRequested);
        f.window.showMessage({"Maintenance"}, QString());

        f.window.close();
        EXPECT_EQ(ended.count(), c.ends ? 1 : 0) << "admin " << c.admin << ", blocked " << c.blocked;
        EXPECT_FALSE(f.window.isVisible());
    }
}
