/*
 * Lets the player choose between the server's test replay and one of their own and plays it
 * through m_test. The list of replays is filled on each show and emptied on close. Pressing the
 * play button disables it, and the ended signal of m_test decides whether it comes back. While
 * m_test is running, changing the choice does not touch the button.
 */
#include "maintenance/ui/replay_window.h"

#include "core/app_context.h"
#include "core/ui/language_bindings.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace maintenance {

namespace {

// Holds the file's path on each entry, since files in different sub-folders can share the name
// shown.
const int ReplayPathRole = Qt::UserRole;

} // namespace

ReplayWindow::ReplayWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_context(context)
    , m_test(context)
{
    setObjectName(QStringLiteral("TForm21"));
    setWindowTitle(QStringLiteral("Test your Config with a replay."));

    replays = new QListWidget(this);
    replays->setObjectName(QStringLiteral("replays"));
    replays->setEnabled(false);
    choice = new QGroupBox(QStringLiteral("Play replay"), this);
    testReplay = new QRadioButton(QStringLiteral("Varnok Test replay"), choice);
    userReplay = new QRadioButton(QStringLiteral("User replay"), choice);
    auto *group = new QButtonGroup(this);
    group->addButton(testReplay, 0);
    group->addButton(userReplay, 1);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(testReplay);
    choiceLayout->addWidget(userReplay);
    playButton = new QPushButton(QStringLiteral("Play replay"), this);
    playButton->setObjectName(QStringLiteral("Play replay"));
    playButton->setDefault(true);
    playButton->setAutoDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(replays, 1);
    layout->addWidget(choice);
    layout->addWidget(playButton);
    layout->setSizeConstraint(QLayout::SetMinimumSize); // grows with its content

    // idClicked comes from clicks and not from setChecked, so showEvent has to set the state of
    // the list itself.
    connect(group, &QButtonGroup::idClicked, this, &ReplayWindow::choiceChanged);
    connect(playButton, &QPushButton::clicked, this, &ReplayWindow::play);
    // The signal's argument becomes the enabled state: true brings the button back, false leaves
    // it disabled until another choice is made.
    connect(&m_test, &ReplayTest::ended, playButton, &QPushButton::setEnabled);
    bindTexts();
}

void ReplayWindow::bindTexts()
{
    core::LanguageTargets &t = m_context.language.targets();
    core::bindWindowTitle(t, QStringLiteral("//PlayReplayWindowsCaption"), this);
    core::bindText(t, QStringLiteral("//PlayReplay"), playButton);
    core::bindTitle(t, QStringLiteral("//PlayReplay"), choice);
    // One key serves both radio buttons; 0 and 1 select the text for each.
    core::bindText(t, QStringLiteral("//PlayServerorLocal"), testReplay, 0);
    core::bindText(t, QStringLiteral("//PlayServerorLocal"), userReplay, 1);
}

void ReplayWindow::showEvent(QShowEvent *event)
{
    // Cleared first, because a repeated show event would otherwise list the replays twice.
    replays->clear();
    const std::optional<QList<UserReplay>> found = FindUserReplays(m_context.GameDir);
    for (const UserReplay &replay : found.value_or(QList<UserReplay>())) {
        // Giving the list as parent appends the entry and makes the list its owner.
        auto *item = new QListWidgetItem(replay.name, replays);
        item->setData(ReplayPathRole, replay.path);
    }
    if (replays->count() > 0)
        replays->setCurrentRow(replays->count() - 1);
    // Without a replays folder nothing can be played until a choice is made.
    if (!found)
        playButton->setEnabled(false);
    // Applies only while nothing is chosen; on later shows the earlier choice is kept.
    if (!testReplay->isChecked() && !userReplay->isChecked())
        testReplay->setChecked(true);
    replays->setEnabled(userReplay->isChecked());
    QWidget::showEvent(event);
}

void ReplayWindow::closeEvent(QCloseEvent *event)
{
    replays->clear();
    QWidget::closeEvent(event);
}

void ReplayWindow::choiceChanged()
{
    const bool user = userReplay->isChecked();
    replays->setEnabled(user);
    // The start in progress will set the button through ended; enabling it here would cut the
    // pause short.
    if (m_test.running())
        return;
    if (!user) {
        playButton->setEnabled(true);
        return;
    }
    // Selects the last entry, for example row 2 of 3. With an empty list the button keeps its
    // state, and play() copes with the missing entry.
    if (replays->count() > 0) {
        replays->setCurrentRow(replays->count() - 1);
        playButton->setEnabled(true);
    }
}

void ReplayWindow::play()
{
    playButton->setEnabled(false);
    if (testReplay->isChecked()) {
        m_test.PlayTestReplay();
        return;
    }
    const QListWidgetItem *item = replays->currentItem();
    // Nothing was started, so no ended signal will follow and the button has to be enabled here.
    if (!item) {
        playButton->setEnabled(true);
        return;
    }
    m_test.PlayUserReplay(item->data(ReplayPathRole).toString());
}

} // namespace maintenance
