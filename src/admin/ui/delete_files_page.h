#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Delete Files on UserPC": files and old game-version folders that every player's program deletes.
class DeleteFilesOnUserPcPage : public AdminPage
{
public:
    explicit DeleteFilesOnUserPcPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::DeleteFilesOnUserPc, parent)
    { }
};

} // namespace admin
