#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Language": language files and mod name translations.
class LanguagePage : public AdminPage
{
public:
    explicit LanguagePage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::Language, parent)
    { }
};

} // namespace admin
