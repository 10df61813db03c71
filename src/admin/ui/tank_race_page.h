#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Tank Race": the race mode archive.
class TankRacePage : public AdminPage
{
public:
    explicit TankRacePage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::TankRace, parent)
    { }
};

} // namespace admin
