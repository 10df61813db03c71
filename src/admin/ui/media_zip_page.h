#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "MEDIA ZIP": the preview archive MAP.zip.
class MediaZipPage : public AdminPage
{
public:
    explicit MediaZipPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::MediaZip, parent)
    { }
};

} // namespace admin
