#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Admin File Tools / Coordinates": the file replacement and screen coordinates tools.
class AdminFileToolsPage : public AdminPage
{
public:
    explicit AdminFileToolsPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::AdminFileTools, parent)
    { }
};

} // namespace admin
