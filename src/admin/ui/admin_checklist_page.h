#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Admin Checklist": the administrators' to-do lists.
class AdminChecklistPage : public AdminPage
{
public:
    explicit AdminChecklistPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::AdminChecklist, parent)
    { }
};

} // namespace admin
