/*
 * Builds the start window in code and handles its clicks, links, dragging and two timers. Some
 * button clicks are passed on as the window's own signals, others open a link here; labels have no
 * clicked signal, so mouse releases on them arrive through the event filter. One timer triggers a
 * single ping measurement, which runs on a worker thread and posts its result back to the UI
 * thread. The other keeps checking for the game and covers the window with a panel while it runs.
 * Language choices go to the context's language object, which reports the flag to show.
 */
#include "app/ui/welcome_window.h"

#include "core/app_context.h"
#include "core/ui/language_bindings.h"
#include "net/ping_display.h"
#include "platform/platform.h"
#include "support/threads.h"
#include "support/ui/window_behaviour.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

QPushButton *bigButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // The name stays as given here when the button's text is later changed.
    button->setObjectName(caption);
    button->setMinimumHeight(40);
    QFont font = button->font();
    font.setPointSize(font.pointSize() + 2);
    font.setBold(true);
    button->setFont(font);
    return button;
}

// The flag of a chooser entry, drawn so that no picture files are needed.
QIcon flagIcon(int flagIndex)
{
    // A new QPixmap has undefined content, so each case has to paint the whole area. The stripes
    // fill rows 0 to 4, 5 to 10 and 11 to 15: 5 + 6 + 5 = 16.
    QPixmap flag(24, 16);
    QPainter painter(&flag);
    const auto stripes = [&painter](const QColor &top, const QColor &middle, const QColor &bottom) {
        painter.fillRect(0, 0, 24, 5, top);
        painter.fillRect(0, 5, 24, 6, middle);
        painter.fillRect(0, 11, 24, 5, bottom);
    };
    switch (flagIndex) {
    case 1:
        stripes(Qt::black, QColor(221, 0, 0), QColor(255, 206, 0));
        break;
    case 2:
        stripes(QColor(174, 28, 40), Qt::white, QColor(33, 70, 139));
        break;
    case 3:
        stripes(Qt::white, QColor(0, 57, 166), QColor(213, 43, 30));
        break;
    // Painted back to front: ground, white diagonals, thinner red ones, then the upright cross.
    // Its white bar covers x 9 to 14 and the red one x 10 to 13, which leaves a white edge of one
    // pixel on both sides.
    default: {
        painter.fillRect(flag.rect(), QColor(1, 33, 105));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 4));
        painter.drawLine(0, 0, 24, 16);
        painter.drawLine(0, 16, 24, 0);
        painter.setPen(QPen(QColor(200, 16, 46), 1.5));
        painter.drawLine(0, 0, 24, 16);
        painter.drawLine(0, 16, 24, 0);
        painter.fillRect(9, 0, 6, 16, Qt::white);
        painter.fillRect(0, 5, 24, 6, Qt::white);
        painter.fillRect(10, 0, 4, 16, QColor(200, 16, 46));
        painter.fillRect(0, 6, 24, 4, QColor(200, 16, 46));
    }
    }
    return QIcon(flag);
}

} // namespace

// CustomizeWindowHint drops the default title bar buttons, so the wanted ones are listed. There is
// no maximise button, which fits the fixed size.
WelcomeWindow::WelcomeWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("TVarnokStart"));
    setWindowTitle(QStringLiteral("Welcome to Varnok"));
    setFixedSize(355, 577);

    languageChooser = new QComboBox(this);
    languageChooser->setObjectName(QStringLiteral("ComboBoxEx1"));
    const QStringList flags = {"EN", "DE", "NL", "RU"};
    // The position in the list is the flag number for flagIcon and also the index later given to
    // ChooseFlag, so the order must not change in one place alone.
    for (int i = 0; i < flags.size(); ++i)
        languageChooser->addItem(flagIcon(i), flags.at(i));
    // The chooser is filled before currentIndexChanged is connected further down, so this first
    // choice starts no language change.
    languageChooser->setCurrentIndex(0);

    settingsImage = new QLabel(QStringLiteral("\u2699"), this);
    settingsImage->setObjectName(QStringLiteral("WelcomeSetting_Image"));
    settingsImage->setToolTip(QStringLiteral("settings"));
    settingsImage->setCursor(Qt::PointingHandCursor);
    QFont gear = settingsImage->font();
    gear.setPointSize(20);
    settingsImage->setFont(gear);
    settingsImage->installEventFilter(this);

    logo = new QLabel(QStringLiteral("VARNOK"), this);
    logo->setObjectName(QStringLiteral("Welcome_VNLogo_image"));
    logo->setAlignment(Qt::AlignCenter);
    QFont logoFont = logo->font();
    logoFont.setPointSize(34);
    logoFont.setBold(true);
    logoFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    logo->setFont(logoFont);
    logo->setMinimumHeight(110);
    logo->setStyleSheet(QStringLiteral("color: palette(link);"));

    pingLabel = new QLabel(QStringLiteral("Ping:"), this);
    pingLabel->setObjectName(QStringLiteral("WelcomePING_Label"));
    pingLabel->setAlignment(Qt::AlignCenter);
    donationLabel = new QLabel(this);
    donationLabel->setObjectName(QStringLiteral("Label1"));
    donationLabel->setAlignment(Qt::AlignCenter);

    presetButton = bigButton(QStringLiteral("Load Preset's"), this);
    skinButton = bigButton(QStringLiteral("Skin Manager"), this);
    enterButton = bigButton(QStringLiteral("enter Varnok"), this);
    raceButton = bigButton(QStringLiteral("Race Mode"), this);
    // Stays greyed out until SyncWindows::setRaceButtonAvailable(true) enables it.
    raceButton->setEnabled(false);
    discordButton = new QPushButton(QStringLiteral("Discord"), this);
    jobsButton = new QPushButton(QStringLiteral("Jobs"), this);

    speedLabel = new QLabel(this);
    speedLabel->setObjectName(QStringLiteral("WelcomeDLSpeed_Label"));
    updateTextLabel = new QLabel(QStringLiteral("Update in progress...."), this);
    updateTextLabel->setObjectName(QStringLiteral("WelcomeUpdateText_label"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setTextVisible(false);
    progressBar->setMaximumHeight(10);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("WelcomeStatusBar_Label"));
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(languageChooser);
    top->addStretch();
    top->addWidget(settingsImage);

    auto *small = new QHBoxLayout;
    small->addWidget(discordButton);
    small->addWidget(jobsButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 8);
    layout->addLayout(top);
    layout->addWidget(logo);
    layout->addWidget(pingLabel);
    layout->addWidget(donationLabel);
    layout->addSpacing(6);
    // The order of this list is the order on screen from top to bottom; it differs from the order
    // of creation above.
    for (QPushButton *button : {enterButton, presetButton, skinButton, raceButton})
        layout->addWidget(button);
    layout->addLayout(small);
    // Takes up the spare height, which pushes the speed, update and status lines to the lower
    // edge.
    layout->addStretch();
    layout->addWidget(speedLabel);
    layout->addWidget(updateTextLabel);
    layout->addWidget(progressBar);
    layout->addWidget(statusLabel);

    // Left out of the layout on purpose: it has to lie over the other widgets, so checkGameRunning
    // and resizeEvent set its geometry by hand.
    gameRunningPanel = new QFrame(this);
    gameRunningPanel->setObjectName(QStringLiteral("WotIsRunning_Panel"));
    gameRunningPanel->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(gameRunningPanel);
    auto *panelText
        = new QLabel(QStringLiteral("World of Tanks is running. Close first World of Tanks !"), gameRunningPanel);
    panelText->setWordWrap(true);
    panelText->setAlignment(Qt::AlignCenter);
    panelLayout->addStretch();
    panelLayout->addWidget(panelText);
    panelBugReportButton = new QPushButton(QStringLiteral("BugReport"), gameRunningPanel);
    panelDiscordButton = new QPushButton(QStringLiteral("Discord"), gameRunningPanel);
    panelLayout->addWidget(panelBugReportButton);
    panelLayout->addWidget(panelDiscordButton);
    panelLayout->addStretch();
    gameRunningPanel->hide();

    // Takes the focus after each showing so no button looks pre-selected.
    fakeFocusButton = new QPushButton(QStringLiteral("FAKE BUTTON TO REMOVE ON FOCUS"), this);
    fakeFocusButton->setObjectName(QStringLiteral("Welcome_Fake_Button"));
    // Outside the visible area and in no layout, since a layout would move it back into view.
    fakeFocusButton->setGeometry(-500, -500, 10, 10);
    fakeFocusButton->setFocusPolicy(Qt::ClickFocus); // given by code, never a Tab stop

    connect(enterButton, &QPushButton::clicked, this, &WelcomeWindow::enterRequested);
    // Both Discord buttons read the same member at the click, so a link set after construction
    // works for them.
    connect(discordButton, &QPushButton::clicked, this, [this] { openButtonLink(m_discordLink); });
    connect(panelDiscordButton, &QPushButton::clicked, this, [this] { openButtonLink(m_discordLink); });
    connect(panelBugReportButton, &QPushButton::clicked, this, &WelcomeWindow::bugReportRequested);
    // Greys the button out at the first click, so further clicks do nothing until it is enabled
    // again.
    connect(skinButton, &QPushButton::clicked, skinButton, [this] { skinButton->setEnabled(false); });
    for (QLabel *label : {pingLabel, donationLabel, statusLabel})
        label->installEventFilter(this);

    // Queued, so the chooser has closed before the language is fetched and applied.
    connect(languageChooser, &QComboBox::currentIndexChanged, this,
        [this](int index) { QTimer::singleShot(0, this, [this, index] { m_context.language.ChooseFlag(index); }); });
    // A language being applied only shows its flag here.
    connect(&context.language, &core::Language::flagShown, this, [this](int index) {
        // Without the blocker, setCurrentIndex would emit currentIndexChanged and send the index
        // back to ChooseFlag, which would start another change.
        const QSignalBlocker blocker(languageChooser);
        languageChooser->setCurrentIndex(index);
    });
    core::LanguageTargets &texts = context.language.targets();
    core::bindText(texts, "//JobsButton", jobsButton);
    core::bindText(texts, "//MainEnterSkinBrowser", skinButton);
    core::bindText(texts, "//BugReport", panelBugReportButton);
    core::bindText(texts, "//MainEnterPreset", presetButton);
    core::bindText(texts, "//MainEnterVNButton", enterButton);
    core::bindToolTip(texts, "//TipEnterVarnok", enterButton, QStringLiteral("Open the mod list"));
    core::bindToolTip(texts, "//TipLoadPreset", presetButton,
        QStringLiteral("Install a ready-made set of mods, options and XVM settings"));
    core::bindToolTip(texts, "//TipSkinManager", skinButton, QStringLiteral("Browse, install and remove tank skins"));
    core::bindToolTip(texts, "//TipRaceMode", raceButton, QStringLiteral("Switch the special race mode on or off"));
    core::bindToolTip(texts, "//TipDiscord", discordButton, QStringLiteral("Open the server's Discord"));
    core::bindToolTip(texts, "//TipJobs", jobsButton, QStringLiteral("See what the team needs help with"));

    // One measurement per start or click of the ping label.
    pingTimer = new QTimer(this);
    pingTimer->setObjectName(QStringLiteral("PING_Timer1"));
    // The first measurement starts about 100 ms after construction. measurePing stops the timer,
    // so it does not repeat by itself.
    pingTimer->setInterval(100);
    connect(pingTimer, &QTimer::timeout, this, &WelcomeWindow::measurePing);
    pingTimer->start();

    gameTimer = new QTimer(this);
    gameTimer->setObjectName(QStringLiteral("WOTrunning_Welcome_Timer"));
    // This timer keeps running, so the panel comes and goes with the game without a click, at most
    // about 0.8 seconds late while the UI thread is free.
    gameTimer->setInterval(800);
    connect(gameTimer, &QTimer::timeout, this, &WelcomeWindow::checkGameRunning);
    gameTimer->start();
}

// An empty text hides the label. The link is replaced together with the text, and an empty link
// makes a click on the label do nothing.
void WelcomeWindow::setStatus(const QString &text, const QString &link)
{
    statusLabel->setText(text);
    statusLabel->setVisible(!text.isEmpty());
    m_statusLink = link;
}

void WelcomeWindow::showUpdateStep(const QString &text)
{
    updateTextLabel->setText(text);
    updateTextLabel->show();
}

// Counterpart of showUpdateStep: the result takes over from the step text, which is hidden. Unlike
// setStatus, this shows the label even for an empty text.
void WelcomeWindow::showUpdateResult(const QString &text)
{
    updateTextLabel->hide();
    statusLabel->setText(text);
    statusLabel->show();
}

void WelcomeWindow::setDonation(const QString &text, const QString &link)
{
    donationLabel->setText(text);
    m_donationLink = link;
}

void WelcomeWindow::openButtonLink(const QString &link)
{
    // A button that did nothing would look broken, so an empty link gets a notice here. Clicks on
    // the donation and status labels go straight to openLink, which passes over an empty link
    // silently.
    if (link.isEmpty())
        support::showBriefly(statusLabel, QStringLiteral("No link set on this server"));
    else
        openLink(link);
}

void WelcomeWindow::openLink(const QString &link) const
{
    if (!link.isEmpty())
        m_context.platform.shell->open(link); // failures to open a link are ignored
}

void WelcomeWindow::measurePing()
{
    // Turns the repeating timer into a single shot; a click on the ping label starts it again.
    pingTimer->stop();
    // Always the built-in server: a server configuration does not change what the ping shows.
    const QString host = m_context.builtin.effectivePingHost();
    // Host and port are copied on the UI thread and captured by value, so the worker does not have
    // to read m_context.
    const quint16 port = quint16(m_context.builtin.port);
    // The window may be destroyed while the measurement runs. The worker only hands this pointer
    // on; it is tested and used on the UI thread, where widgets live and die, so the window cannot
    // vanish between the test and the use.
    QPointer<WelcomeWindow> self(this);
    support::startWorker(QStringLiteral("ping"), [self, host, port] {
        // Waiting for the network takes place on the worker, so a slow answer does not freeze the
        // window.
        const net::PingDisplay display = net::pingDisplay(platform::pingMilliseconds(host, port));
        support::postToUiThread([self, display] {
            if (!self)
                return;
            self->pingLabel->setVisible(display.visible);
            self->pingLabel->setText(display.text);
            self->pingLabel->setStyleSheet(QStringLiteral("color: %1;").arg(display.colour));
            // Listeners get the same three values the label has just received.
            emit self->pingMeasured(display.visible, display.text, display.colour);
        });
    });
}

void WelcomeWindow::checkGameRunning()
{
    // AdminMode is tested first: with it set, the panel stays away and isRunning is not called at
    // all.
    if (m_context.flags.AdminMode || !m_context.platform.processes->isRunning(QStringLiteral("WorldOfTanks.exe"))) {
        gameRunningPanel->hide();
        return;
    }
    gameRunningPanel->setGeometry(0, 0, width(), height());
    // Raising is needed only when the panel changes from hidden to shown. While the window itself
    // is hidden, isVisible() is false for the panel too, so show() is repeated, which does no
    // harm.
    if (!gameRunningPanel->isVisible()) {
        gameRunningPanel->show();
        gameRunningPanel->raise();
    }
}

void WelcomeWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Goes out at each show event, so a listener has to cope with more than one. The window system
    // can also cause such an event, for instance when a minimised window is restored.
    emit shown();
}

void WelcomeWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A hidden panel can be left alone, because checkGameRunning sets its geometry before showing
    // it.
    if (gameRunningPanel->isVisible())
        gameRunningPanel->setGeometry(0, 0, width(), height());
}

bool WelcomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == settingsImage) {
            emit settingsRequested();
            // Returning true ends the handling, so the release reaches neither the label nor the
            // window behind it. Other events and objects fall through to the base class.
            return true;
        }
        if (watched == pingLabel) {
            // Starting a running timer begins its interval anew: clicks at 0 and 60 ms lead to one
            // measurement, at about 160 ms.
            pingTimer->start();
            return true;
        }
        if (watched == donationLabel) {
            openLink(m_donationLink);
            return true;
        }
        if (watched == statusLabel) {
            openLink(m_statusLink);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WelcomeWindow::mousePressEvent(QMouseEvent *event)
{
    // Pressing anywhere on the window (or the logo, which lets the press through) drags it.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Keeps the distance from the frame's corner to the pointer. With the frame at (100, 100)
        // and a press at (130, 120) it is (30, 20); dragging to (180, 150) then moves the frame to
        // (150, 130). frameGeometry is used because move() places the frame of a top-level window;
        // geometry() would make it jump by the title bar's height.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void WelcomeWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Testing the button as well ends the drag at its release, even with m_dragging still set.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    // Closing is not refused here. The signal goes out during the close event, before Qt hides the
    // window, so listeners still find it visible.
    event->accept();
    emit closed();
}

} // namespace app
