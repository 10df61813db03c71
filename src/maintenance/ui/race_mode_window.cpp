/*
 * Shows the race mode choice, a drawn picture and the download speed, and passes the player's
 * choice to m_race. The work is done by m_race, which steers the window through the RaceModeView
 * functions; steps that belong to other windows go out through m_hooks or as signals. showFor()
 * sets the choice before the window appears, showEvent() starts the timers, and closeEvent()
 * decides whether the program ends or the welcome window returns.
 */
#include "maintenance/ui/race_mode_window.h"

#include "core/app_context.h"
#include "core/ui/language_bindings.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace maintenance {

namespace {

// The race picture, drawn so no image file is needed: a track running into the distance.
QPixmap racePicture(const QSize &size)
{
    // A new pixmap has undefined content; the gradient fill below covers all of it before anything
    // else is drawn.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(30, 40, 70));
    sky.setColorAt(0.55, QColor(200, 110, 40));
    sky.setColorAt(1, QColor(60, 50, 40));
    painter.fillRect(pixmap.rect(), sky);
    const int w = size.width(), h = size.height();
    painter.setBrush(QColor(45, 45, 45));
    painter.setPen(Qt::NoPen);
    // The road is a trapezoid from a 40 pixel wide edge at half height down to both bottom
    // corners. At 812 x 290 it runs from x 386 to 426 at y 145, and from 0 to 812 at y 290.
    painter.drawPolygon(QPolygon({QPoint(w / 2 - 20, h / 2), QPoint(w / 2 + 20, h / 2), QPoint(w, h), QPoint(0, h)}));
    painter.setPen(QPen(Qt::white, 4, Qt::DashLine));
    painter.drawLine(w / 2, h / 2, w / 2, h);
    QFont font = painter.font();
    font.setPointSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(QRect(0, 0, w, h / 2), Qt::AlignCenter, QStringLiteral("RACE"));
    return pixmap;
}

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    return b;
}

} // namespace

// m_race receives the window as its view before the widgets exist, so it may call the view
// functions only once this constructor has created them.
RaceModeWindow::RaceModeWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_race(context, *this)
{
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QStringLiteral("Special Race Mod by the Varnok team"));
    // The width is the 812 pixels of the picture plus a margin of 10 on either side; change the
    // three together.
    setFixedSize(832, 409);

    choice = new QGroupBox(QStringLiteral("Race Mode"), this);
    // Both buttons share the group box as parent, which makes them exclusive: checking one
    // unchecks the other.
    enableRace = new QRadioButton(QStringLiteral("Enable Race Mode"), choice);
    disableRace = new QRadioButton(QStringLiteral("Disable Race Mode"), choice);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(enableRace);
    choiceLayout->addWidget(disableRace);
    applyButton = button(QStringLiteral("Apply"), this);
    pleaseWaitLabel = new QLabel(QStringLiteral("Please wait..."), this);
    pleaseWaitLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    pleaseWaitLabel->hide();
    speedLabel = new QLabel(QStringLiteral("DL Speed"), this);
    speedLabel->setObjectName(QStringLiteral("speedLabel"));
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    startGameButton = button(QStringLiteral("Start Game"), this);
    rulesButton = button(QStringLiteral("Rules / Instructions"), this);
    mapsButton = button(QStringLiteral("Maps"), this);
    skinsButton = button(QStringLiteral("Tank Skins"), this);
    // Hidden widgets take no room in the layout, so these can stay in the top row without moving
    // the others.
    for (QPushButton *hidden : {rulesButton, mapsButton, skinsButton})
        hidden->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(choice);
    auto *actions = new QVBoxLayout;
    actions->addWidget(applyButton);
    actions->addWidget(pleaseWaitLabel);
    top->addLayout(actions);
    top->addWidget(speedLabel);
    top->addStretch();
    top->addWidget(versionLabel, 1);
    top->addWidget(startGameButton);
    for (QPushButton *hidden : {rulesButton, mapsButton, skinsButton})
        top->addWidget(hidden);

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(racePicture(QSize(812, 290)));
    picture->setAlignment(Qt::AlignCenter);
    // Sends the label's mouse events through eventFilter(), which moves the window by them.
    picture->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10); // the picture and its margins fill the fixed width
    layout->addLayout(top);
    layout->addWidget(picture, 1);

    speedTimer = new QTimer(this);
    speedTimer->setInterval(500);
    connect(speedTimer, &QTimer::timeout, this, [this] { speedLabel->setText(m_race.speedText()); });
    hideWelcomeTimer = new QTimer(this);
    hideWelcomeTimer->setSingleShot(true);
    hideWelcomeTimer->setInterval(300);
    connect(hideWelcomeTimer, &QTimer::timeout, this, &RaceModeWindow::hideWelcome);

    // Picking either state enables "Apply".
    connect(enableRace, &QRadioButton::toggled, applyButton, [this] { applyButton->setEnabled(true); });
    // One flag is enough, as the buttons are exclusive: an unchecked enableRace means race mode is
    // to be switched off.
    connect(applyButton, &QPushButton::clicked, this, [this] { m_race.Apply(enableRace->isChecked()); });
    connect(startGameButton, &QPushButton::clicked, this, [this] {
        if (m_hooks.startGame)
            m_hooks.startGame();
    });
    bindTexts();
}

void RaceModeWindow::bindTexts()
{
    core::LanguageTargets &t = m_context.language.targets();
    // All the texts share this key; the number given with each widget selects its part, so the
    // numbers must keep matching the order of the language's entry.
    const QString key = QStringLiteral("//RaceTranslations");
    core::bindWindowTitle(t, key, this);
    core::bindText(t, key, enableRace, 1);
    core::bindText(t, key, disableRace, 2);
    core::bindText(t, key, applyButton, 3);
    core::bindText(t, key, rulesButton, 4);
    core::bindText(t, key, mapsButton, 5);
    core::bindText(t, key, skinsButton, 6);
    core::bindText(t, key, startGameButton, 7);
}

void RaceModeWindow::showFor(bool raceModeOn, const QString &version)
{
    (raceModeOn ? enableRace : disableRace)->setChecked(true);
    // Must come after setChecked(): a change of enableRace emits toggled, whose handler enables
    // the button. Apply thus stays off until the player picks the other state.
    applyButton->setEnabled(false);
    versionLabel->setText(version);
    show();
    raise();
}

void RaceModeWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    speedTimer->start();
    // The welcome window is hidden 300 ms after this one is shown. A further show event restarts
    // the single-shot timer.
    hideWelcomeTimer->start();
}

// A refused close leaves the window open and the speed timer running. Otherwise the game folder is
// examined anew, since the mode may have changed while the window was open: race mode on ends the
// program, off brings back the welcome window.
void RaceModeWindow::closeEvent(QCloseEvent *event)
{
    // Its download (or another activity) is changing the game or data folder.
    if (m_context.activities.refuse(m_context.prompter)) {
        event->ignore();
        return;
    }
    event->accept();
    speedTimer->stop();
    if (raceModeOn(m_context.GameDir)) {
        emit endProgramRequested();
    } else {
        // Set before the signal, so that directly connected receivers already find the flag.
        m_context.flags.WelcomeReshown = true;
        emit welcomeRequested();
    }
}

// Pressing the mouse on the picture drags the window.
bool RaceModeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picture) {
        // The cast is made for any event, but the pointer is read only after the type has proved
        // to be a mouse event.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Keeps the distance from the frame's corner to the pointer. With the frame at (100,
            // 100) and a press at (350, 300) it is (250, 200); moving the pointer to (360, 310)
            // puts the window at (110, 110).
            m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        // A move event names no single button, so the held ones are tested with buttons() rather
        // than button().
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RaceModeWindow::setPleaseWaitVisible(bool visible)
{
    pleaseWaitLabel->setVisible(visible);
}

void RaceModeWindow::setApplyEnabled(bool enabled)
{
    applyButton->setEnabled(enabled);
}

void RaceModeWindow::setChoiceEnabled(bool enabled)
{
    choice->setEnabled(enabled);
}

void RaceModeWindow::showBusy(bool shown)
{
    if (m_hooks.showBusy)
        m_hooks.showBusy(shown);
}

void RaceModeWindow::hideWelcome()
{
    if (m_hooks.hideWelcome)
        m_hooks.hideWelcome();
}

void RaceModeWindow::endProgram()
{
    emit endProgramRequested();
}

} // namespace maintenance
