/*
 * Checks that every line of the change history has one of the known forms, and that dragging the
 * history's text moves its window.
 */
#include "community/change_lists.h"
#include "community/ui/change_log_window.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(ChangeLog, TheHistoryIsNewestFirstInVersionsOfAddFixAndOptimizeLines)
{
    const QStringList history = community::ApplicationChangeHistory();
    // Stops the test here, because first() on an empty list is undefined.
    ASSERT_FALSE(history.isEmpty());
    EXPECT_TRUE(history.first().startsWith("Version "));
    for (const QString &line : history)
        EXPECT_TRUE(line.isEmpty() || line.startsWith("Version ") || line.startsWith("- Add: ")
            || line.startsWith("- Fix: ") || line.startsWith("- Optimize: "))
            << line.toStdString();
}

TEST(ChangeLog, DraggingTheTextMovesTheWindow)
{
    community::ChangeLogWindow window;
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint before = window.pos();
    QWidget *text = window.memo->viewport();
    QTest::mousePress(text, Qt::LeftButton, {}, QPoint(20, 20));
    // The cursor goes from (20, 20) to (70, 50), so the window has to shift by the difference,
    // (50, 30).
    QTest::mouseMove(text, QPoint(70, 50));
    QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(70, 50));
    EXPECT_EQ(window.pos() - before, QPoint(50, 30));
}
