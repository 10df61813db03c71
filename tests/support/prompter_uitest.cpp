/*
 * Answers real modal message boxes from timers, because the prompter's call does not return until
 * its box is closed. The dialog tests therefore arm a timer first and ask afterwards; the callback
 * runs in the box's own event loop and ends it by a click or a close. The file filter conversion
 * is checked directly, without a dialog.
 */
#include "support/gtest_qt.h"
#include "support/ui/qt_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using support::Prompter;

namespace {

// Finds the dialog once it is shown, reads its buttons, clicks one and reports what it saw.
TEST(QtPrompter, AskWithButtonsShowsCaptionsInOrderAndReturnsTheClickedButton)
{
    QStringList seenButtons;
    QString seenTitle;
    QString seenText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The first ticks may come before the box is up; the timer simply tries again 10 ms later.
        if (!box)
            return;
        poll.stop();
        seenTitle = box->windowTitle();
        seenText = box->text();
        // The buttons in the order the user sees them.
        QList<QAbstractButton *> buttons = box->buttons();
        // buttons() does not promise the order on screen, so the horizontal positions decide.
        std::sort(
            buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : buttons)
            seenButtons.append(button->text());
        // From left to right the box shows Install, Skip, Stop, so index 1 is Skip. That caption
        // belongs to the No button, hence the expected Prompter::No. With fewer than two buttons
        // the box is rejected, so the test fails instead of hanging.
        if (buttons.size() >= 2)
            buttons[1]->click();
        else
            box->reject();
    });
    poll.start(10);

    support::QtPrompter prompter;
    const int result = prompter.askWithButtons(QStringLiteral("Install the update?"), Prompter::Kind::Confirmation,
        Prompter::YesButton | Prompter::NoButton | Prompter::CancelButton, QStringLiteral("Update"),
        {QStringLiteral("Install"), QStringLiteral("Skip"), QStringLiteral("Stop")});

    EXPECT_EQ(result, Prompter::No);
    EXPECT_EQ(seenTitle, QStringLiteral("Update"));
    EXPECT_EQ(seenText, QStringLiteral("Install the update?"));
    EXPECT_EQ(seenButtons, QStringList({"Install", "Skip", "Stop"}));
}

TEST(QtPrompter, ClosedQuestionIsCancel)
{
    // The outer timer can fire only once an event loop runs, which is the one inside
    // askWithButtons().
    QTimer::singleShot(0, [] {
        // Runs once exec() has shown the box.
        QTimer::singleShot(10, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
    });
    support::QtPrompter prompter;
    EXPECT_EQ(prompter.askWithButtons(QStringLiteral("?"), Prompter::Kind::Warning,
                  Prompter::YesButton | Prompter::NoButton | Prompter::CancelButton, QString(), {}),
        Prompter::Cancel);
}

TEST(QtPrompter, ConvertsFileFilters)
{
    EXPECT_EQ(support::qtFileFilter(QStringLiteral("*.mp3|*.mp3")), QStringLiteral("*.mp3 (*.mp3)"));
    EXPECT_EQ(support::qtFileFilter(QStringLiteral("Varnok Config|*.VNC")), QStringLiteral("Varnok Config (*.VNC)"));
    // Captions and patterns alternate between the bars, so four parts make two filters. Semicolons
    // inside a pattern list become spaces, and Qt's own ";;" separates the filters.
    EXPECT_EQ(support::qtFileFilter(QStringLiteral("Archives|*.zip;*.7z|All|*.*")),
        QStringLiteral("Archives (*.zip *.7z);;All (*.*)"));
    EXPECT_EQ(support::qtFileFilter(QString()), QString());
}

} // namespace
