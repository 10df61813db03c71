#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QFrame;
class QTimer;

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

    QComboBox *languageChooser; // ComboBoxEx1
    QLabel *settingsImage; // WelcomeSetting_Image
    QLabel *logo; // Welcome_VNLogo_image
    QLabel *pingLabel; // WelcomePING_Label
    QLabel *donationLabel; // Label1
    QPushButton *presetButton, *skinButton, *enterButton, *raceButton, *discordButton, *jobsButton;
    QLabel *speedLabel, *updateTextLabel, *statusLabel;
    QProgressBar *progressBar;
    QFrame *gameRunningPanel; // WotIsRunning_Panel
    QPushButton *fakeFocusButton; // Welcome_Fake_Button
    QPushButton *panelBugReportButton, *panelDiscordButton;
    QTimer *pingTimer; // PING_Timer1
    QTimer *gameTimer; // WOTrunning_Welcome_Timer

    // Links the labels and buttons open; set as the server's values become known.
    void setDiscordLink(const QString &link) { m_discordLink = link; }
    void setStatus(const QString &text, const QString &link);
    void setDonation(const QString &text, const QString &link);
    // The update's state: a running step shows in the update line, its result replaces that
    // line in the status row.
    void showUpdateStep(const QString &text);
    void showUpdateResult(const QString &text);

signals:
    void settingsRequested();
    void enterRequested();
    void closed();
    void shown();
    void bugReportRequested();
    // A ping measurement finished (the main window shows it too).
    void pingMeasured(bool visible, const QString &text, const QString &colour);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void measurePing();
    void checkGameRunning();
    void openLink(const QString &link) const;
    // A button's link: one the server left empty is reported in the status row.
    void openButtonLink(const QString &link);

    core::AppContext &m_context;
    QString m_discordLink, m_statusLink, m_donationLink;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
using TVarnokStart = WelcomeWindow;

} // namespace app
