#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Preset": the preset lists and the admin notice memo.
class PresetPage : public AdminPage
{
public:
    explicit PresetPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::Preset, parent)
    { }
};

} // namespace admin
