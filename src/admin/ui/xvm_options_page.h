#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "XVM Options": the XVM settings pages that players edit.
class XvmOptionsPage : public AdminPage
{
public:
    explicit XvmOptionsPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::XvmOptions, parent)
    { }
};

} // namespace admin
