/*
 * Decides which console pages an administrator role may open, and gives the pages their captions.
 * allows() holds the rules and pages() asks it about each page in enum order, so the two cannot
 * disagree.
 */
#include "admin/admin_access.h"

namespace admin {

QString pageCaption(Page page)
{
    // The entries are found by the number of the Page value, so a page added or moved in the enum
    // needs the same change here. A surplus entry does not compile, but a missing one leaves a
    // null pointer at the end.
    static const char *const captions[PageCount] = {
        "SERVER Settings",
        "Mods Manag.",
        "Cat. Manag.",
        "Promo File / Server Log",
        "Server File",
        "Server MSG / TEST SERVER",
        "XVM Options",
        "Language",
        "MEDIA ZIP",
        "Voting",
        "USER SUPPORT",
        "Skins",
        "STAT",
        "Preset",
        "Delete Files on UserPC",
        "Admin File Tools / Coordinates",
        "Tank Race",
        "Admin Checklist",
    };
    return QString::fromLatin1(captions[int(page)]);
}

AdminAccess::AdminAccess(core::AdminRole role, bool passwordPassed)
    : m_role(role)
    , m_passwordPassed(passwordPassed)
{ }

bool AdminAccess::allows(Page page) const
{
    switch (m_role) {
    case core::AdminRole::Admin:
        // Without the password (the prompt was abandoned) only the server file generator stays.
        return m_passwordPassed || page == Page::ServerFile;
    case core::AdminRole::SkinAdmin:
        return page == Page::Skins;
    case core::AdminRole::LanguageAdmin:
        return page == Page::Language;
    case core::AdminRole::None:
    case core::AdminRole::Other:
        break;
    }
    return false;
}

QList<Page> AdminAccess::pages() const
{
    QList<Page> allowed;
    for (int i = 0; i < PageCount; ++i)
        if (allows(Page(i)))
            allowed.append(Page(i));
    return allowed;
}

} // namespace admin
