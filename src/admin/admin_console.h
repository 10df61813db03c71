#pragma once

#include "admin/admin_access.h"

#include <QStringList>

#include <optional>

namespace core {
struct AppContext;
}

namespace admin {

// What "open Admin Settings" gives the publishing page before the console shows.
struct PublishingStart
{
    QStringList multiUseList; // DataDir/Admin/deff.txt; empty when it cannot be read
    QStringList categories; // the main window's category list
    QStringList templates; // the upload templates DataDir/Admin/Templates/*.amt, without extension
};

// What the console's logic asks of its window.
class AdminConsoleView
{
public:
    virtual ~AdminConsoleView() = default;

    // Once, when the role is known: the allowed pages are added, no others.
    virtual void addPages(const QList<Page> &pages) = 0;
    virtual void startSupportCounter() = 0;
    virtual void preparePublishing(const PublishingStart &start) = 0;
    virtual void loadUploadTemplate(const QString &modNumber) = 0;
    // Shows the console in front, on that page, or where it was.
    virtual void showConsole(std::optional<Page> page) = 0;
};

// The admin console's logic: the ways into the console, each allowed or refused by the one
// AdminAccess. A refused way does nothing at all. UI thread only.
class AdminConsole
{
public:
    explicit AdminConsole(core::AppContext &context);

    void setView(AdminConsoleView *view) { m_view = view; }

    // At start-up, once the role is decided: the pages and, for the full administrator, the
    // user-support counter.
    void setAccess(AdminAccess access);
    const AdminAccess &access() const { return m_access; }

    // The admin label's menu entry "open Admin Settings".
    bool OpenAdminSettings(const QStringList &categories);
    // A click on the admin label: the mod's upload template on the publishing page, whose lists
    // are filled as "open Admin Settings" fills them.
    bool OpenUploadTemplate(const QString &modNumber, const QStringList &categories);
    // The mod's upload template on the publishing page as it is (a choice made on the page).
    bool LoadUploadTemplate(const QString &modNumber);
    // The main window's "Language Editor".
    bool OpenLanguageEditor();
    // The skin manager's "Switch to Admin Page": the "Skins" page; in the restricted state the
    // console with its one page, "Server File" (the only way there).
    bool OpenSkinsPage();
    // Whether the skin manager shows "Switch to Admin Page".
    bool skinsPageReachable() const { return m_access.allows(Page::Skins) || m_access.restricted(); }
    // A click on the main window's report counter.
    bool OpenUserSupport();

private:
    void preparePublishing(const QStringList &categories);
    bool open(Page page);

    core::AppContext &m_context;
    AdminConsoleView *m_view = nullptr;
    AdminAccess m_access;
};

} // namespace admin
