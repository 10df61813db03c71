#include "app/ui/welcome_window.h"

#include "core/app_context.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

QPushButton *bigButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(caption);
    button->setMinimumHeight(40);
    QFont font = button->font();
    font.setPointSize(font.pointSize() + 2);
    font.setBold(true);
    button->setFont(font);
    return button;
}

} // namespace

WelcomeWindow::WelcomeWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("TVarnokStart"));
    setWindowTitle(QStringLiteral("Welcome to Varnok"));
    setFixedSize(355, 577);

    languageChooser = new QComboBox(this);
    languageChooser->setObjectName(QStringLiteral("ComboBoxEx1"));
    languageChooser->addItems({"EN", "DE", "NL", "RU"});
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
    for (QPushButton *button : {enterButton, presetButton, skinButton, raceButton})
        layout->addWidget(button);
    layout->addLayout(small);
    layout->addStretch();
    layout->addWidget(speedLabel);
    layout->addWidget(updateTextLabel);
    layout->addWidget(progressBar);
    layout->addWidget(statusLabel);

    gameRunningPanel = new QFrame(this);
    gameRunningPanel->setObjectName(QStringLiteral("WotIsRunning_Panel"));
    gameRunningPanel->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(gameRunningPanel);
    auto *panelText = new QLabel(QStringLiteral("World of Tanks is running. Close first World of Tanks !"),
                                 gameRunningPanel);
    panelText->setWordWrap(true);
    panelText->setAlignment(Qt::AlignCenter);
    panelLayout->addStretch();
    panelLayout->addWidget(panelText);
    panelLayout->addWidget(new QPushButton(QStringLiteral("BugReport"), gameRunningPanel));
    panelLayout->addWidget(new QPushButton(QStringLiteral("Discord"), gameRunningPanel));
    panelLayout->addStretch();
    gameRunningPanel->hide();

    // Takes the focus after each showing so no button looks pre-selected.
    fakeFocusButton = new QPushButton(QStringLiteral("FAKE BUTTON TO REMOVE ON FOCUS"), this);
    fakeFocusButton->setObjectName(QStringLiteral("Welcome_Fake_Button"));
    fakeFocusButton->setGeometry(-500, -500, 10, 10);

    connect(enterButton, &QPushButton::clicked, this, &WelcomeWindow::enterRequested);
}

bool WelcomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == settingsImage && event->type() == QEvent::MouseButtonRelease) {
        emit settingsRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WelcomeWindow::mousePressEvent(QMouseEvent *event)
{
    // Pressing anywhere on the window (or the logo, which lets the press through) drags it.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void WelcomeWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

} // namespace app
