/*
 * Collects the input for replacing one file across many mod folders: a main path, its subfolders
 * as categories, the path below the mod names, the old file's name and the new file. The "..."
 * buttons fill the fields through dialogs, and choosing a main path also lists its categories.
 * replaceAll packs the current values into a FileReplacement, passes it to ReplaceAll and shows
 * the mod names it reports. A further button asks for another window by class name.
 */
#include "admin/ui/admin_file_tools_page.h"

#include "admin/file_replacement.h"
#include "core/app_context.h"
#include "support/prompter.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

namespace {

// The caption is set twice because a placeholder vanishes once text is entered, while the tool tip
// stays readable.
QLineEdit *field(QWidget *parent, const char *name, const QString &caption)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(caption);
    edit->setToolTip(caption);
    return edit;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

AdminFileToolsPage::AdminFileToolsPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::AdminFileTools, parent)
    , Edit70(field(this, "Edit70", QStringLiteral("Main Path before Names")))
    , Button84(button(this, "Button84", QStringLiteral("...")))
    , ListBox13(new QListWidget(this))
    , ListBox15(new QListWidget(this))
    , Edit71(field(this, "Edit71", QStringLiteral("Path after Names (res_mods\\1.5.0.0....)")))
    , Edit68(field(this, "Edit68", QStringLiteral("Old File (only Filename) exp: multiuse.pyc")))
    , Button82(button(this, "Button82", QStringLiteral("...")))
    , Edit69(field(this, "Edit69", QStringLiteral("New File (complete with path)")))
    , Button83(button(this, "Button83", QStringLiteral("...")))
    , Button85(button(this, "Button85", QStringLiteral("OK, replace all")))
    , Button86(button(this, "Button86", QStringLiteral("X / Y Coordinates")))
{
    ListBox13->setObjectName(QStringLiteral("ListBox13"));
    ListBox15->setObjectName(QStringLiteral("ListBox15"));

    // The left side uses columns 0 and 1, fields beside their "..." buttons; the names list takes
    // columns 2 and 3 next to the categories.
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Main Path before Names"), this), 0, 0);
    grid->addWidget(Edit70, 1, 0);
    grid->addWidget(Button84, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Different Cats"), this), 2, 0);
    grid->addWidget(ListBox13, 3, 0, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("Different Name (exp: [Crosshair A] [Crosshair B] [Sound C])"), this), 2, 2);
    grid->addWidget(ListBox15, 3, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Path after Names (res_mods\\1.5.0.0....)"), this), 4, 0);
    grid->addWidget(Edit71, 5, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Old File (only Filename) exp: multiuse.pyc"), this), 6, 0);
    grid->addWidget(Edit68, 7, 0);
    grid->addWidget(Button82, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("New File (complete with path)"), this), 8, 0);
    grid->addWidget(Edit69, 9, 0);
    grid->addWidget(Button83, 9, 1);
    grid->addWidget(Button85, 10, 0, 1, 2);
    grid->addWidget(Button86, 10, 3);
    pageLayout()->addLayout(grid);

    connect(Button84, &QPushButton::clicked, this, [this] {
        const QString root = m_context.prompter.chooseFolder(QStringLiteral("Ordner auswählen"), Edit70->text());
        // An empty result, as from a cancelled dialog, keeps the present path and categories.
        if (!root.isEmpty())
            setMainPath(root);
    });
    connect(Button82, &QPushButton::clicked, this, [this] {
        const QString file = m_context.prompter.openFile(QStringLiteral("Old File"), QString());
        // Only the name is kept, since the old file is looked for under many folders: choosing
        // D:/a/multiuse.pyc gives multiuse.pyc.
        if (!file.isEmpty())
            Edit68->setText(QFileInfo(file).fileName());
    });
    connect(Button83, &QPushButton::clicked, this, [this] {
        const QString file = m_context.prompter.openFile(QStringLiteral("New File"), QString());
        if (!file.isEmpty())
            Edit69->setText(file);
    });
    connect(Button85, &QPushButton::clicked, this, &AdminFileToolsPage::replaceAll);
    // The page does not open the window itself; the console passes this signal on as its own
    // windowRequested.
    connect(Button86, &QPushButton::clicked, this, [this] { emit windowRequested(QStringLiteral("TForm20")); });
}

void AdminFileToolsPage::setMainPath(const QString &root)
{
    Edit70->setText(root);
    // Cleared first, so that no category of an earlier root remains to be combined with the new
    // one.
    ListBox13->clear();
    ListBox13->addItems(SubFolders(root));
}

QStringList AdminFileToolsPage::categories() const
{
    QStringList names;
    // Takes every listed category, whether selected or not, in the order shown.
    for (int i = 0; i < ListBox13->count(); ++i)
        names << ListBox13->item(i)->text();
    return names;
}

bool AdminFileToolsPage::replaceAll()
{
    // The values are positional and must follow FileReplacement's own order: main path,
    // categories, path after the names, old name, new file. Exchanging the last two would swap the
    // old and new file.
    const FileReplacement run {Edit70->text(), categories(), Edit71->text(), Edit68->text(), Edit69->text()};
    // Each report replaces the names shown before, so ListBox15 holds the latest list. The result
    // goes to direct callers; a click on Button85 ignores it.
    return ReplaceAll(m_context, run, [this](const QStringList &mods) {
        ListBox15->clear();
        ListBox15->addItems(mods);
    });
}

} // namespace admin
