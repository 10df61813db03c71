#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Promo File / Server Log": editing ServerLog.log.
class PromoServerLogPage : public AdminPage
{
public:
    explicit PromoServerLogPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::PromoServerLog, parent)
    { }
};

} // namespace admin
