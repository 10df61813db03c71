#pragma once

#include "admin/admin_console.h"
#include "admin/ui/admin_page.h"

namespace admin {

// "Mods Manag.": publishing and deleting mods. It keeps what "open Admin Settings" and the admin
// label hand it (the multi-use list, the categories, the templates, the mod to load) for its
// fields.
class ModsManagementPage : public AdminPage
{
public:
    explicit ModsManagementPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::ModsManagement, parent)
    { }

    void preparePublishing(const PublishingStart &start) { m_start = start; }
    const PublishingStart &publishingStart() const { return m_start; }
    void loadUploadTemplate(const QString &modNumber) { m_templateMod = modNumber; }
    QString templateMod() const { return m_templateMod; }

private:
    PublishingStart m_start;
    QString m_templateMod;
};

} // namespace admin
