#pragma once

#include "admin/server_settings_editor.h"
#include "admin/ui/admin_page.h"
#include "admin/ui/console_controls.h"

#include <QMap>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace admin {

// "SERVER Settings": the server settings list Setting_Server.txt (its race version field lives
// on "Tank Race"), modsettings.dat and the preview replay server.wotreplay. The fields show the
// server settings the start-up read; the server work is the ServerSettingsEditor's.
class ServerSettingsPage : public AdminPage
{
    Q_OBJECT
public:
    explicit ServerSettingsPage(core::AppContext &context, QWidget *parent = nullptr);
    // Waits for a running server action, whose results no longer reach the page.
    ~ServerSettingsPage() override;

    void setServerSettings(const QStringList &lines);
    const QStringList &serverSettings() const { return m_serverSettings; }
    // The "Tank Race" page's field for line 31; without it that line stays as the server has it.
    void setRaceVersionField(QLineEdit *field);

    // The fields as "Save" writes them.
    ServerSettingsValues values() const;
    ServerSettingsEditor &editor() { return *m_editor; }

    void consoleShown() override;

    QLineEdit *Edit8, *Edit10, *Edit11, *Edit14, *Edit21, *Edit23, *Edit24, *Edit25, *Edit63, *Edit66, *Edit73, *Edit74,
        *Edit28, *Edit75;
    QComboBox *ComboBox2;
    QPushButton *Button14; // "???"
    QPushButton *saveButton, *uploadGameSettings, *deleteGameSettings, *uploadReplay, *deleteReplay;
    StatusLine *gameSettingsStatus; // "Status: (click here for refresh)"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void save();

    ServerSettingsEditor *m_editor;
    QStringList m_serverSettings;
    QMap<int, QLineEdit *> m_fields; // by line; line 7 is ComboBox2
    QLineEdit *m_raceVersion = nullptr;
    int m_versionClicks = 0;
};

} // namespace admin
