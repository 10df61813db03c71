#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "USER SUPPORT": the support uploads of players.
class UserSupportPage : public AdminPage
{
public:
    explicit UserSupportPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::UserSupport, parent)
    { }
};

} // namespace admin
