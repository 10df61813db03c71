/*
 * Tests the real settings window: where its groups sit, how they grow, how the font zoom is kept
 * and how the hover timers treat the group under the pointer. No catalogue is loaded here; the
 * tests call the window's view methods directly, in the order loadStarted, fillGroup, loadFinished
 * where hovering matters. The hover test moves the real mouse pointer and waits for timer ticks,
 * so it needs a display on which the window gets exposed.
 */
#include "library/library_state.h"
#include "library/recording_install_view.h"
#include "support/test_world.h"
#include "support/ui/choice_group.h"
#include "xvm/ui/xvm_settings_window.h"
#include "xvm/xvm_settings.h"

#include <QCursor>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using xvm::XvmSettingsWindow;

namespace {

// Counts how often each group's action ran.
class CountingWindow : public XvmSettingsWindow
{
public:
    using XvmSettingsWindow::XvmSettingsWindow;
    QMap<int, int> applied;

    // Counts first and then passes the call on, so the window still marks the caption.
    void markGroupApplied(int n) override
    {
        ++applied[n];
        XvmSettingsWindow::markGroupApplied(n);
    }
};

// Window and logic each need a pointer to the other, so both are built first and joined in the
// constructor body. The context comes before them because both take a reference to it.
struct WindowWorld
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    library::LibraryState state;
    RecordingInstallView mainView;
    CountingWindow window {*context};
    xvm::XvmSettings logic {*context, state, mainView};

    WindowWorld()
    {
        window.setLogic(&logic);
        logic.setView(&window);
    }
};

// In screen coordinates, which QCursor::setPos expects.
QPoint centreOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

// Groups start hidden and appear when filled. isHidden() is used because the window itself is
// never shown here, and isVisible() would be false for any child.
TEST(XvmSettingsWindow, EachGroupSitsInItsPageAndColumnAndGrowsWithItsAlternatives)
{
    WindowWorld w;
    XvmSettingsWindow &window = w.window;
    for (int n = 1; n <= xvm::GroupCount; ++n) {
        support::ChoiceGroup *g = window.group(n);
        const int page = xvm::pageOf(n);
        EXPECT_EQ(g->objectName(), QString("Radiogroup%1").arg(n));
        EXPECT_TRUE(g->isHidden());
        // Pages count from 1, the tab widget's index from 0.
        EXPECT_TRUE(window.pages->widget(page - 1)->isAncestorOf(g)) << n;
        EXPECT_EQ(g->parentWidget(), window.columnHeading(page, xvm::columnOf(xvm::recordOf(n)))->parentWidget()) << n;
    }
    // Indexed by the number of alternatives minus one. The height changes with every second
    // alternative: three and four both give 75, five and six both 90.
    const QList<int> heights = {50, 50, 75, 75, 90, 90, 95, 95, 100, 100};
    for (int count = 1; count <= 10; ++count) {
        QStringList alternatives;
        for (int k = 1; k <= count; ++k)
            alternatives << QString("Alternative %1").arg(k);
        // Refills the same group each round, so the items must be replaced; appended ones would
        // fail the comparison below.
        window.fillGroup(7, "Seven", alternatives, true);
        EXPECT_EQ(window.group(7)->height(), heights.at(count - 1)) << count;
        EXPECT_EQ(window.group(7)->items(), alternatives);
    }
    EXPECT_FALSE(window.group(7)->isHidden());
}

TEST(XvmSettingsWindow, TheZoomIsKeptInTheSettings)
{
    WindowWorld w;
    XvmSettingsWindow &window = w.window;
    const int start = window.fontZoom();
    QTest::mouseClick(window.zoomIn, Qt::LeftButton);
    QTest::mouseClick(window.zoomIn, Qt::LeftButton);
    QTest::mouseClick(window.zoomOut, Qt::LeftButton);
    // Two steps in and one out leave one step up. Group 180 is the last, which shows that the zoom
    // reaches the final page.
    EXPECT_EQ(window.fontZoom(), start + 1);
    EXPECT_EQ(window.group(180)->font().pointSize(), start + 1);

    // Zoom and size are copied into the settings when aboutToSave is sent.
    emit w.context->settings.aboutToSave();
    EXPECT_EQ(w.context->settings.values().xvmFontZoom, start + 1);
    EXPECT_EQ(w.context->settings.values().xvmSize, window.size());

    // The opposite direction: a changed value takes effect once applied is sent.
    w.context->settings.values().xvmFontZoom = 13;
    emit w.context->settings.applied();
    EXPECT_EQ(window.group(1)->font().pointSize(), 13);
    EXPECT_EQ(window.group(1)->findChildren<QWidget *>().size(), 0); // no alternatives yet
    // The buttons are created after the zoom was set, so they have to pick up size 13 on their
    // own.
    window.fillGroup(1, "One", {"A", "B"}, true);
    window.markGroupApplied(1);
    EXPECT_TRUE(window.group(1)->font().bold());
    for (QWidget *button : window.group(1)->findChildren<QWidget *>()) {
        EXPECT_EQ(button->font().pointSize(), 13);
        EXPECT_FALSE(button->font().bold()); // only the caption turns bold
    }
}

TEST(XvmSettingsWindow, HoverTreatsEachGroupOnceAndOnlyWhileShown)
{
    WindowWorld w;
    CountingWindow &window = w.window;
    window.loadStarted("Default");
    for (int n : {3, 4, 5})
        window.fillGroup(n, QString("Group %1").arg(n), {"A", "B"}, true);
    window.loadFinished();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.hoverTimer(1)->isActive());
    QSignalSpy ticks(window.hoverTimer(1), &QTimer::timeout);
    const auto waitTicks = [&ticks](int n) {
        // Counts from the current number of ticks, so earlier ones do not shorten the wait.
        const qsizetype until = ticks.count() + n;
        return QTest::qWaitFor([&] { return ticks.count() >= until; }, 5000);
    };

    QCursor::setPos(centreOf(window.group(3)));
    QTRY_COMPARE_WITH_TIMEOUT(window.applied.value(3), 1, 5000);
    // Across the seam between two groups, onto group 5 and staying there.
    QCursor::setPos(window.group(4)->mapToGlobal(QPoint(window.group(4)->width() / 2, 0)) - QPoint(0, 0));
    QCursor::setPos(centreOf(window.group(5)));
    QTRY_COMPARE_WITH_TIMEOUT(window.applied.value(5), 1, 5000);
    // Three further ticks with the pointer at rest: a group that has been treated must not be
    // treated again.
    ASSERT_TRUE(waitTicks(3));
    EXPECT_EQ(window.applied.value(3), 1);
    EXPECT_EQ(window.applied.value(5), 1);

    // Hidden, nothing is treated.
    window.hide();
    QCursor::setPos(centreOf(window.group(3)));
    // The timer keeps ticking while the window is hidden, so this waits for real chances to treat
    // group 3 and shows that none is taken.
    ASSERT_TRUE(waitTicks(3));
    EXPECT_EQ(window.applied.value(3), 1);

    // Closing stops every page's timer.
    window.show();
    // Switches to page 2 first, so that the close has to stop more than the timer of page 1.
    window.pages->setCurrentIndex(1);
    window.close();
    for (int p = 1; p <= xvm::PageCount; ++p)
        EXPECT_FALSE(window.hoverTimer(p)->isActive()) << p;
    EXPECT_TRUE(w.mainView.installEnabled); // the close gave the install button back
}
