#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Server File": creating the server configuration file default.gcf.
class ServerFilePage : public AdminPage
{
public:
    explicit ServerFilePage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::ServerFile, parent)
    { }
};

} // namespace admin
