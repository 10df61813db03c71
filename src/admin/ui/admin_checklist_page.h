#pragma once

#include "admin/admin_checklist.h"
#include "admin/ui/admin_page.h"

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace admin {

// "Admin Checklist": the administrators' local to-do list; the lists are AdminChecklist's.
class AdminChecklistPage : public AdminPage
{
    Q_OBJECT
public:
    explicit AdminChecklistPage(core::AppContext &context, QWidget *parent = nullptr);

    void consoleShown() override;

    QListWidget *ListBox17; // " UnDone"; its menu: "Delete selected UnDone Task"
    QListWidget *ListBox18; // "Done  "
    QPushButton *doneButton; // "-->"
    QPushButton *undoneButton; // "<--"
    QPushButton *allUndoneButton; // "<--A"
    QLineEdit *Edit76;
    QPushButton *addButton; // "Add"

    void deleteSelectedUndone();

private:
    // Runs a change of the lists and shows them; a list that cannot be saved is reported.
    void change(const std::function<void()> &action);
    void showLists();

    AdminChecklist m_list;
};

} // namespace admin
