#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;

namespace core {
struct AppContext;
}

namespace maintenance {

// The race mode window: switches the game folder between the race package and the player's
// own res_mods. Race mode is on exactly while the game's res_mods holds version.txt.
class RaceModeWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RaceModeWindow(core::AppContext &context, QWidget *parent = nullptr);

    // Shows the window with the choice matching the game folder and the package's version.
    void showFor(bool raceModeOn, const QString &versionLabel);

    QRadioButton *enableRace, *disableRace;
    QPushButton *applyButton;
    QLabel *versionLabel;

signals:
    // Closing while race mode is on ends the program; otherwise the welcome window returns.
    void endProgramRequested();
    void welcomeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    core::AppContext &m_context;
};
using TForm15 = RaceModeWindow;

} // namespace maintenance
