#pragma once

#include "maintenance/race_mode.h"

#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace core {
struct AppContext;
}

namespace maintenance {

// Steps of other windows the race mode window asks for; unset ones do nothing.
struct RaceModeWindowHooks
{
    std::function<void(bool shown)> showBusy; // the "Varnok working..." overlay
    std::function<void()> hideWelcome;
    std::function<void()> startGame; // the main window's "Start Game"
};

// The race mode window: switches the game folder between the race package and the player's
// own res_mods. Race mode is on exactly while the game's res_mods holds version.txt.
class RaceModeWindow : public QWidget, private RaceModeView
{
    Q_OBJECT
public:
    explicit RaceModeWindow(core::AppContext &context, QWidget *parent = nullptr);

    void setHooks(RaceModeWindowHooks hooks) { m_hooks = std::move(hooks); }
    RaceMode &race() { return m_race; }

    // Shows the window with the choice matching the game folder and the package's version.
    void showFor(bool raceModeOn, const QString &versionLabel);

    QGroupBox *choice;
    QRadioButton *enableRace, *disableRace;
    QPushButton *applyButton, *startGameButton;
    QPushButton *rulesButton, *mapsButton, *skinsButton; // hidden, without function
    QLabel *pleaseWaitLabel, *speedLabel, *versionLabel, *picture;
    QTimer *speedTimer, *hideWelcomeTimer;

signals:
    // Closing while race mode is on ends the program; otherwise the welcome window returns.
    void endProgramRequested();
    void welcomeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // RaceModeView
    void setPleaseWaitVisible(bool visible) override;
    void setApplyEnabled(bool enabled) override;
    void setChoiceEnabled(bool enabled) override;
    void showBusy(bool shown) override;
    void hideWelcome() override;
    void endProgram() override;

    void bindTexts();

    core::AppContext &m_context;
    RaceMode m_race;
    RaceModeWindowHooks m_hooks;
    QPoint m_dragOffset;
};
using TForm15 = RaceModeWindow;

} // namespace maintenance
