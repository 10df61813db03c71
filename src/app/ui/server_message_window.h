#pragma once

#include "app/server_ready_watch.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace core {
struct AppContext;
}

namespace app {

// Shows the server's start message. While the server is blocked the user can ask to be told,
// with a sound and a blinking label, as soon as it is ready again.
class ServerMessageWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ServerMessageWindow(core::AppContext &context, QWidget *parent = nullptr);

    // Fills the text box with the message lines and the picture from picturePath (hidden when
    // empty or unreadable), then shows the window centred.
    void showMessage(const QStringList &text, const QString &picturePath);
    // The links of the blocked server's "Homepage" and "Discord" buttons.
    void setBlockedLinks(const QString &homepage, const QString &discord);

    QLabel *picture() const { return m_picture; }
    QLabel *readyLabel() const { return m_readyLabel; }
    QTextEdit *messageBox() const { return m_text; }
    QPushButton *homepageButton() const { return m_homepageButton; }
    QPushButton *discordButton() const { return m_discordButton; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QCheckBox *soundBox() const { return m_soundBox; }
    QLineEdit *soundEdit() const { return m_soundEdit; }
    QPushButton *pickSoundButton() const { return m_pickSoundButton; }
    // Their intervals may be shortened (tests).
    QTimer *checkTimer() const { return m_checkTimer; }
    QTimer *blinkTimer() const { return m_blinkTimer; }

signals:
    // Closed by an ordinary user while the server is blocked: the program has to end.
    void endProgramRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void openButtonLink(const QString &link);
    void checkTick();
    void serverReady(const QString &sound);

    core::AppContext &m_context;
    ServerReadyWatch m_watch;
    QString m_homepage;
    QString m_discord;
    QLabel *m_picture;
    QLabel *m_readyLabel;
    QTextEdit *m_text;
    QPushButton *m_homepageButton;
    QPushButton *m_discordButton;
    QLabel *m_statusLabel; // what a link button without link says
    QCheckBox *m_soundBox;
    QLineEdit *m_soundEdit;
    QPushButton *m_pickSoundButton;
    QTimer *m_checkTimer;
    QTimer *m_blinkTimer;
};
using TForm12 = ServerMessageWindow;

} // namespace app
