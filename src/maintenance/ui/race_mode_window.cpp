#include "maintenance/ui/race_mode_window.h"

#include "core/app_context.h"
#include "maintenance/race_mode.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace maintenance {

RaceModeWindow::RaceModeWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QStringLiteral("Special Race Mod by the Varnok team"));
    auto *choice = new QGroupBox(QStringLiteral("Race Mode"), this);
    enableRace = new QRadioButton(QStringLiteral("Enable Race Mode"), choice);
    disableRace = new QRadioButton(QStringLiteral("Disable Race Mode"), choice);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(enableRace);
    choiceLayout->addWidget(disableRace);
    applyButton = new QPushButton(QStringLiteral("Apply"), this);
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(versionLabel);
    layout->addWidget(applyButton);
    // Picking the other state enables "Apply".
    connect(enableRace, &QRadioButton::toggled, applyButton, [this] { applyButton->setEnabled(true); });
}

void RaceModeWindow::showFor(bool raceModeOn, const QString &version)
{
    (raceModeOn ? enableRace : disableRace)->setChecked(true);
    applyButton->setEnabled(false);
    versionLabel->setText(version);
    show();
    raise();
}

void RaceModeWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (raceModeOn(m_context.GameDir)) {
        emit endProgramRequested();
    } else {
        m_context.flags.WelcomeReshown = true;
        emit welcomeRequested();
    }
}

} // namespace maintenance
