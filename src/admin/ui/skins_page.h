#pragma once

#include "admin/ui/admin_page.h"

class QCheckBox;

namespace admin {

// "Skins": the skin tree, and "STAY ON TOP", which keeps the whole console above other windows
// while checked.
class SkinsPage : public AdminPage
{
    Q_OBJECT
public:
    explicit SkinsPage(core::AppContext &context, QWidget *parent = nullptr);

    QCheckBox *stayOnTop;

signals:
    void stayOnTopChanged(bool on);
};

} // namespace admin
