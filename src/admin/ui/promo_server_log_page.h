#pragma once

#include "admin/ui/admin_page.h"

class QPlainTextEdit;
class QPushButton;

namespace admin {

class ServerLogEditor;

// "Promo File / Server Log": ServerLog.log as plain text.
class PromoServerLogPage : public AdminPage
{
    Q_OBJECT
public:
    explicit PromoServerLogPage(core::AppContext &context, QWidget *parent = nullptr);
    // Waits for a running server action, whose results no longer reach the page.
    ~PromoServerLogPage() override;

    ServerLogEditor &editor() { return *m_editor; }

    QPlainTextEdit *Memo13;
    QPushButton *load, *save;

private:
    ServerLogEditor *m_editor;
};

} // namespace admin
