#pragma once

#include "maintenance/replay_test.h"

#include <QWidget>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace core {
struct AppContext;
}

namespace maintenance {

// The replay test window: starts the game with the server's test replay or one of the player's
// own, so installed mods can be checked without a battle.
class ReplayWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReplayWindow(core::AppContext &context, QWidget *parent = nullptr);

    ReplayTest &replayTest() { return m_test; }

    QListWidget *replays; // file names; each entry keeps its file's path
    QGroupBox *choice;
    QRadioButton *testReplay, *userReplay;
    QPushButton *playButton;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void choiceChanged();
    void play();
    void bindTexts();

    core::AppContext &m_context;
    ReplayTest m_test;
};
using TForm21 = ReplayWindow;

} // namespace maintenance
