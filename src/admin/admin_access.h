#pragma once

#include "core/app_context.h"

#include <QList>
#include <QString>

namespace admin {

// The pages of the admin console, in tab order.
enum class Page {
    ServerSettings,
    ModsManagement,
    CategoryManagement,
    PromoServerLog,
    ServerFile,
    ServerMessage,
    XvmOptions,
    Language,
    MediaZip,
    Voting,
    UserSupport,
    Skins,
    Stat,
    Preset,
    DeleteFilesOnUserPc,
    AdminFileTools,
    TankRace,
    AdminChecklist,
};
inline constexpr int PageCount = int(Page::AdminChecklist) + 1;

QString pageCaption(Page page);

// What this copy of the program may do as an administrator: decided once per run from the role
// of Admin.txt and whether the full administrator passed the password prompt. The logging
// switch that also raises AdminMode opens nothing here. Every way into the console asks it.
class AdminAccess
{
public:
    AdminAccess() = default; // a player
    AdminAccess(core::AdminRole role, bool passwordPassed);

    // The role "Admin" with its password: every page, the admin label and its menu, the upload
    // template, the user-support counter.
    bool fullAdministrator() const { return m_role == core::AdminRole::Admin && m_passwordPassed; }
    // The role "Admin" whose password prompt was abandoned: only "Server File".
    bool restricted() const { return m_role == core::AdminRole::Admin && !m_passwordPassed; }
    bool allows(Page page) const;
    // The allowed pages in tab order; none for a player.
    QList<Page> pages() const;
    bool allowsConsole() const { return !pages().isEmpty(); }

private:
    core::AdminRole m_role = core::AdminRole::None;
    bool m_passwordPassed = false;
};

} // namespace admin
