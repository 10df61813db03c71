/*
 * Binds an AdminPage to Page::Stat; the constructor only forwards its arguments and adds no state.
 */
#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "STAT": download statistics.
class StatPage : public AdminPage
{
public:
    explicit StatPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::Stat, parent)
    { }
};

} // namespace admin
