/*
 * Lays out the XVM Options page and wires its widgets to an XvmEditor. A user action goes to the
 * editor directly or with the record collected by form(). The editor answers with signals that
 * fill the list through its captions, the fields through showForm() and the pictures by slot. Its
 * state and busy signals both lead to refreshButtons(), the one place that decides which buttons
 * are usable after construction. The constructor depends on its order: controls are built before
 * they are connected, and the buttons are refreshed last.
 */
#include "admin/ui/xvm_options_page.h"

#include "admin/ui/xvm_page_names_window.h"
#include "core/app_context.h"
#include "library/ui/picture_view.h"
#include "support/prompter.h"
#include "xvm/xvm_files.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace admin {

namespace {

// Hands the widget back with its own type, so that creating, naming and assigning fit in one
// expression.
template <class T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton *button(QWidget *parent, const QString &caption, bool enabled)
{
    auto *b = new QPushButton(caption, parent);
    b->setEnabled(enabled);
    return b;
}

} // namespace

// The editor and the names window come first in the initialiser list because connectControls()
// already connects to both of them.
XvmOptionsPage::XvmOptionsPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::XvmOptions, parent)
    , m_editor(new XvmEditor(context, this))
    , m_pageNames(new XvmPageNamesWindow(this))
{
    buildControls();
    connectControls();
    refreshButtons();
}

// Waits for a running server action, whose results no longer reach the page.
XvmOptionsPage::~XvmOptionsPage()
{
    // Cuts all the editor's signals first, those to the names window included. The delete is
    // explicit so that it happens while this page's members still exist; left to the parent-child
    // cleanup, it would come after they are gone.
    m_editor->disconnect();
    delete m_editor;
}

void XvmOptionsPage::buildControls()
{
    auto *top = new QHBoxLayout;
    pageLayout()->addLayout(top, 1);

    auto *left = new QVBoxLayout;
    top->addLayout(left);
    left->addWidget(new QLabel(QStringLiteral("XVM Config "), this));
    ComboBox8 = named(new QComboBox(this), QStringLiteral("ComboBox8"));
    ComboBox8->addItems(xvm::XvmConfigNames(m_context.builtin));
    // Filling an empty box selects its first entry. Going back to -1 leaves no set chosen, and as
    // nothing is connected yet, no handler runs.
    ComboBox8->setCurrentIndex(-1);
    left->addWidget(ComboBox8);
    deleteConfigButton = button(this, QStringLiteral("Delete Config on server"), false);
    left->addWidget(deleteConfigButton);
    ComboBox4 = named(new QComboBox(this), QStringLiteral("ComboBox4"));
    // The entries run from 1 to PageCount, so an entry's index is always one less than its page;
    // the handler in connectControls() adds the one back.
    for (int page = 1; page <= xvm::PageCount; ++page)
        ComboBox4->addItem(QString::number(page));
    ComboBox4->setCurrentIndex(-1);
    left->addWidget(ComboBox4);
    pageNameButton = button(this, QStringLiteral("edit Page Name"), false);
    left->addWidget(pageNameButton);
    loadButton = button(this, QStringLiteral("Load XVM Settings from Server"), false);
    left->addWidget(loadButton);
    left->addWidget(new QLabel(
        QStringLiteral(
            "Select a Option to edit... or press clean input\nto create a new Option. (RMB to delete a Option)"),
        this));
    ListBox2 = named(new QListWidget(this), QStringLiteral("ListBox2"));
    // Without this policy the list would not emit customContextMenuRequested, and showOptionMenu()
    // would not be reached.
    ListBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(ListBox2, 1);

    auto *fields = new QGridLayout;
    top->addLayout(fields, 1);
    const auto edit = [this](int number) { return named(new QLineEdit(this), QStringLiteral("Edit%1").arg(number)); };
    fields->addWidget(new QLabel(QStringLiteral("Name of Option (or write FAKE to create blank option)"), this), 0, 0);
    Edit51 = edit(51);
    fields->addWidget(Edit51, 1, 0);
    auto *input = new QGroupBox(QStringLiteral("User Input"), this);
    input->setObjectName(QStringLiteral("RadioGroup"));
    userInput = new QRadioButton(QStringLiteral("RadioGroup"), input);
    (new QVBoxLayout(input))->addWidget(userInput);
    fields->addWidget(input, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("File to edit (login.xc)"), this), 2, 0);
    Edit49 = edit(49);
    fields->addWidget(Edit49, 3, 0);
    fields->addWidget(new QLabel(QStringLiteral("Text to edit (\"saveLastServer\":)"), this), 2, 1);
    Edit50 = edit(50);
    fields->addWidget(Edit50, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("Options VAR (for Users)"), this), 4, 0);
    fields->addWidget(new QLabel(QStringLiteral("Text ro replace (\"saveLastServer\": true)"), this), 4, 1);
    // Each slot pairs a name with a line, ten control numbers apart: slot 0 is Edit29 and Edit39
    // in grid row 5, slot 9 is Edit38 and Edit48 in row 14. The rows from 15 on are fixed, and
    // both arrays hold ten entries, so a larger slot count needs changes in both places.
    for (int s = 0; s < xvm::AlternativeSlots; ++s) {
        names[size_t(s)] = edit(29 + s);
        lines[size_t(s)] = edit(39 + s);
        fields->addWidget(names[size_t(s)], 5 + s, 0);
        fields->addWidget(lines[size_t(s)], 5 + s, 1);
    }
    fields->addWidget(new QLabel(QStringLiteral("Second (works only with var 1 / 2 )"), this), 15, 0);
    Edit53 = edit(53);
    Edit54 = edit(54);
    Edit55 = edit(55);
    fields->addWidget(Edit53, 16, 0);
    fields->addWidget(Edit54, 17, 0);
    fields->addWidget(Edit55, 17, 1);
    // Never visible, yet part of the record: form() reads the set name from here and not from
    // ComboBox8. It holds "default" until a set is chosen or a record is shown.
    configSetField = named(new QLineEdit(QStringLiteral("default"), this), QStringLiteral("configSet"));
    configSetField->hide();

    auto *right = new QVBoxLayout;
    top->addLayout(right);
    for (int slot = 0; slot < 2; ++slot) {
        right->addWidget(new QLabel(QStringLiteral("Image %1").arg(slot + 1), this));
        // Captions count from 1 and object names from 4, so slot 0 is "Image 1" on the page and
        // Image4 by name.
        Image[size_t(slot)] = named(new library::PictureView(this), QStringLiteral("Image%1").arg(slot + 4));
        Image[size_t(slot)]->setFixedSize(200, 130);
        right->addWidget(Image[size_t(slot)]);
    }
    Image[0]->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(new QLabel(QStringLiteral("130x200 Pixel"), this));
    right->addStretch(1);
    cleanButton = button(this, QStringLiteral("clean input (create a new Option)"), false);
    applyButton = button(this, QStringLiteral("apply changes"), false);
    uploadButton = button(this, QStringLiteral("UPLOAD XVM Settings to SERVER"), false);
    for (QPushButton *b : {cleanButton, applyButton, uploadButton})
        right->addWidget(b);
}

void XvmOptionsPage::connectControls()
{
    // The hidden field is written before chooseSet(), so a form() read during that call already
    // carries the new set. Index -1 means no choice and changes nothing.
    connect(ComboBox8, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        configSetField->setText(ComboBox8->itemText(index));
        m_editor->chooseSet(ComboBox8->itemText(index));
    });
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this](int index) { m_editor->choosePage(index + 1); });
    connect(loadButton, &QPushButton::clicked, m_editor, &XvmEditor::Load);
    connect(uploadButton, &QPushButton::clicked, m_editor, &XvmEditor::Upload);
    connect(deleteConfigButton, &QPushButton::clicked, m_editor, &XvmEditor::DeleteConfig);
    // The window opens before its content arrives; the pageNamesLoaded signal fills it later.
    // m_pageNames is looked up at the click, so a window set later by setPageNamesWindow() needs
    // no new connection here.
    connect(pageNameButton, &QPushButton::clicked, this, [this] {
        m_pageNames->show();
        m_pageNames->raise();
        m_editor->LoadPageNames();
    });
    connectPageNames();
    connect(cleanButton, &QPushButton::clicked, this, [this] {
        m_editor->CleanInput();
        clearFields();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] { m_editor->ApplyChanges(form()); });
    // Runs on each change of the text but acts only when it equals the fake caption exactly. The
    // current fields are read, completed and shown again; showForm() blocks this field's signals,
    // so writing the caption back does not start the handler anew.
    connect(Edit51, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != xvm::FakeCaption)
            return;
        XvmOptionForm f = form();
        FillFakePlaceholders(f);
        showForm(f);
    });
    // Reacts to clicks only, so refilling the list or clearing its selection chooses no option.
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { m_editor->ChooseOption(ListBox2->currentRow()); });
    connect(ListBox2, &QWidget::customContextMenuRequested, this, &XvmOptionsPage::showOptionMenu);
    // The first picture's menu serves both slots; the second has no menu of its own.
    connect(Image[0], &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(QStringLiteral("remove picture 1"), this, [this] { removePicture(0); });
        menu.addAction(QStringLiteral("remove picture 2"), this, [this] { removePicture(1); });
        menu.exec(Image[0]->mapToGlobal(at));
    });
    for (int slot = 0; slot < 2; ++slot)
        connect(Image[size_t(slot)], &library::PictureView::clicked, this, [this, slot] { choosePicture(slot); });

    connect(m_editor, &XvmEditor::stateChanged, this, &XvmOptionsPage::refreshButtons);
    connect(m_editor, &XvmEditor::busyChanged, this, &XvmOptionsPage::refreshButtons);
    // ChooseOption() receives the clicked row number, so the rows must stay in the order of the
    // captions. Sorting or filtering the list would make a click pick another record.
    connect(m_editor, &XvmEditor::loaded, this, [this](const QStringList &captions) {
        ListBox2->clear();
        ListBox2->addItems(captions);
    });
    connect(m_editor, &XvmEditor::optionChosen, this, [this](const XvmOptionForm &f) {
        showForm(f);
        // The set choice follows the record without choosing the set.
        if (const int index = ComboBox8->findText(f.configSet); index >= 0) {
            const QSignalBlocker blocker(ComboBox8);
            ComboBox8->setCurrentIndex(index);
        }
    });
    connect(m_editor, &XvmEditor::pictureShown, this, [this](int slot, const QString &file) {
        if (file.isEmpty())
            Image[size_t(slot)]->clear();
        else
            Image[size_t(slot)]->load(file);
    });
}

// Kept apart from connectControls() because it runs again for each window that
// setPageNamesWindow() puts in place.
void XvmOptionsPage::connectPageNames()
{
    connect(m_pageNames, &XvmPageNamesWindow::saveClicked, m_editor, &XvmEditor::SavePageNames);
    connect(m_editor, &XvmEditor::pageNamesLoaded, m_pageNames, &XvmPageNamesWindow::setLines);
    connect(m_editor, &XvmEditor::pageNamesSaved, m_pageNames, &QWidget::close);
}

// Null and the window already in use are ignored. The page's own window is deleted, which also
// ends its connections; one that came from outside stays alive, and only its signals to the editor
// are cut. The new window is not reparented, so its owner must keep it alive as long as the page
// uses it.
void XvmOptionsPage::setPageNamesWindow(XvmPageNamesWindow *window)
{
    if (!window || window == m_pageNames)
        return;
    if (m_pageNames->parent() == this)
        delete m_pageNames;
    else
        disconnect(m_pageNames, nullptr, m_editor, nullptr);
    m_pageNames = window;
    connectPageNames();
}

// A running action disables all six buttons, whatever the editor would otherwise allow. With no
// option chosen in the editor, the list's highlight is dropped too, so it does not point at a
// record that the fields no longer belong to.
void XvmOptionsPage::refreshButtons()
{
    const bool idle = !m_editor->busy();
    deleteConfigButton->setEnabled(idle && m_editor->setChosen());
    pageNameButton->setEnabled(idle && m_editor->setChosen());
    loadButton->setEnabled(idle && m_editor->loadAllowed());
    cleanButton->setEnabled(idle && m_editor->editAllowed());
    applyButton->setEnabled(idle && m_editor->editAllowed());
    uploadButton->setEnabled(idle && m_editor->uploadAllowed());
    if (m_editor->chosenOption() < 0)
        ListBox2->clearSelection();
}

// The counterpart of showForm(), with one difference: the input kind comes back as XvmInputKind or
// empty. A record shown with the kind "Edit" is therefore read back with XvmInputKind.
XvmOptionForm XvmOptionsPage::form() const
{
    XvmOptionForm f;
    f.caption = Edit51->text();
    f.inputKind = userInput->isChecked() ? XvmInputKind : QString();
    f.target = Edit49->text();
    f.searchText = Edit50->text();
    for (int s = 0; s < xvm::AlternativeSlots; ++s) {
        f.names[size_t(s)] = names[size_t(s)]->text();
        f.lines[size_t(s)] = lines[size_t(s)]->text();
    }
    f.configSet = configSetField->text();
    f.secondSearchText = Edit53->text();
    f.secondLine1 = Edit54->text();
    f.secondLine2 = Edit55->text();
    return f;
}

void XvmOptionsPage::showForm(const XvmOptionForm &f)
{
    // Keeps a record whose caption is the fake caption from running the placeholder filling while
    // it is only being displayed.
    const QSignalBlocker blocker(Edit51);
    Edit51->setText(f.caption);
    // Qt keeps the checked button of an exclusive group checked, so exclusivity is lifted while
    // the state is set from the record and restored right after.
    userInput->setAutoExclusive(false);
    userInput->setChecked(f.inputKind == QLatin1String("Edit") || f.inputKind == XvmInputKind);
    userInput->setAutoExclusive(true);
    Edit49->setText(f.target);
    Edit50->setText(f.searchText);
    for (int s = 0; s < xvm::AlternativeSlots; ++s) {
        names[size_t(s)]->setText(f.names[size_t(s)]);
        lines[size_t(s)]->setText(f.lines[size_t(s)]);
    }
    configSetField->setText(f.configSet);
    Edit53->setText(f.secondSearchText);
    Edit54->setText(f.secondLine1);
    Edit55->setText(f.secondLine2);
}

// Shows a default-constructed record, which empties the text fields and unchecks the user input.
// The pictures are cleared in the views only; the editor is told separately, by CleanInput()
// before this call.
void XvmOptionsPage::clearFields()
{
    XvmOptionForm empty;
    empty.configSet = configSetField->text(); // the set field keeps its value
    showForm(empty);
    for (library::PictureView *view : Image)
        view->clear();
}

void XvmOptionsPage::choosePicture(int slot)
{
    const QString file = m_context.prompter.openFile(
        QStringLiteral("Image %1").arg(slot + 1), QStringLiteral("JPEG Image File and PNG|*.jpg;*.png"));
    // With no file picked, both the view and the editor keep their present picture.
    if (file.isEmpty())
        return;
    Image[size_t(slot)]->load(file);
    m_editor->replacePicture(slot, file);
}

void XvmOptionsPage::removePicture(int slot)
{
    Image[size_t(slot)]->clear();
    m_editor->removePicture(slot);
}

// The position only places the menu; it selects no row, and no command is given one. The first
// three go straight to the editor, while "Set this option to END" also hands over the fields as
// they stand when it is picked.
void XvmOptionsPage::showOptionMenu(const QPoint &at)
{
    QMenu menu;
    menu.addAction(QStringLiteral("delete the option"), m_editor, &XvmEditor::DeleteOption);
    menu.addAction(QStringLiteral("replace this Option with new FAKE"), m_editor, &XvmEditor::ReplaceWithFake);
    menu.addAction(QStringLiteral("DELETE ALL XVM FROM SERVER"), m_editor, &XvmEditor::DeleteAll);
    menu.addAction(QStringLiteral("Set this option to END"), this, [this] { m_editor->SetToEnd(form()); });
    menu.exec(ListBox2->mapToGlobal(at));
}

} // namespace admin
