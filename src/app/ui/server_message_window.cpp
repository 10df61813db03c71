/*
 * Shows a message with a picture and two link buttons, and can poll for the server being ready.
 * Ticking the sound box starts the check timer; a tick starts the watch with the sound path
 * entered, and the watch's callback leads to serverReady, which ends the polling and starts the
 * blinking label. Box and check timer are kept in step by the toggled signal. Closing the window
 * can also ask for the program to end, depending on flags read at that moment.
 */
#include "app/ui/server_message_window.h"

#include "core/app_context.h"
#include "support/prompter.h"
#include "support/ui/window_behaviour.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

ServerMessageWindow::ServerMessageWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_context(context)
    , m_watch(context)
    , m_picture(new QLabel(this))
    , m_readyLabel(new QLabel(QStringLiteral("Server is READY ! (restart Varnok)"), this))
    , m_text(new QTextEdit(this))
    , m_homepageButton(new QPushButton(QStringLiteral("Homepage"), this))
    , m_discordButton(new QPushButton(QStringLiteral("Discord"), this))
    , m_statusLabel(new QLabel(this))
    , m_soundBox(new QCheckBox(QStringLiteral("Play MP3 sound  if Varnok Server ready for use"), this))
    , m_soundEdit(new QLineEdit(this))
    , m_pickSoundButton(new QPushButton(QStringLiteral(". . ."), this))
    , m_checkTimer(new QTimer(this))
    , m_blinkTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Server Message"));

    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->hide();
    m_readyLabel->setAlignment(Qt::AlignCenter);
    m_readyLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_readyLabel->hide();
    m_text->setReadOnly(true);
    m_text->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    m_text->setMinimumWidth(420);
    m_soundEdit->setPlaceholderText(QStringLiteral("Default Tone"));
    m_pickSoundButton->setMaximumWidth(40);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setFixedHeight(m_statusLabel->fontMetrics().height()); // a notice does not resize the window

    auto *links = new QHBoxLayout;
    links->addWidget(m_homepageButton);
    links->addWidget(m_discordButton);
    auto *sound = new QHBoxLayout;
    sound->addWidget(m_soundEdit);
    sound->addWidget(m_pickSoundButton);

    auto *layout = new QVBoxLayout(this);
    // The window follows its content: it shrinks when the picture is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_picture);
    layout->addWidget(m_readyLabel);
    layout->addWidget(m_text);
    layout->addLayout(links);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_soundBox);
    layout->addLayout(sound);

    // A QTimer first fires after a full interval, so the first check comes 60 seconds after the
    // box is ticked.
    m_checkTimer->setInterval(60000);
    m_blinkTimer->setInterval(700);

    // The lambdas read the link members at the click, so links set after construction are used.
    connect(m_homepageButton, &QPushButton::clicked, this, [this] { openButtonLink(m_homepage); });
    connect(m_discordButton, &QPushButton::clicked, this, [this] { openButtonLink(m_discord); });
    connect(m_pickSoundButton, &QPushButton::clicked, this, [this] {
        const QString file = m_context.prompter.openFile(QString(), QStringLiteral("*.mp3|*.mp3"));
        // An empty answer keeps the sound chosen before.
        if (!file.isEmpty())
            m_soundEdit->setText(file);
    });
    // toggled is also emitted when code changes the box, so the setChecked(false) in serverReady
    // passes through here too.
    connect(m_soundBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            m_checkTimer->start();
        else
            m_checkTimer->stop();
    });
    connect(m_checkTimer, &QTimer::timeout, this, &ServerMessageWindow::checkTick);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { m_readyLabel->setVisible(!m_readyLabel->isVisible()); });
}

void ServerMessageWindow::showMessage(const QStringList &text, const QString &picturePath)
{
    const QPixmap pixmap(picturePath);
    m_picture->setPixmap(pixmap);
    m_picture->setVisible(!pixmap.isNull());
    m_text->setPlainText(text.join(QLatin1Char('\n')));

    adjustSize();
    // Needs the size from adjustSize: for a screen area centred at (960, 520) and a window of 440
    // by 300, rect().center() is (219, 149) and the corner lands at (741, 371).
    move(screen()->availableGeometry().center() - rect().center());
    show();
}

void ServerMessageWindow::setBlockedLinks(const QString &homepage, const QString &discord)
{
    m_homepage = homepage;
    m_discord = discord;
}

void ServerMessageWindow::openButtonLink(const QString &link)
{
    // Until setBlockedLinks has been called both links are empty, and a click shows the notice
    // instead of opening anything.
    if (link.isEmpty())
        support::showBriefly(m_statusLabel, QStringLiteral("No link set on this server"));
    else
        m_context.platform.shell->open(link);
}

void ServerMessageWindow::checkTick()
{
    if (!m_soundBox->isChecked()) {
        m_checkTimer->stop();
        return;
    }
    // A check still running from an earlier tick is not doubled.
    m_watch.start(m_soundEdit->text(), [window = QPointer(this)](const QString &sound) {
        // The answer can arrive after the window has been destroyed; the QPointer is then null and
        // the result is dropped.
        if (window)
            window->serverReady(sound);
    });
}

void ServerMessageWindow::serverReady(const QString &sound)
{
    m_blinkTimer->start();
    // The path comes from the watch's callback, not from the edit field. An empty one means no
    // sound, but the label still blinks.
    if (!sound.isEmpty())
        m_context.platform.media->play(sound);
    m_checkTimer->stop();
    // Ticking the box again later starts a new round of checks.
    m_soundBox->setChecked(false);
    m_text->clear();
    m_picture->hide();
}

void ServerMessageWindow::closeEvent(QCloseEvent *event)
{
    // A blocked server lets only administrators stay.
    if (!m_context.flags.AdminMode && m_context.flags.ServerBlocked)
        emit endProgramRequested();
    // The base class gets the event in either case, so the signal does not hold up the closing.
    QWidget::closeEvent(event);
}

} // namespace app
