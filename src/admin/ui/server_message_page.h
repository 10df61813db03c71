#pragma once

#include "admin/ui/admin_page.h"
#include "admin/ui/console_controls.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace library {
class PictureView;
}

namespace support {
class ChoiceGroup;
}

namespace admin {

class StartMessageEditor;

// "Server MSG / TEST SERVER": the start message that can block players, its picture and the
// "Server Ready" sound. The server work is the StartMessageEditor's.
class ServerMessagePage : public AdminPage
{
    Q_OBJECT
public:
    explicit ServerMessagePage(core::AppContext &context, QWidget *parent = nullptr);
    // Waits for a running server action, whose results no longer reach the page.
    ~ServerMessagePage() override;

    StartMessageEditor &editor() { return *m_editor; }

    support::ChoiceGroup *RadioGroup5;
    QPlainTextEdit *Memo8, *Memo9;
    QPushButton *Button19, *Button20, *Button36, *Button37, *Button98;
    StatusLine *Label29, *Label49; // clicked to refresh
    QLabel *Label31;
    library::PictureView *Image7;

private:
    StartMessageEditor *m_editor;
};

} // namespace admin
