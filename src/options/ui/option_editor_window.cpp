/*
 * Builds the form for editing a mod's options and carries values between its widgets and the
 * OptionEditor, which does the loading, selecting and saving. openFor must succeed first; until
 * then the page is disabled. Choosing an option selects it in the editor and moves to its first
 * alternative; choosing an alternative loads a block of fields and puts it on screen. Saving goes
 * the other way, gathering the widgets into a block again. Combo box positions count from 0 while
 * the editor counts options, alternatives and rows from 1, so the handlers add 1 on the way.
 */
#include "options/ui/option_editor_window.h"

#include "core/app_context.h"
#include "support/ui/choice_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace options {

namespace {

// The position in this list is the action number kept in a row's block, so the order must match
// the two constants below; 0 is a disabled row.
const QStringList Actions = {QStringLiteral("Disabled"), QStringLiteral("Edit a File (String Replace)"),
    QStringLiteral("Replace a File (use everytime OLD/Original Filename)")};
constexpr int LineReplaceAction = 1;
constexpr int FileReplaceAction = 2;

QFont boldFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// Gives "1" to "count", so the entry at index i reads i + 1: index 0 shows "1", and a count of 3
// gives "1", "2", "3".
QStringList numbers(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QString::number(i);
    return items;
}

} // namespace

OptionEditorWindow::OptionEditorWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_editor(context)
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Mod OPTIONS - v3 ( 20 Options  per Mod //  10 OptionsOfOptions // 7 File or "
                                  "String modifcations per OoO  )"));
    resize(1077, 715);

    pages = new QTabWidget(this);
    auto *page = new QWidget;
    pages->addTab(page, QStringLiteral("OPT V3"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(pages);

    optionSelector = new QComboBox;
    optionSelector->addItems(numbers(OptionCount));
    optionSelector->setFont(boldFont(16));
    optionSelector->setToolTip(
        QStringLiteral(" Add / select Other Options   -->  Name of Option (exp: Paintball Color)   "));
    optionTitle = new QLineEdit;
    enabledBox = new QCheckBox(QStringLiteral("ENABLED OPTIONS FOR THIS MOD"));
    enabledBox->setFont(boldFont(16));
    youEditLabel = new QLabel(QStringLiteral("YOU EDIT: "));
    alternativeSelector = new QComboBox;
    alternativeSelector->addItems(numbers(AlternativeCount));
    // The extra first entry shifts the numbers by one, so here the index equals the alternative's
    // number: index 0 means none is preselected, index 3 means alternative 3.
    preselection = new QComboBox;
    preselection->addItem(QStringLiteral("NON DEFAULT"));
    preselection->addItems(numbers(AlternativeCount));
    saveButton = new QPushButton(QStringLiteral("SAVE the Options"));
    removeFromServerButton = new QPushButton(QStringLiteral("remove options from server"));

    preview = new QLabel;
    preview->setFixedSize(236, 137);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::Box);
    addPictureButton = new QPushButton(QStringLiteral("Add/Replace"));
    removePictureButton = new QPushButton(QStringLiteral("Remove"));

    // Never shown to the user, but it still holds the input kind of the loaded block so that
    // fields() can hand it back on save. Index 1, "Radiogroup", is the starting choice.
    inputKind = new support::ChoiceGroup(QStringLiteral("RadioGroup1"), page);
    inputKind->setItems({QStringLiteral("Disabled"), QStringLiteral("Radiogroup"), QStringLiteral("Edit (Text String)"),
                            QStringLiteral("Value Edit"), QStringLiteral("Color Selector (Output in String)")},
        1);
    inputKind->hide();

    // The check box has a row of its own and the long hint wraps, so the window fits a small screen.
    auto *top = new QGridLayout;
    top->addWidget(optionSelector, 0, 0);
    top->addWidget(optionTitle, 0, 1, 1, 2);
    top->addWidget(removeFromServerButton, 0, 3, Qt::AlignRight);
    top->addWidget(enabledBox, 1, 0, 1, 4);
    top->addWidget(youEditLabel, 2, 0, 1, 4);
    auto *alternativeHint = new QLabel(QStringLiteral("Select Option of Option (Exp: OoO1= Green OoO2=Red)"));
    alternativeHint->setWordWrap(true);
    top->addWidget(alternativeHint, 3, 0, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Default PreSelected ?")), 3, 2);
    top->addWidget(alternativeSelector, 4, 0);
    top->addWidget(preselection, 4, 2);
    top->addWidget(saveButton, 4, 3);
    top->setColumnStretch(1, 1);

    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(preview);
    auto *pictureNotes = new QHBoxLayout;
    pictureNotes->addWidget(new QLabel(QStringLiteral("Height:250")));
    pictureNotes->addWidget(new QLabel(QStringLiteral("Width max: 957")));
    pictureColumn->addLayout(pictureNotes);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(addPictureButton);
    pictureButtons->addWidget(removePictureButton);
    pictureColumn->addLayout(pictureButtons);
    pictureColumn->addStretch();
    top->addLayout(pictureColumn, 0, 4, 6, 1);

    auto *block = new QWidget;
    auto *blockLayout = new QGridLayout(block);
    blockLayout->addWidget(new QLabel(QStringLiteral("Name OoO (Exp: Green)")), 0, 0);
    alternativeName = new QLineEdit;
    blockLayout->addWidget(alternativeName, 0, 1);
    blockLayout->addWidget(new QLabel(QStringLiteral("for wot version:     VNWOTVERSION")), 0, 2);
    blockLayout->addWidget(new QLabel(QStringLiteral("Action")), 1, 0);
    blockLayout->addWidget(new QLabel(QStringLiteral("String/File [NEW]")), 1, 1);
    blockLayout->addWidget(new QLabel(QStringLiteral("Original File / Destination (res_mods/...)")), 1, 2);
    blockLayout->addWidget(new QLabel(QStringLiteral("Line Nr")), 1, 3);
    for (int m = 1; m <= ModificationCount; ++m) {
        Row &row = m_rows.at(m - 1);
        row.action = new QComboBox;
        row.action->addItems(Actions);
        row.newValue = new QLineEdit;
        // Lets eventFilter turn a mouse press in this box into a file choice when the row replaces
        // a file.
        row.newValue->installEventFilter(this);
        row.target = new QLineEdit;
        row.lineNumber = new QLineEdit;
        row.lineNumber->setFixedWidth(80);
        // Grid rows 0 and 1 hold the name and the column headings, so modification 1 sits in grid
        // row 2.
        blockLayout->addWidget(row.action, m + 1, 0);
        blockLayout->addWidget(row.newValue, m + 1, 1);
        blockLayout->addWidget(row.target, m + 1, 2);
        blockLayout->addWidget(row.lineNumber, m + 1, 3);
        // Connected after the entries are added, because filling an empty combo box already
        // changes its index. The row number is captured by value, as m changes with each pass of
        // the loop.
        connect(row.action, &QComboBox::currentIndexChanged, this, [this, m] { actionChanged(m); });
    }
    blockLayout->setRowStretch(ModificationCount + 2, 1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(block);

    // Installing this layout on the page also gives the page ownership of the widgets that were
    // created without a parent and placed in the nested layouts.
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(top);
    pageLayout->addWidget(scroll, 1);

    connect(optionSelector, &QComboBox::currentIndexChanged, this, &OptionEditorWindow::optionChanged);
    connect(alternativeSelector, &QComboBox::currentIndexChanged, this, &OptionEditorWindow::alternativeChanged);
    connect(saveButton, &QPushButton::clicked, this, &OptionEditorWindow::save);
    connect(addPictureButton, &QPushButton::clicked, this, [this] {
        if (m_editor.addPicture())
            showPicture();
    });
    connect(removePictureButton, &QPushButton::clicked, this, [this] {
        if (m_editor.removePicture())
            preview->clear();
    });
    connect(removeFromServerButton, &QPushButton::clicked, this, [this] { m_editor.removeOptionsFromServer(); });

    // Filling the selectors left them at index 0. They go back to -1 so that picking the first
    // option counts as a change and loads it.
    resetSelection();
    page->setEnabled(false); // until a mod is open
}

// If the editor refuses the mod, the form stays as it was. If it opens the mod but has nothing to
// show, the form is emptied and disabled, and the window is not raised. In both cases the result
// is false.
bool OptionEditorWindow::openFor(const EditedMod &mod)
{
    if (!m_editor.open(mod))
        return false;
    const std::optional<OptionEditor::Shown> shown = m_editor.show();
    resetSelection();
    pages->widget(0)->setEnabled(bool(shown));
    if (!shown)
        return false;
    enabledBox->setChecked(shown->enabled);
    youEditLabel->setText(shown->youEdit);
    show();
    raise();
    activateWindow();
    return true;
}

// Returns to the state with no option chosen: the selectors stand at -1, and the fields that
// depend on a choice are emptied or disabled. The enabled box and the "YOU EDIT" label belong to
// the whole mod and are set by openFor instead.
void OptionEditorWindow::resetSelection()
{
    const QSignalBlocker options(optionSelector);
    const QSignalBlocker alternatives(alternativeSelector);
    optionSelector->setCurrentIndex(-1);
    alternativeSelector->setCurrentIndex(-1);
    optionTitle->clear();
    optionTitle->setEnabled(false);
    alternativeSelector->setEnabled(false);
    preselection->setEnabled(false);
    preselection->setCurrentIndex(0);
    showFields({});
    // Set explicitly, since showFields leaves the input kind alone when a block carries none.
    inputKind->setItemIndex(1);
    addPictureButton->setEnabled(false);
    removePictureButton->setEnabled(false);
    preview->clear();
}

// Index -1 means no choice and is ignored. Otherwise the option is selected in the editor before
// its first alternative is loaded.
void OptionEditorWindow::optionChanged(int index)
{
    if (index < 0)
        return;
    optionTitle->setText(m_editor.selectOption(index + 1));
    optionTitle->setEnabled(true);
    alternativeSelector->setEnabled(true);
    preselection->setEnabled(true);
    {
        // The selector may already stand at 0, in which case it would send no signal, or at
        // another index, in which case it would. Blocking the signal and calling the handler
        // directly loads the alternative exactly once either way.
        const QSignalBlocker blocker(alternativeSelector);
        alternativeSelector->setCurrentIndex(0);
    }
    alternativeChanged(0);
}

void OptionEditorWindow::alternativeChanged(int index)
{
    if (index < 0)
        return;
    // The selection has to come before showPicture, which asks the editor for a path without
    // saying which alternative it means.
    const EditorBlock loaded = m_editor.selectAlternative(index + 1);
    showPicture();
    showFields(loaded);
    // The preselection belongs to the option as a whole and is taken from alternative 1 only. With
    // alternative 2 or higher chosen, the box keeps its value but is locked.
    if (index == 0 && loaded.preselection)
        preselection->setCurrentIndex(*loaded.preselection);
    preselection->setEnabled(index == 0);
    addPictureButton->setEnabled(true);
    removePictureButton->setEnabled(true);
}

// An empty path or a file that does not load as a picture leaves the preview blank. Other pictures
// are scaled to fit with their proportions kept: one of 957 x 250 becomes 236 wide and about 61
// high.
void OptionEditorWindow::showPicture()
{
    const QString path = m_editor.picturePath();
    const QPixmap picture(path);
    if (path.isEmpty() || picture.isNull())
        preview->clear();
    else
        preview->setPixmap(picture.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void OptionEditorWindow::showFields(const EditorBlock &fields)
{
    optionTitle->setText(fields.title);
    if (fields.inputKind)
        inputKind->setItemIndex(*fields.inputKind);
    alternativeName->setText(fields.name);
    for (int m = 1; m <= ModificationCount; ++m) {
        const Row &row = m_rows.at(m - 1);
        const EditorRow &values = fields.rows.at(m - 1);
        {
            // actionChanged is meant for a change made by the user and clears the line number.
            // With the signal blocked it does not run, so the visibility of the line number is set
            // below.
            const QSignalBlocker blocker(row.action);
            row.action->setCurrentIndex(values.action);
        }
        row.newValue->setText(values.newValue);
        row.target->setText(values.target);
        row.lineNumber->setText(values.lineNumber);
        row.lineNumber->setVisible(values.action == LineReplaceAction);
    }
}

// The reverse of showFields. A combo box without a choice reports -1, which is stored as 0, while
// a missing input kind becomes 1.
EditorBlock OptionEditorWindow::fields() const
{
    EditorBlock fields;
    fields.title = optionTitle->text();
    fields.inputKind = inputKind->itemIndex() < 0 ? 1 : inputKind->itemIndex();
    fields.name = alternativeName->text();
    for (int m = 1; m <= ModificationCount; ++m) {
        const Row &row = m_rows.at(m - 1);
        // The values are matched by position, so their order must follow the members of EditorRow.
        fields.rows.at(m - 1) = {
            std::max(0, row.action->currentIndex()), row.newValue->text(), row.target->text(), row.lineNumber->text()};
    }
    fields.preselection = std::max(0, preselection->currentIndex());
    return fields;
}

// Switching to the string replacement starts with an empty line number. Switching away only hides
// the box: a typed 25 stays in it and is still read by fields(), until the action is set back to
// string replacement and clears it.
void OptionEditorWindow::actionChanged(int m)
{
    const Row &row = m_rows.at(m - 1);
    const bool replacesLine = row.action->currentIndex() == LineReplaceAction;
    row.lineNumber->setVisible(replacesLine);
    if (replacesLine)
        row.lineNumber->clear();
}

void OptionEditorWindow::save()
{
    // Keeps a second click from starting another save should events be handled while this one
    // runs.
    saveButton->setEnabled(false);
    m_editor.save(enabledBox->isChecked(), fields());
    saveButton->setEnabled(true);
}

// For a row set to replace a file, a mouse press in the new value box opens the file choice
// instead of placing the cursor. Other rows keep normal text editing.
bool OptionEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int m = 1; m <= ModificationCount; ++m) {
            const Row &row = m_rows.at(m - 1);
            if (watched != row.newValue || row.action->currentIndex() != FileReplaceAction)
                continue;
            // Without a value from the editor the box keeps its text. The press is consumed in
            // both cases, so it does not reach the line edit.
            if (const std::optional<QString> value = m_editor.pickReplacementFile(m))
                row.newValue->setText(*value);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace options
