/*
 * Builds a console page that holds a centred notice until the derived page calls setAvailable and
 * adds its own controls.
 */
#include "admin/ui/admin_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace admin {

AdminPage::AdminPage(core::AppContext &context, Page page, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_layout(new QVBoxLayout(this))
    , m_notAvailable(new QLabel(QStringLiteral("This page is not available in this version yet."), this))
{
    m_notAvailable->setObjectName(QStringLiteral("notAvailable"));
    m_notAvailable->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_notAvailable);
}

void AdminPage::setAvailable()
{
    // Deleting the label also takes it out of the layout; the null pointer lets setAvailable run
    // twice.
    delete m_notAvailable;
    m_notAvailable = nullptr;
}

} // namespace admin
