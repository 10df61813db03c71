/*
 * Puts the check box at the top of the page, above whatever the base class laid out, and forwards
 * each toggle as stayOnTopChanged.
 */
#include "admin/ui/skins_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace admin {

SkinsPage::SkinsPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::Skins, parent)
    , stayOnTop(new QCheckBox(QStringLiteral("STAY ON TOP"), this))
{
    stayOnTop->setObjectName(QStringLiteral("stayOnTop"));
    pageLayout()->insertWidget(0, stayOnTop);
    connect(stayOnTop, &QCheckBox::toggled, this, &SkinsPage::stayOnTopChanged);
}

} // namespace admin
