#pragma once

#include "admin/ui/admin_page.h"

#include <QStringList>

namespace admin {

// "SERVER Settings": the server settings list Setting_Server.txt, modsettings.dat and the preview
// replay server.wotreplay. It keeps the server settings the start-up read, for its fields.
class ServerSettingsPage : public AdminPage
{
public:
    explicit ServerSettingsPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::ServerSettings, parent)
    { }

    void setServerSettings(const QStringList &lines) { m_serverSettings = lines; }
    const QStringList &serverSettings() const { return m_serverSettings; }

private:
    QStringList m_serverSettings;
};

} // namespace admin
