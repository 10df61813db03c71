#pragma once

#include "admin/ui/admin_page.h"

#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace library {
class PictureView;
struct LibraryState;
} // namespace library

namespace support {
class ChoiceGroup;
}

namespace admin {

class TicketRebuild;
class UserSupport;

// "USER SUPPORT": the support reports players send. The server work is UserSupport's and
// TicketRebuild's; the page shows and forwards.
class UserSupportPage : public AdminPage
{
    Q_OBJECT
public:
    explicit UserSupportPage(core::AppContext &context, QWidget *parent = nullptr);
    ~UserSupportPage() override;

    UserSupport &support() { return *m_support; }
    // What rebuilding a ticket needs of the library and the option engine; without it the
    // rebuild button stays off.
    void setRebuildEngines(library::LibraryState &state, std::function<bool(const QString &choiceFile)> applyChoices);
    TicketRebuild *rebuild() const { return m_rebuild; }

    // The list as the server has it (on: "Support Function for Users" ON), from a load or the
    // report counter.
    void showTicketList(bool on, const QStringList &lines);
    QString chosenTicket() const;

    QLabel *Label46; // "User Uploads (Python.log) click here for load list"
    QListWidget *ListBox4;
    QPushButton *Button30; // "delete selected"
    QPushButton *Button31; // "Open Log File"
    support::ChoiceGroup *RadioGroup9; // "Support Function for Users"
    QPlainTextEdit *Memo22; // "First 12 Lines of User Text"
    library::PictureView *Image10;
    QPushButton *Button89; // "open User ZIP"
    QPushButton *Button76; // "Load the User Config 2 VN !! ..."

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openScreenshot();
    void refreshButtons();

    UserSupport *m_support;
    TicketRebuild *m_rebuild = nullptr;
    QStringList m_lines;
    QString m_shownTicket;
    bool m_rebuilding = false;
};

} // namespace admin
