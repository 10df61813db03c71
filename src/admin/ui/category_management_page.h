#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Cat. Manag.": the category list and the single categories.
class CategoryManagementPage : public AdminPage
{
public:
    explicit CategoryManagementPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::CategoryManagement, parent)
    { }
};

} // namespace admin
