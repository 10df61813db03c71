#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QFrame;

namespace core {
struct AppContext;
}

namespace app {

// The first window the player sees; closing it ends the program.
class WelcomeWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeWindow(core::AppContext &context, QWidget *parent = nullptr);

    QComboBox *languageChooser;       // ComboBoxEx1
    QLabel *settingsImage;            // WelcomeSetting_Image
    QLabel *logo;                     // Welcome_VNLogo_image
    QLabel *pingLabel;                // WelcomePING_Label
    QLabel *donationLabel;            // Label1
    QPushButton *presetButton, *skinButton, *enterButton, *raceButton, *discordButton, *jobsButton;
    QLabel *speedLabel, *updateTextLabel, *statusLabel;
    QProgressBar *progressBar;
    QFrame *gameRunningPanel;         // WotIsRunning_Panel
    QPushButton *fakeFocusButton;     // Welcome_Fake_Button

signals:
    void settingsRequested();
    void enterRequested();
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::AppContext &m_context;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
using TVarnokStart = WelcomeWindow;

} // namespace app
