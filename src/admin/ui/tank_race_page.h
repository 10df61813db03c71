#pragma once

#include "admin/ui/admin_page.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace admin {

class MediaArchives;

// "Tank Race": the race version (saved with the "SERVER Settings" page) and the race mode
// archive race/race.zip.
class TankRacePage : public AdminPage
{
    Q_OBJECT
public:
    explicit TankRacePage(core::AppContext &context, QWidget *parent = nullptr);
    // Waits for a running server action, whose results no longer reach the page.
    ~TankRacePage() override;

    MediaArchives &archives() { return *m_archives; }

    QLineEdit *adminraceversion;
    QPushButton *uploadRace, *deleteRace;
    QPlainTextEdit *instructions;

private:
    MediaArchives *m_archives;
};

} // namespace admin
