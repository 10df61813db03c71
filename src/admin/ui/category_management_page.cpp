#include "admin/ui/category_management_page.h"

#include "admin/category_editor.h"
#include "admin/ui/console_controls.h"
#include "core/app_context.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace admin {

namespace {

// The memo's lines; the empty lines an editor leaves at the end are no categories.
QStringList memoLines(const QPlainTextEdit *memo)
{
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList listItems(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

} // namespace

CategoryManagementPage::CategoryManagementPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::CategoryManagement, parent)
    , Memo2(named(new QPlainTextEdit(this), "Memo2"))
    , ListBox1(named(new QListWidget(this), "ListBox1"))
    , Edit13(named(new QLineEdit(this), "Edit13"))
    , plus(consoleButton(this, "AddSingle", QStringLiteral("+")))
    , minus(consoleButton(this, "RemoveSingle", QStringLiteral("-")))
    , Button1(consoleButton(this, "Button1", QStringLiteral("Save Cat List")))
    , m_editor(new CategoryEditor(context, this))
{
    // Until the catalogue refresh fills it.
    ListBox1->addItem(QStringLiteral("View"));
    Button1->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Categories (Categorys_Server.txt)"), this), 0, 0);
    grid->addWidget(Memo2, 1, 0, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Single categories (SC.txt)"), this), 0, 1);
    grid->addWidget(ListBox1, 1, 1);
    auto *singleRow = new QHBoxLayout;
    singleRow->addWidget(Edit13, 1);
    singleRow->addWidget(plus);
    singleRow->addWidget(minus);
    grid->addLayout(singleRow, 2, 1);
    grid->addWidget(Button1, 3, 0, 1, 2);
    pageLayout()->addLayout(grid);

    // Only the operator's editing of the category text enables the save.
    connect(Memo2->document(), &QTextDocument::modificationChanged, Button1, &QPushButton::setEnabled);
    connect(plus, &QPushButton::clicked, this, &CategoryManagementPage::addSingle);
    connect(minus, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *item = ListBox1->currentItem()) {
            delete item;
            m_singlesEdited = true;
        }
    });
    connect(Button1, &QPushButton::clicked, this, &CategoryManagementPage::save);
    connect(m_editor, &CategoryEditor::saved, this, &CategoryManagementPage::saved);
    connect(m_editor, &ConsoleAction::busyChanged, this, [this](bool busy) {
        Button1->setEnabled(!busy && Memo2->document()->isModified());
        plus->setEnabled(!busy);
        minus->setEnabled(!busy);
    });
}

CategoryManagementPage::~CategoryManagementPage()
{
    endTool(m_editor);
}

void CategoryManagementPage::consoleShown()
{
    if (!m_editor->busy())
        reload();
}

void CategoryManagementPage::reload()
{
    reloadCategoryText();
    if (!m_singlesEdited && m_hooks.singleCategories) {
        m_loadedSingles = m_hooks.singleCategories();
        ListBox1->clear();
        ListBox1->addItems(m_loadedSingles);
    }
}

// The text as the last catalogue refresh or save left it; unsaved editing goes, and with it the
// enabled save.
void CategoryManagementPage::reloadCategoryText()
{
    const QString file = support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Categorys_Server.txt"));
    m_loadedCategories.clear();
    try {
        if (QFileInfo(file).isFile())
            m_loadedCategories = support::TextFile::read(file).lines;
    } catch (const support::Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
    }
    Memo2->setPlainText(m_loadedCategories.join(QLatin1Char('\n')));
}

void CategoryManagementPage::addSingle()
{
    const QString name = Edit13->text();
    if (name.isEmpty())
        return;
    if (const QString refusal = CategoryNameRefusal(name); !refusal.isEmpty()) {
        m_context.prompter.message(refusal);
        return;
    }
    ListBox1->addItem(name);
    m_singlesEdited = true;
}

void CategoryManagementPage::save()
{
    m_editor->SaveCategoryLists(memoLines(Memo2), listItems(ListBox1), m_loadedCategories, m_loadedSingles);
}

void CategoryManagementPage::saved(bool saved)
{
    if (!saved)
        return;
    m_singlesEdited = false;
    const QStringList singles = m_hooks.reloadCategories ? m_hooks.reloadCategories() : listItems(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(singles);
    m_loadedSingles = singles;
    reloadCategoryText();
}

} // namespace admin
