/*
 * Shows a two-column checklist, undone tasks on the left and done ones on the right, and edits it
 * through an AdminChecklist. Each button or menu action runs inside change, which reports a
 * support::Error to the operator and then redraws both lists from m_list. The widgets hold no
 * state of their own beyond the selection and the text being typed.
 */
#include "admin/ui/admin_checklist_page.h"

#include "core/app_context.h"
#include "support/error.h"
#include "support/prompter.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

AdminChecklistPage::AdminChecklistPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::AdminChecklist, parent)
    , ListBox17(new QListWidget(this))
    , ListBox18(new QListWidget(this))
    , doneButton(new QPushButton(QStringLiteral("-->"), this))
    , undoneButton(new QPushButton(QStringLiteral("<--"), this))
    , allUndoneButton(new QPushButton(QStringLiteral("<--A"), this))
    , Edit76(new QLineEdit(this))
    , addButton(new QPushButton(QStringLiteral("Add"), this))
    , m_list(context)
{
    ListBox17->setObjectName(QStringLiteral("ListBox17"));
    ListBox18->setObjectName(QStringLiteral("ListBox18"));
    Edit76->setObjectName(QStringLiteral("Edit76"));
    auto *remove = new QAction(QStringLiteral("Delete selected UnDone Task"), ListBox17);
    // With this policy Qt builds the right-click menu from the list's own actions.
    ListBox17->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListBox17->addAction(remove);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral(" UnDone"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Done  "), this), 0, 2);
    // Both lists span rows 1 to 4, which leaves rows 1 to 3 between them for the arrow buttons and
    // row 5 for the entry.
    grid->addWidget(ListBox17, 1, 0, 4, 1);
    grid->addWidget(doneButton, 1, 1);
    grid->addWidget(undoneButton, 2, 1);
    grid->addWidget(allUndoneButton, 3, 1);
    grid->addWidget(ListBox18, 1, 2, 4, 1);
    grid->addWidget(Edit76, 5, 0);
    grid->addWidget(addButton, 5, 1);
    pageLayout()->addLayout(grid);

    connect(addButton, &QPushButton::clicked, this, [this] {
        change([this] {
            // The typed text is cleared only after a successful Add; a refusal or an error leaves
            // it there to correct.
            if (m_list.Add(Edit76->text()))
                Edit76->clear();
        });
    });
    // The widget's row serves as the index into m_list, which holds because showLists adds the
    // tasks in the list's order. Without a selection currentRow is -1.
    connect(doneButton, &QPushButton::clicked, this,
        [this] { change([this] { m_list.MarkDone(ListBox17->currentRow()); }); });
    connect(undoneButton, &QPushButton::clicked, this,
        [this] { change([this] { m_list.MarkUndone(ListBox18->currentRow()); }); });
    connect(allUndoneButton, &QPushButton::clicked, this, [this] { change([this] { m_list.AllUndone(); }); });
    connect(remove, &QAction::triggered, this, &AdminChecklistPage::deleteSelectedUndone);
}

void AdminChecklistPage::consoleShown()
{
    change([this] { m_list.Load(); });
}

void AdminChecklistPage::deleteSelectedUndone()
{
    change([this] { m_list.RemoveUndone(ListBox17->currentRow()); });
}

void AdminChecklistPage::change(const std::function<void()> &action)
{
    try {
        action();
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
    }
    // Runs after a failure too, so that the widgets show what m_list really holds.
    showLists();
}

void AdminChecklistPage::showLists()
{
    // Clearing also drops the selection, so the operator selects again for the next move.
    ListBox17->clear();
    ListBox17->addItems(m_list.undone());
    ListBox18->clear();
    ListBox18->addItems(m_list.done());
}

} // namespace admin
