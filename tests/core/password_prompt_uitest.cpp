#include "core/ui/password_prompt.h"
#include "support/gtest_qt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

struct PromptFixture
{
    std::atomic_bool promptCancelled {false};
    core::PasswordPrompt prompt {promptCancelled};

    // Runs fn on the UI thread while the prompt waits.
    void after(int ms, const std::function<void()> &fn) { QTimer::singleShot(ms, &prompt, fn); }

    // A wait the prompt fails to end is ended by "X", so the fault fails the test instead of
    // hanging it.
    bool wait(const QString &expected)
    {
        bool rescued = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            rescued = true;
            prompt.cancelButton()->click();
        });
        guard.start(10000);
        const bool result = prompt.waitForPassword(expected);
        EXPECT_FALSE(rescued) << "the wait did not end";
        return result;
    }
};

} // namespace

TEST(PasswordPrompt, WaitsUntilTheTypedTextIsExactlyThePassword)
{
    PromptFixture f;
    // Each wrong text stands longer than one poll of the wait before the next one is typed.
    const QStringList texts = {"secret", "Secret ", "Secre", "SECRET", "Secret"};
    QStringList waitedThrough;
    for (int i = 0; i < texts.size(); ++i) {
        f.after(i * 250, [&f, &waitedThrough, text = texts[i], i] {
            if (i > 0 && f.prompt.isVisible())
                waitedThrough.append(f.prompt.edit()->text());
            f.prompt.edit()->clear();
            QTest::keyClicks(f.prompt.edit(), text);
        });
    }

    EXPECT_TRUE(f.wait("Secret"));
    EXPECT_EQ(waitedThrough, texts.mid(0, 4));
    EXPECT_FALSE(f.prompt.cancelled());
    EXPECT_FALSE(f.promptCancelled);
    EXPECT_FALSE(f.prompt.isVisible());
}

TEST(PasswordPrompt, XEndsTheWaitWithTheExpectedTextFilledIn)
{
    for (const char *how : {"click", "Enter in the edit", "Enter on the check box"}) {
        SCOPED_TRACE(how);
        PromptFixture f;
        f.after(50, [&f, how] {
            QTest::keyClicks(f.prompt.edit(), "wrong");
            if (QString(how) == "click")
                QTest::mouseClick(f.prompt.cancelButton(), Qt::LeftButton);
            else if (QString(how) == "Enter in the edit")
                QTest::keyClick(f.prompt.edit(), Qt::Key_Return);
            else
                QTest::keyClick(f.prompt.showBox(), Qt::Key_Enter);
        });

        EXPECT_FALSE(f.wait("TopSecret"));
        EXPECT_TRUE(f.prompt.cancelled());
        EXPECT_TRUE(f.promptCancelled);
        EXPECT_FALSE(f.prompt.edit()->isEnabled());
        EXPECT_EQ(f.prompt.edit()->text(), "TopSecret");
        EXPECT_FALSE(f.prompt.showBox()->isChecked()); // Enter does not toggle it
        EXPECT_FALSE(f.prompt.isVisible());
    }
}

TEST(PasswordPrompt, ASecondWaitStartsEmptyAndNotCancelled)
{
    PromptFixture f;
    f.after(50, [&] { f.prompt.cancelButton()->click(); });
    ASSERT_FALSE(f.wait("first"));

    bool freshStart = false;
    f.after(50, [&] {
        freshStart = f.prompt.edit()->isEnabled() && f.prompt.edit()->text().isEmpty() && !f.promptCancelled;
        f.prompt.edit()->setText("second");
    });
    EXPECT_TRUE(f.wait("second"));
    EXPECT_TRUE(freshStart);
    EXPECT_FALSE(f.prompt.cancelled());
}

TEST(PasswordPrompt, ClosingTheWindowDoesNotEndTheWait)
{
    PromptFixture f;
    bool closeRefused = false;
    f.after(50, [&] {
        // Through the window system (the close command of the title bar), then from the program.
        closeRefused = !f.prompt.windowHandle()->close() && !f.prompt.close() && f.prompt.isVisible();
    });
    f.after(200, [&] { f.prompt.edit()->setText("pw"); });

    EXPECT_TRUE(f.wait("pw"));
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(f.prompt.isVisible());
    EXPECT_TRUE(f.prompt.close()); // once the wait is over it closes normally
}

// The prompt refuses to close while it waits, and so vetoes a quit() request as a window with
// unsaved work would; the program ending itself (exit) still ends the wait.
TEST(PasswordPrompt, ExitingTheApplicationEndsTheWait)
{
    PromptFixture f;
    std::optional<bool> result;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
        result = f.wait("never typed");
    });
    QCoreApplication::exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_FALSE(f.promptCancelled);
}

TEST(PasswordPrompt, ShowUnmasksWhileChecked)
{
    PromptFixture f;
    QLineEdit *edit = f.prompt.edit();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    f.prompt.showBox()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    f.prompt.showBox()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
}

TEST(PasswordPrompt, LooksAsDesignedAndTakesTheAdminTexts)
{
    PromptFixture f;
    core::TForm2 &prompt = f.prompt;
    EXPECT_EQ(prompt.windowTitle(), "This Brelan Server is Password protected");
    EXPECT_EQ(prompt.label()->text(), "Server Password: ");
    EXPECT_TRUE(prompt.label()->font().bold());
    EXPECT_EQ(prompt.label()->font().pixelSize(), 16);
    EXPECT_EQ(prompt.size(), QSize(390, 93));
    EXPECT_EQ(prompt.palette().color(QPalette::Window), QColor(232, 0, 0));
    EXPECT_EQ(prompt.cancelButton()->text(), "X");
    EXPECT_TRUE(prompt.cancelButton()->isDefault());
    EXPECT_EQ(prompt.showBox()->text(), "show");

    const Qt::WindowFlags flags = prompt.windowFlags();
    EXPECT_TRUE(prompt.isWindow());
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);

    prompt.setPrompt("Admin MODE !!!", "ADMIN Password required !");
    EXPECT_EQ(prompt.windowTitle(), "Admin MODE !!!");
    EXPECT_EQ(prompt.label()->text(), "ADMIN Password required !");
}

TEST(PasswordPrompt, AnEmptyPasswordNeverOpens)
{
    // An empty expected password would match the empty field at once.
    PromptFixture f;
    bool stillWaiting = false;
    f.after(300, [&f, &stillWaiting] {
        stillWaiting = f.prompt.isVisible();
        f.prompt.cancelButton()->click();
    });
    EXPECT_FALSE(f.prompt.waitForPassword(""));
    EXPECT_TRUE(stillWaiting);
    EXPECT_TRUE(f.prompt.cancelled());
}
