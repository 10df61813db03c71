#pragma once

#include "admin/admin_access.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace core {
struct AppContext;
}

namespace admin {

// One page of the admin console. Each page's tools come with their own part of the program;
// until then the page says plainly that it is not available, instead of leaving the operator
// in front of an empty page.
class AdminPage : public QWidget
{
    Q_OBJECT
public:
    AdminPage(core::AppContext &context, Page page, QWidget *parent = nullptr);

    Page page() const { return m_page; }

    // The console was shown (pages that reload on showing do so) or closed (pages tidy up).
    virtual void consoleShown() { }
    virtual void consoleClosed() { }

signals:
    // A page's button opens one of the program's windows (its class name, such as "TForm20").
    void windowRequested(const QString &className);

protected:
    QVBoxLayout *pageLayout() const { return m_layout; }
    // The page has its tools: the "not available" notice goes.
    void setAvailable();

    core::AppContext &m_context;

private:
    Page m_page;
    QVBoxLayout *m_layout;
    QLabel *m_notAvailable;
};

} // namespace admin
