#include "admin/ui/admin_page.h"

#include <QVBoxLayout>

namespace admin {

AdminPage::AdminPage(core::AppContext &context, Page page, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_layout(new QVBoxLayout(this))
{ }

} // namespace admin
