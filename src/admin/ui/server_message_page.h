#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Server MSG / TEST SERVER": the start message, its picture and the server-ready sound.
class ServerMessagePage : public AdminPage
{
public:
    explicit ServerMessagePage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::ServerMessage, parent)
    { }
};

} // namespace admin
