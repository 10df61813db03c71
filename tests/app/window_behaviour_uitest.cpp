/*
 * Checks what the program's windows have in common: placement, keyboard use, progress bars, status
 * texts, tooltips and resizing. ProgramWindows builds and connects the real windows on a test
 * world, and each test drives its own set through WindowSet::open, key presses and clicks.
 * Placement under a real window manager needs a display of its own: Desktop starts Xvfb and
 * openbox, and one WindowPlacement test runs this program again on that display, with an
 * environment variable telling the second copy to do the actual check.
 */
#include "admin/ui/admin_console_window.h"
#include "app/ui/busy_overlay.h"
#include "app/ui/server_message_window.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/language.h"
#include "core/settings_store.h"
#include "core/ui/settings_pages.h"
#include "core/ui/settings_window.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance/ui/replay_window.h"
#include "options/ui/options_window.h"
#include "presets/ui/presets_window.h"
#include "skins/ui/user_upload_window.h"
#include "support/test_world.h"
#include "support/ui/window_behaviour.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The program's windows, connected as at start-up but not yet shown. They use the context and the
// library, so the destructor deletes them before those members go.
struct ProgramWindows
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    library::LibraryState library;
    app::WindowSet windows;

    ProgramWindows()
    {
        context = world.makeContext();
        windows = app::createWindows(*context, library);
        app::connectWindows(windows, *context);
    }
    ~ProgramWindows() { qDeleteAll(windows.all); }

    // The windows opened from another one. The welcome and main windows are openers themselves,
    // and the busy overlay is left out too, so the loops over this list skip all three.
    QList<QWidget *> secondaryWindows() const
    {
        QList<QWidget *> secondary;
        for (QWidget *window : windows.all)
            if (window != windows.welcome && window != windows.main && window != windows.busy)
                secondary.append(window);
        return secondary;
    }
};

} // namespace

TEST(WindowBehaviour, FitsAWindowIntoTheScreenHoldingMostOfIt)
{
    const QRect left(0, 0, 1280, 720);
    const QRect right(1280, 0, 1600, 1000);
    struct Case
    {
        const char *what;
        QRect frame;
        QRect fitted;
    };
    // Two screens side by side, the left one ending at x 1280. A frame at x 1000 and 400 wide ends
    // at 1400, with 280 of its width on the left screen, so it moves to 1280 - 400 = 880. The same
    // frame at x 1200 has 80 on the left and 320 on the right, so it goes to 1280. The 2000 by 900
    // frame covers 1270 by 710 of the left screen against 730 by 900 of the right, and so shrinks
    // to the left one.
    const Case cases[] = {
        {"inside stays", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"past the right edge moves in", {1000, 100, 400, 300}, {880, 100, 400, 300}},
        {"mostly on the second screen goes there", {1200, 100, 400, 300}, {1280, 100, 400, 300}},
        {"far off goes to the nearest screen", {4000, 3000, 2500, 1800}, {1280, 0, 1600, 1000}},
        {"above and left moves in", {-300, -50, 400, 300}, {0, 0, 400, 300}},
        {"too large shrinks to the screen", {10, 10, 2000, 900}, {0, 0, 1280, 720}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(support::fitIntoScreens(c.frame, {left, right}), c.fitted) << c.what;
    // Without a screen there is nothing to fit into, and the frame comes back unchanged.
    EXPECT_EQ(support::fitIntoScreens({5, 5, 10, 10}, {}), QRect(5, 5, 10, 10));
}

TEST(WindowBehaviour, ASavedMainWindowGeometryOffTheScreenStartsInsideIt)
{
    ProgramWindows p;
    // The windows already exist, so the new values reach the main window through the applied
    // signal, which has to come before show().
    p.context->settings.values().mainPos = QPoint(4000, 3000);
    p.context->settings.values().mainSize = QSize(2500, 1800);
    emit p.context->settings.applied();
    p.windows.main->show();
    // Only a screen smaller than the window's minimum leaves it larger, from the screen's corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = p.windows.main->frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
    EXPECT_LE(p.windows.main->width(), std::max(screen.width(), p.windows.main->minimumWidth()));
    EXPECT_LE(p.windows.main->height(), std::max(screen.height(), p.windows.main->minimumHeight()));
    // A frame larger than the screen cannot lie inside it; for that case the checks above on the
    // corner and the size have to do.
    if (frame.width() <= screen.width() && frame.height() <= screen.height())
        EXPECT_TRUE(screen.contains(frame));
}

TEST(WindowBehaviour, EscapeClosesEverySecondaryWindow)
{
    ProgramWindows p;
    p.windows.main->show();
    // Each window goes through the same round: opened from the main window, sent Escape, checked,
    // and hidden before the next one opens.
    for (QWidget *window : p.secondaryWindows()) {
        p.windows.open(window->objectName(), p.windows.main);
        ASSERT_TRUE(window->isVisible()) << window->objectName().toStdString();
        // As the player presses it: to the control with the focus, which leaves it to the window.
        QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        // Counted before the key press, so that only a message caused by this Escape satisfies the
        // check below.
        const qsizetype messages = p.world.prompter.calls.size();
        QTest::keyClick(focus, Qt::Key_Escape);
        // The settings window stays while the game folder is wrong, and says why, as on its close button.
        const bool mayNotClose = window == p.windows.settings;
        EXPECT_EQ(window->isVisible(), mayNotClose) << window->objectName().toStdString();
        if (mayNotClose)
            EXPECT_GT(p.world.prompter.calls.size(), messages);
        // The settings window is still open at this point and would otherwise stay in front of the
        // windows that follow.
        window->hide();
    }
    // The main window is no secondary window: it stays.
    QTest::keyClick(p.windows.main, Qt::Key_Escape);
    EXPECT_TRUE(p.windows.main->isVisible());
}

TEST(WindowBehaviour, ReturnPressesTheDefaultButton)
{
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    // Each window with the button Return must press in it.
    const QList<QPair<QWidget *, QPushButton *>> cases = {
        {w.options, w.options->saveButton},
        {w.bugReport, w.bugReport->sendButton},
        {w.userUpload, w.userUpload->uploadButton},
        {w.presets, w.presets->installButton},
        {w.replay, w.replay->playButton},
    };
    w.main->show();
    for (const auto &[window, button] : cases) {
        w.open(window->objectName(), w.main);
        // A disabled button ignores Return, and these may be disabled while their window has
        // nothing to send, install or play.
        button->setEnabled(true);
        EXPECT_TRUE(button->isDefault()) << window->objectName().toStdString();
        // Only the press is checked here: the buttons' own work (a replay, an upload) stays off.
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        // Created after the disconnect, which cuts all connections of the signal and would have
        // cut the spy's as well.
        QSignalSpy clicked(button, &QPushButton::clicked);
        // The key goes to the window and not to the button, so the window has to find its default
        // button itself.
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(clicked.size(), 1) << window->objectName().toStdString();
        window->hide();
    }
}

// A small download or install never leaves the bar in Qt's busy animation (maximum 0).
TEST(WindowBehaviour, ProgressBarsNeverShowTheBusyAnimation)
{
    ProgramWindows p;
    library::MainWindow *main = p.windows.main;
    // At 0 of 700 bytes the bar still needs a real range: equal minimum and maximum of 0 is what
    // starts the animation.
    main->setSmallProgressMaximumBytes(700);
    main->setSmallProgressBytes(0);
    EXPECT_GT(main->smallProgress->maximum(), main->smallProgress->minimum());
    QProgressBar bar;
    // A total of 0 becomes a maximum of 1, which gives an empty bar instead of a moving one.
    support::setProgressMaximum(&bar, 0);
    EXPECT_EQ(bar.maximum(), 1);
    // QProgressBar counts in int, and the low 32 bits of 2 to the power of 40 are all 0. Simply
    // cutting the value down to int would give 0, the busy animation again, so a large total has
    // to keep a positive maximum.
    support::setProgressMaximum(&bar, qint64(1) << 40);
    EXPECT_GT(bar.maximum(), 0);
}

// The running step's line gives way to its result: one status line.
TEST(WindowBehaviour, WelcomeWindowShowsOneUpdateState)
{
    ProgramWindows p;
    app::WelcomeWindow *welcome = p.windows.welcome;
    // A label counts as visible only while its window is shown, so the checks below need the
    // window open.
    welcome->show();
    EXPECT_TRUE(welcome->updateTextLabel->isVisible());
    welcome->showUpdateResult(QStringLiteral("Update OK"));
    EXPECT_FALSE(welcome->updateTextLabel->isVisible());
    EXPECT_EQ(welcome->statusLabel->text(), QStringLiteral("Update OK"));
    // A new step after a result brings the step's line back, so the two states can follow each
    // other more than once.
    welcome->showUpdateStep(QStringLiteral("Update in progress...."));
    EXPECT_TRUE(welcome->updateTextLabel->isVisible());
}

// Opened from a window, a secondary window centres on it; from a hidden one, on the screen.
TEST(WindowBehaviour, SecondaryWindowsOpenCentredOnTheirOpener)
{
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    // Small and near the corner, so that the main window's centre is unlikely to be the screen's
    // centre, and the two halves of this test expect different places.
    w.main->resize(500, 400);
    w.main->move(20, 30);
    w.main->show();
    w.open(QStringLiteral("TForm9"), w.main);
    // The distance adds the horizontal and vertical offsets. Centres are whole pixels, so odd
    // sizes shift them a little, and 4 leaves room for that.
    EXPECT_LE((w.bugReport->frameGeometry().center() - w.main->frameGeometry().center()).manhattanLength(), 4);
    w.bugReport->close();
    w.main->hide();
    QCoreApplication::processEvents(); // a window shown again at once keeps its place
    w.open(QStringLiteral("TForm9"), w.main);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = w.bugReport->frameGeometry();
    EXPECT_TRUE(screen.contains(frame));
    // A window as large as the screen in one direction has no room to be centred, so only its
    // lying inside the screen is checked.
    if (frame.width() < screen.width() && frame.height() < screen.height())
        EXPECT_LE((frame.center() - screen.center()).manhattanLength(), 4);
}

// ---- on a desktop: Xvfb with the openbox window manager ----

namespace {

// Set only for the second copy of the program. The test that starts the desktops skips itself when
// it is set, which keeps the copy from starting copies of its own, and the check skips itself when
// it is not.
constexpr char DesktopRun[] = "VARNOK_DESKTOP_RUN";

// A display of Xvfb with openbox managing its windows; display stays empty, and failure says
// why, when they do not come up.
struct Desktop
{
    QProcess xvfb, windowManager;
    QString display, failure;

    explicit Desktop(const QString &screen)
    {
        // Xvfb picks a free display itself; one that another Xvfb took at the same moment makes it
        // give up, and the next try picks another.
        for (int attempt = 0; attempt < 3 && display.isEmpty(); ++attempt) {
            // Ends what the previous attempt left running, since start() uses the same two process
            // objects again.
            stop();
            failure = start(screen);
            // Xvfb may have named its display before openbox failed. A display left set would end
            // the loop and count as success, so it is cleared.
            if (!failure.isEmpty())
                display.clear();
        }
    }
    ~Desktop() { stop(); }

    // Returns an empty string once openbox manages the display, otherwise the reason it does not.
    // The order matters: openbox needs the display's name, which is known only when Xvfb has
    // written it.
    QString start(const QString &screen)
    {
        xvfb.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd 1 Xvfb writes the number of the display it chose to its standard output,
        // where the loop below reads it. The screen is given as width, height and colour depth, so
        // "1600x1000" becomes "1600x1000x24".
        xvfb.setArguments({"-displayfd", "1", "-screen", "0", screen + "x24", "-nolisten", "tcp"});
        xvfb.start();
        if (!xvfb.waitForStarted())
            return QStringLiteral("Xvfb does not start");
        // Xvfb names its display once it accepts clients.
        for (QDeadlineTimer deadline(60000); display.isEmpty() && !deadline.hasExpired();) {
            // Looked at on each turn, so that an Xvfb that gave up is reported at once with its
            // own message and not after the full minute.
            if (xvfb.state() == QProcess::NotRunning)
                return QStringLiteral("Xvfb ended: ") + QString::fromLocal8Bit(xvfb.readAllStandardError());
            xvfb.waitForReadyRead(100);
            // The output ends in a line break, which trimmed() removes: "99" and a line break give
            // "99", used below as the display ":99".
            display = QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
        }
        if (display.isEmpty())
            return QStringLiteral("Xvfb names no display");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for openbox and for the xprop queries only; this process keeps its own display.
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        windowManager.setProcessEnvironment(environment);
        windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!windowManager.waitForStarted())
            return QStringLiteral("openbox does not start");
        // openbox manages the display once it names itself on the root window.
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
            QProcess query;
            query.setProcessEnvironment(environment);
            query.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
            query.waitForFinished(10000);
            // The property holds a window id once a window manager has set it. Until then xprop
            // prints another text, and the loop asks again with a new process.
            if (query.readAllStandardOutput().contains("window id"))
                return {};
            if (windowManager.state() == QProcess::NotRunning)
                return QStringLiteral("openbox ended: ") + QString::fromLocal8Bit(windowManager.readAllStandardError());
            windowManager.waitForFinished(100); // a pause that ends early should openbox quit
        }
        return QStringLiteral("openbox does not manage the display");
    }

    // Ends openbox before the display it runs on. For a process that is not running both calls
    // return at once, so the first attempt and the destructor may call this whatever start()
    // reached.
    void stop()
    {
        for (QProcess *process : {&windowManager, &xvfb}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
};

} // namespace

// Runs the placement check below in a second copy of this test program on a desktop of each size.
TEST(WindowPlacement, EverySecondaryWindowOpensCentredOnItsOpenerOnADesktop)
{
    if (qEnvironmentVariableIsSet(DesktopRun))
        GTEST_SKIP() << "runs the check below";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "needs Xvfb, openbox and xprop (scripts/setup.sh installs them)";
    struct Case
    {
        const char *screen;
        const char *scale;
    };
    // A scale of 1.5 turns 1280x720 into about 853x480 of the pixels Qt counts in, so the second
    // case checks the windows on a much tighter screen than the first.
    for (const Case &c : {Case {"1600x1000", "1"}, Case {"1280x720", "1.5"}}) {
        Desktop desktop(QString::fromLatin1(c.screen));
        ASSERT_FALSE(desktop.display.isEmpty()) << desktop.failure.toStdString();
        QProcess check;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The platform and the scale are read when the application object is created, so they can
        // be changed only for a new process, not inside this one.
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + desktop.display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        environment.insert(QString::fromLatin1(DesktopRun), QStringLiteral("1"));
        check.setProcessEnvironment(environment);
        check.setProcessChannelMode(QProcess::MergedChannels);
        // The filter leaves just the check below to run in the copy.
        check.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=WindowPlacement.CheckOnThisDesktop")});
        // Longer than a normal run needs, yet finite, so a copy that hangs fails this test instead
        // of blocking it.
        ASSERT_TRUE(check.waitForFinished(100000));
        const QString output = QString::fromLocal8Bit(check.readAll());
        EXPECT_EQ(check.exitCode(), 0) << c.screen << " at " << c.scale << ":\n" << output.toStdString();
        // The exit code is also 0 when the check was skipped or the filter matched nothing. Only
        // this line of the report shows that one test really ran and passed.
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

// Opens the secondary windows one after another and waits until each lies inside the screen and
// centred on its opener. It runs in the copy started above, on a desktop with a window manager.
TEST(WindowPlacement, CheckOnThisDesktop)
{
    if (!qEnvironmentVariableIsSet(DesktopRun))
        GTEST_SKIP() << "runs on a desktop started by the test above";
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    w.main->show();
    // The main window has to be on the screen first: the positions of the others are measured
    // against its frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.main, 20000));
    for (QWidget *window : p.secondaryWindows()) {
        const std::string name = window->objectName().toStdString();
        // The console's windows are opened from the console, the others from the main window.
        QWidget *opener = window->objectName() == QLatin1String("TForm5")
                || window->objectName() == QLatin1String("TForm22") || window->objectName() == QLatin1String("TForm23")
            ? static_cast<QWidget *>(w.adminConsole)
            : w.main;
        // The console is itself a secondary window and was hidden after its own turn, so it is
        // opened again for each window that belongs to it.
        if (opener != w.main) {
            w.open(QStringLiteral("TForm4"), w.main);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(opener, 20000));
        }
        w.open(window->objectName(), opener);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000)) << name;
        // The window manager frames the window after it is shown.
        const auto placed = [&] {
            // Read anew on each call, because the frame changes when the window manager adds its
            // borders. The limit of 50 is for both offsets together: 30 to the side and 20 down
            // still pass, 30 and 21 do not.
            const QRect frame = window->frameGeometry();
            return screen.contains(frame)
                && (frame.center() - opener->frameGeometry().center()).manhattanLength() <= 50;
        };
        // Asks again every 20 milliseconds, running the event loop in between so that the window
        // manager's moves arrive, and stops as soon as the place is right.
        for (QDeadlineTimer deadline(20000); !placed() && !deadline.hasExpired();)
            QTest::qWait(20);
        // The positions go into the message because the run happens in another process, whose
        // output is all the outer test can show.
        ASSERT_TRUE(placed()) << name << ": frame " << window->frameGeometry().x() << "," << window->frameGeometry().y()
                              << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height()
                              << ", opener centre " << opener->frameGeometry().center().x() << ","
                              << opener->frameGeometry().center().y() << ", screen " << screen.width() << "x"
                              << screen.height();
        window->hide();
        if (opener != w.main)
            opener->hide();
        // Lets the hiding take effect before the next window opens.
        QCoreApplication::processEvents();
    }
}

// A link button the server gave no link says so in its window's status row, for a while.
TEST(WindowBehaviour, LinkButtonsWithoutALinkSaySo)
{
    ProgramWindows p;
    library::MainWindow *main = p.windows.main;
    app::WelcomeWindow *welcome = p.windows.welcome;
    // Several buttons share one status label, so each pair has to see its label restored before
    // the next one starts.
    const QList<QPair<QPushButton *, QLabel *>> cases = {
        {main->donateButton, main->statusBar},
        {main->discordButton, main->statusBar},
        {welcome->discordButton, welcome->statusLabel},
        {p.windows.serverMessage->homepageButton(), p.windows.serverMessage->statusLabel()},
        {p.windows.serverMessage->discordButton(), p.windows.serverMessage->statusLabel()},
    };
    for (const auto &[button, status] : cases) {
        // Gives the label a known text, so that the test can tell when the message has made way
        // for what stood there before.
        status->setText("Server status");
        button->click();
        EXPECT_EQ(status->text(), "No link set on this server") << button->text().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([status] { return status->text() == "Server status"; }, 10000));
    }
}

// Every button of the welcome and main windows says what it does; a language file may say it
// in its own words.
TEST(WindowBehaviour, ButtonsOfTheWelcomeAndMainWindowsHaveTooltips)
{
    ProgramWindows p;
    library::MainWindow *main = p.windows.main;
    app::WelcomeWindow *welcome = p.windows.welcome;
    const QList<QAbstractButton *> buttons
        = {welcome->enterButton, welcome->presetButton, welcome->skinButton, welcome->raceButton,
            welcome->discordButton, welcome->jobsButton, main->presetButton, main->skinButton, main->xvmButton,
            main->cleaningButton, main->settingsButton, main->bugReportButton, main->donateButton, main->discordButton,
            main->replayButton, main->syncButton, main->startButton, main->optionsButton, main->installButton};
    // These are the built-in texts; the language file's texts are applied only after this loop.
    for (QAbstractButton *button : buttons)
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
    // The list alternates between a key and its text. An empty result means that both were taken.
    EXPECT_TRUE(p.context->language.targets()
                    .apply({"//TipInstall", "Installiert die markierten Mods", "//TipDiscord", "Discord öffnen"})
                    .isEmpty());
    EXPECT_EQ(main->installButton->toolTip(), "Installiert die markierten Mods");
    // One key serves the Discord buttons of both windows, so a single entry has to change both
    // tooltips.
    EXPECT_EQ(main->discordButton->toolTip(), "Discord öffnen");
    EXPECT_EQ(welcome->discordButton->toolTip(), "Discord öffnen");
}

// Windows whose content grows can be made larger than they open.
TEST(WindowBehaviour, WindowsWithGrowingContentCanBeResized)
{
    ProgramWindows p;
    p.windows.main->show();
    for (const char *className :
        {"TForm14", "TForm6", "TForm16", "TForm17", "TForm3", "TForm21", "TForm4", "TForm11"}) {
        // The list names classes while open() takes the object name, so the window is looked up
        // first and then opened by its own name.
        QWidget *window = p.windows.byClassName(QString::fromLatin1(className));
        ASSERT_TRUE(window) << className;
        p.windows.open(window->objectName(), p.windows.main);
        const QSize opened = window->size();
        // A window with a fixed or a nearly reached maximum size would cut this request short, and
        // the size compared below would differ.
        window->resize(opened + QSize(80, 60));
        EXPECT_EQ(window->size(), opened + QSize(80, 60)) << className;
        window->hide();
    }
}
// Tab from a window's first control visits each control it shows once, in the order they are
// read: column by column where a grid holds lists of choices side by side, row by row elsewhere.
TEST(WindowBehaviour, TabFollowsTheVisualOrder)
{
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    core::GeneralPage *general = w.settings->general();
    core::CleaningPage *cleaning = w.settings->cleaning();
    QTabBar *settingsTabs = w.settings->tabs()->tabBar();
    QPushButton *cancel = nullptr, *save = nullptr;
    // Relies on the two buttons that sit directly in the settings window: the one with the cancel
    // caption is told by its text, and the other is taken as save.
    for (QPushButton *button : w.settings->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        (button->text() == "No, cancel" ? cancel : save) = button;
    library::MainWindow *main = w.main;
    main->show();
    // Categories come after the window was built, as at start-up; three columns of two rows.
    main->setCategories({"Crosshairs", "Minimaps", "Damage Panels", "Sounds", "Hangars", "Tools"});
    main->setCategoryColumns(3);
    // The categories are one exclusive group: one Tab stop, the arrow keys move inside it.
    QList<QWidget *> mainOrder {main->categoryGroup->findChild<QPushButton *>()};
    // The group's first button, already in the list, stands for all categories; the rest follow in
    // the order they are read.
    mainOrder << main->presetButton << main->skinButton << main->xvmButton << main->cleaningButton
              << main->settingsButton << main->bugReportButton << main->donateButton << main->discordButton
              << main->replayButton << main->startButton << main->modList << main->installButton << main->description;
    app::WelcomeWindow *welcome = w.welcome;
    maintenance::BugReportWindow *bug = w.bugReport;

    // One window or page: prepare brings the page to the front after the window has opened, and
    // order lists the controls Tab should visit.
    struct Case
    {
        const char *what;
        QWidget *window;
        std::function<void()> prepare;
        QList<QWidget *> order;
    };
    // On the cleaning page choices[4] comes after choices[7], because the order follows the
    // columns on the screen and not the index. The tab bar is the first stop on both settings
    // pages, and cancel and save are the last two.
    const Case cases[] = {
        {"main window", main, [] {}, mainOrder},
        {"welcome window", welcome, [] {},
            {welcome->languageChooser, welcome->enterButton, welcome->presetButton, welcome->skinButton,
                welcome->discordButton, welcome->jobsButton}},
        {"settings, general page", w.settings, [&] { w.settings->tabs()->setCurrentIndex(0); },
            {settingsTabs, general->gamePath, general->autoDetect, general->selectManually, general->logByStartup,
                general->extendedLog, general->preloadPictures, general->startLauncherToo, general->removeAppreciation,
                cancel, save}},
        {"settings, cleaning page: the game's column, then Varnok's", w.settings,
            [&] { w.settings->tabs()->setCurrentWidget(cleaning); },
            {settingsTabs, cleaning->choices[0], cleaning->choices[1], cleaning->choices[2], cleaning->choices[3],
                cleaning->choices[5], cleaning->choices[6], cleaning->choices[7], cleaning->choices[4],
                cleaning->choices[8], cleaning->choices[9], cleaning->choices[10], cleaning->startCleaning, cancel,
                save}},
        {"bug report", bug, [] {},
            {bug->nameEdit, bug->categoryBox, bug->descriptionEdit, bug->attachmentList, bug->addButton,
                bug->removeButton, bug->sendButton}},
    };
    for (const Case &c : cases) {
        // The main window is already shown and stays so through all cases, as the opener of the
        // others.
        if (c.window != main)
            w.open(c.window->objectName(), main);
        c.prepare();
        // Keyboard focus exists only in the active window, so the walk cannot begin until the
        // window has become active.
        QApplication::setActiveWindow(c.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.window, 5000)) << c.what;
        // The first control of the window's Tab chain.
        QWidget *first = c.window->nextInFocusChain();
        // Passes over controls that are hidden, disabled or not reachable by Tab. The chain is a
        // ring, so coming back to the window itself means that none was found.
        while (first != c.window
            && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus) == Qt::TabFocus))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited;
        // Stops one visit after the expected number: for six controls it records at most seven. An
        // extra stop then shows up as a difference, and a Tab chain that never returns to its
        // first control still ends.
        for (QWidget *focus = QApplication::focusWidget(); focus && visited.size() <= c.order.size();
             focus = QApplication::focusWidget()) {
            // Back at the first control, the round is complete, and it is not recorded a second
            // time.
            if (!visited.isEmpty() && focus == visited.front())
                break;
            visited.append(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Only for the failure message: buttons are named by their caption, other controls by
        // their class.
        QStringList names;
        for (QWidget *control : std::as_const(visited)) {
            const auto *button = qobject_cast<QAbstractButton *>(control);
            names << (button ? button->text() : QString::fromLatin1(control->metaObject()->className()));
        }
        EXPECT_EQ(visited, c.order) << c.what << ": " << names.join(" | ").toStdString();
        if (c.window != main)
            c.window->hide();
    }
}
