#include "admin/admin_access.h"
#include "admin/ui/admin_console_window.h"
#include "app/ui/busy_overlay.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/language.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"
#include "skins/ui/user_upload_window.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/wired_windows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Every window of the program wired as the program wires them, the console with all its pages.
struct FitWorld
{
    support::FtpTestServer server;
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    WiredWindows wired;
    app::WindowSet &windows = wired.windows;
    library::MainWindowHooks &hooks = wired.hooks;

    FitWorld()
    {
        context = world.makeContext(builtinFor(server));
        world.useLibrary(*context);
        wired.wire(*context);
        windows.adminConsole->logic().setAccess(admin::AdminAccess(core::AdminRole::Admin, true));
    }
};

QString nameOf(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return name + " \"" + button->text() + "\"";
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return name + " \"" + label->text().left(40) + "\"";
    return name + " " + widget->objectName();
}

// The width a push button's text and icon take, in the area its style leaves for them.
bool pushButtonFits(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    return contents.width() >= needed.width() && contents.height() >= needed.height();
}

// The shown controls of a window that cut their text, and a layout that needs more room than
// the window opened with (Qt would make the window grow).
QStringList clipped(QWidget *window, const QSize &initial)
{
    QStringList found;
    const auto text = [](const QSize &size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); };
    if (QLayout *layout = window->layout()) {
        const QSize minimum = layout->totalMinimumSize();
        if (minimum.width() > initial.width() || minimum.height() > initial.height())
            found << "layout minimum " + text(minimum) + " > " + text(initial);
    }
    if (window->size() != initial)
        found << "grew from " + text(initial) + " to " + text(window->size());
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // A control placed outside the window (a focus holder) shows nothing.
        const QRect area(widget->mapTo(window, QPoint()), widget->size());
        if (!widget->isVisible() || widget->window() != window || !window->rect().intersects(area))
            continue;
        bool fits = true;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            fits = label->wordWrap()
                ? label->heightForWidth(label->width()) <= label->height()
                : label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height();
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            fits = button->text().isEmpty() || pushButtonFits(button);
        } else if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            fits = widget->sizeHint().width() <= widget->width();
        } else if (auto *other = qobject_cast<QAbstractButton *>(widget)) {
            fits = other->text().isEmpty() || other->sizeHint().width() <= other->width();
        } else {
            continue;
        }
        if (!fits)
            found << QStringLiteral("%1: %2 wide, needs %3")
                         .arg(nameOf(widget))
                         .arg(widget->width())
                         .arg(widget->sizeHint().width());
    }
    return found;
}

// Each page of each tab widget of a window in turn.
QStringList clippedOnEveryPage(QWidget *window, const QSize &initial)
{
    QStringList found = clipped(window, initial);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || i == current)
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString &problem : clipped(window, initial))
                found << tabs->tabText(i) + ": " + problem;
        }
        tabs->setCurrentIndex(current);
    }
    found.removeDuplicates();
    return found;
}

} // namespace

constexpr char ScreenRun[] = "VARNOK_TEXT_FIT_RUN";

// Runs the check below in a second copy of this test program, on an offscreen screen of the
// 1600 x 1000 desktop the windows are designed for (the platform's own is 800 x 600).
TEST(WindowTextFit, EveryWindowShowsItsTextsInFullAtItsInitialSize)
{
    if (qEnvironmentVariableIsSet(ScreenRun))
        GTEST_SKIP() << "runs the check below";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath("screens.json");
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QString::fromLatin1(ScreenRun), QStringLiteral("1"));
    check.setProcessEnvironment(environment);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowTextFit.CheckOnThisScreen")});
    ASSERT_TRUE(check.waitForFinished(100000));
    const QString output = QString::fromLocal8Bit(check.readAll());
    EXPECT_EQ(check.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test")));
}

// Opened at its initial size, in English and in the demo's German, no window cuts a caption
// and none needs more room than it opens with.
TEST(WindowTextFit, CheckOnThisScreen)
{
    if (!qEnvironmentVariableIsSet(ScreenRun))
        GTEST_SKIP() << "runs on the screen the test above sets up";
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1600, 1000));
    const QStringList german
        = support::TextFile::read(VARNOK_SOURCE_DIR "/demo/server/Brelan4/Varnok/German.lang").lines;
    ASSERT_GT(german.size(), 100);
    for (const char *language : {"English", "German"}) {
        FitWorld w;
        if (language == std::string("German")) {
            w.context->language.targets().apply(german);
            ASSERT_EQ(w.windows.main->startButton->text(), "Spiel starten");
        }
        // A window that its code sized opens at that size; the others at what their layouts ask.
        QHash<QWidget *, QSize> designed;
        for (QWidget *window : std::as_const(w.windows.all))
            if (window->testAttribute(Qt::WA_Resized))
                designed.insert(window, window->size());
        w.windows.main->show();
        for (QWidget *window : std::as_const(w.windows.all)) {
            if (window == w.windows.busy)
                continue;
            if (window == w.windows.adminConsole)
                w.hooks.openAdminConsole();
            else
                w.windows.open(window->objectName(), w.windows.main);
            QCoreApplication::processEvents();
            const std::string name = language + std::string(" ") + window->objectName().toStdString();
            ASSERT_TRUE(window->isVisible()) << name;
            // A window that fills the screen has no initial size of its own.
            const bool fillsScreen = window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
            const QSize initial = fillsScreen ? window->size() : designed.value(window, window->size());
            const QStringList problems = clippedOnEveryPage(window, initial);
            EXPECT_TRUE(problems.isEmpty()) << name << ":\n  " << problems.join("\n  ").toStdString();
            if (window != w.windows.main && window != w.windows.welcome)
                window->hide();
        }
    }
}

// The tool windows with the most controls still fit a 1280 x 720 screen at a scale of 1.5: what
// does not fit scrolls.
TEST(WindowTextFit, TheLargestToolWindowsFitASmallScreen)
{
    FitWorld w;
    const QSize smallScreen(1280 / 1.5, 720 / 1.5);
    for (const char *className : {"TForm1", "TForm13", "TForm6"}) {
        QWidget *window = w.windows.byClassName(QString::fromLatin1(className));
        ASSERT_TRUE(window && window->layout()) << className;
        const QSize minimum = window->layout()->totalMinimumSize().expandedTo(window->minimumSize());
        EXPECT_TRUE(minimum.width() <= smallScreen.width() && minimum.height() <= smallScreen.height())
            << className << " needs at least " << minimum.width() << "x" << minimum.height();
    }
}
