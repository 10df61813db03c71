#pragma once

#include "admin/admin_access.h"

#include <QWidget>

class QVBoxLayout;

namespace core {
struct AppContext;
}

namespace admin {

// One page of the admin console: it lays out its tool's controls and forwards to the tool.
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

    core::AppContext &m_context;

private:
    Page m_page;
    QVBoxLayout *m_layout;
};

} // namespace admin
