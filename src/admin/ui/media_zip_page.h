#pragma once

#include "admin/ui/admin_page.h"
#include "admin/ui/console_controls.h"

class QPlainTextEdit;
class QPushButton;

namespace admin {

class MediaArchives;

// "MEDIA ZIP": the preview archive MAP.zip that players' synchronisation reads.
class MediaZipPage : public AdminPage
{
    Q_OBJECT
public:
    explicit MediaZipPage(core::AppContext &context, QWidget *parent = nullptr);
    // Waits for a running server action, whose results no longer reach the page.
    ~MediaZipPage() override;

    MediaArchives &archives() { return *m_archives; }

    StatusLine *status;
    QPushButton *upload, *remove;
    QPlainTextEdit *instructions;

private:
    MediaArchives *m_archives;
};

} // namespace admin
