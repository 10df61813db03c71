/*
 * Collects what is needed to publish a mod, then uploads or deletes it through a ModPublisher. A
 * category choice reserves a mod number, or a loaded template brings one with the other fields;
 * publishForm then takes a snapshot of the page for the upload. Results come back as signals that
 * fill, reset or unlock the controls. With CheckBox4 ticked, a successful upload chooses the next
 * mod, loads its template and uploads again until the list ends. That chain waits in m_chainMod
 * for its template and uses whenIdle so that no step starts inside the signal of the one before.
 */
#include "admin/ui/mods_management_page.h"

#include "admin/template_xvm_marker.h"
#include "core/app_context.h"
#include "library/ui/picture_view.h"
#include "options/option_definition.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/ui/choice_group.h"
#include "support/win_path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace admin {

namespace {

// These are positions in the item lists that buildControls sets, so the order there must match. A
// position of -1 means not answered yet.
constexpr int NormalMod = 0, OptionalMod = 1; // RadioGroup2
constexpr int NoOptions = 0, WithOptions = 1; // RadioGroup1

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &hint)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    // The placeholder disappears once the field holds text; the tooltip still tells what the field
    // is for.
    edit->setToolTip(hint);
    return edit;
}

template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The controls must exist before either connect step uses them. refreshButtons then sets the first
// state, as no busyChanged has come yet.
ModsManagementPage::ModsManagementPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::ModsManagement, parent)
    , m_publisher(new ModPublisher(context, this))
{
    buildControls();
    connectControls();
    connectPublisher();
    refreshButtons();
}

ModsManagementPage::~ModsManagementPage()
{
    // Stops results from reaching a page that is being destroyed. The publisher is deleted here,
    // while this class's members still exist, and not later with the other children of the widget.
    m_publisher->disconnect();
    delete m_publisher;
}

// Creates the controls, sorts them into three columns and sets the starting state, in which the
// choices that depend on an earlier answer are disabled.
void ModsManagementPage::buildControls()
{
    Edit1 = lineEdit(this, "Edit1", QStringLiteral("Mod Name"));
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->setPlaceholderText(QStringLiteral("Select Cat..."));
    ComboBox1->setToolTip(QStringLiteral("Select Cat..."));
    CheckBox6
        = named(new QCheckBox(QStringLiteral("Do not generate a new mod nr (for cat change)"), this), "CheckBox6");
    Edit3 = lineEdit(this, "Edit3", QStringLiteral("Uploader Name (you)"));
    Edit4 = lineEdit(this, "Edit4", QStringLiteral("Name of Developer"));
    Edit5 = lineEdit(this, "Edit5", QStringLiteral("URL Link of Developer/Source"));
    Edit6 = lineEdit(this, "Edit6", QStringLiteral("Youtube Mod / Sound Video."));
    Edit7 = lineEdit(this, "Edit7", QStringLiteral("mods or res_mods Folder"));
    Button3 = named(new QPushButton(QStringLiteral(". . ."), this), "Button3");
    Edit12 = lineEdit(this, "Edit12", QStringLiteral("MODS Folder DUAL SYSTEM! Leave blank if not used"));
    Button5 = named(new QPushButton(QStringLiteral(". . ."), this), "Button5");
    Edit9 = lineEdit(this, "Edit9", QStringLiteral("ID"));
    // The number comes from a reservation or a template, not from typing. Upload, delete, the
    // sound actions and the XVM markers use it to name the mod.
    Edit9->setReadOnly(true);

    for (int i = 0; i < 3; ++i) {
        Image[i] = new library::PictureView(this);
        Image[i]->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        Image[i]->setToolTip(QStringLiteral("Image%1").arg(i + 1));
        Image[i]->setMinimumSize(120, 90);
        Image[i]->setCursor(Qt::PointingHandCursor);
    }

    RadioGroup2 = new support::ChoiceGroup(QStringLiteral("RadioGroup2"), this);
    RadioGroup2->setTitle(QStringLiteral("Optional Mod ?"));
    // Starting at -1 keeps an unanswered question apart from "Normal Mod", which is position 0.
    RadioGroup2->setItems({QStringLiteral("Normal Mod"), QStringLiteral("Optional Mod")}, -1);
    Button13 = named(new QPushButton(QStringLiteral("??"), this), "Button13");
    RadioGroup1 = new support::ChoiceGroup(QStringLiteral("RadioGroup1"), this);
    RadioGroup1->setTitle(QStringLiteral("Mod Options ?"));
    RadioGroup1->setItems({QStringLiteral("NO Options"), QStringLiteral("with Options")}, -1);
    SpeedButton1 = named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Edit Options"));
    CheckBox2 = named(new QCheckBox(QStringLiteral("This Mod is not compatible with XVM"), this), "CheckBox2");
    CheckBox1
        = named(new QCheckBox(QStringLiteral("open xvm settings window (if user install mod)"), this), "CheckBox1");
    CheckBox8 = named(new QCheckBox(QStringLiteral("ADD a delete config command "), this), "CheckBox8");
    CheckBox9 = named(new QCheckBox(QStringLiteral("its XVM"), this), "CheckBox9");
    ComboBox10 = named(new QComboBox(this), "ComboBox10");
    Button94 = named(new QPushButton(QStringLiteral("Incompatible"), this), "Button94");

    auto *memoCaption = new QLabel(
        QStringLiteral("This Files will not be deleted from GAME/RES_MODS  or  GAME/MODS.  (Multi Use Files)"), this);
    memoCaption->setWordWrap(true);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    RadioGroup7 = new support::ChoiceGroup(QStringLiteral("RadioGroup7"), this);
    RadioGroup7->setTitle(QStringLiteral("User Server Log:"));
    // The clicked position is cast straight to LogCategory, so the captions must keep the order of
    // that enumeration.
    RadioGroup7->setItems(LogCategoryCaptions(), -1);
    Edit56 = lineEdit(this, "Edit56", QStringLiteral("User Log Text"));

    auto *templateCaption = new QLabel(QStringLiteral("Load Template"), this);
    ComboBox3 = named(new QComboBox(this), "ComboBox3");
    ComboBox3->setToolTip(QStringLiteral("Load Template"));
    CheckBox4 = named(new QCheckBox(QStringLiteral("REUPLOAD FULL CAT"), this), "CheckBox4");
    Button2 = named(new QPushButton(QStringLiteral("Upload"), this), "Button2");
    Button6 = named(new QPushButton(QStringLiteral("Delete this Mod"), this), "Button6");
    Button54 = named(new QPushButton(QStringLiteral("replace mp3"), this), "Button54");
    Button55 = named(new QPushButton(QStringLiteral("Delete"), this), "Button55");
    Edit62 = named(new QLineEdit(this), "Edit62");
    Edit62->setReadOnly(true);
    Label9 = named(new QLabel(this), "Label9");

    // Left: the mod's texts and folders; centre: pictures and choices; right: lists and actions.
    auto *grid = new QGridLayout;
    auto *left = new QVBoxLayout;
    // The casts give the braced list one element type; with mixed widget classes the loop would
    // not compile.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(ComboBox1),
             static_cast<QWidget *>(CheckBox6), static_cast<QWidget *>(Edit3), static_cast<QWidget *>(Edit4),
             static_cast<QWidget *>(Edit5), static_cast<QWidget *>(Edit6)})
        left->addWidget(w);
    for (auto [edit, button] : {std::pair {Edit7, Button3}, std::pair {Edit12, Button5}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        left->addLayout(row);
    }
    left->addWidget(Edit9);
    left->addStretch();

    auto *centre = new QVBoxLayout;
    auto *pictures = new QHBoxLayout;
    for (library::PictureView *view : Image)
        pictures->addWidget(view);
    centre->addLayout(pictures, 1);
    auto *choices = new QHBoxLayout;
    choices->addWidget(RadioGroup2);
    choices->addWidget(Button13);
    choices->addWidget(RadioGroup1);
    choices->addWidget(SpeedButton1);
    centre->addLayout(choices);
    for (QWidget *w : {CheckBox2, CheckBox1})
        centre->addWidget(w);
    auto *reset = new QHBoxLayout;
    reset->addWidget(CheckBox8);
    reset->addWidget(CheckBox9);
    reset->addWidget(ComboBox10, 1);
    reset->addWidget(Button94);
    centre->addLayout(reset);

    auto *right = new QVBoxLayout;
    right->addWidget(memoCaption);
    right->addWidget(Memo1, 1);
    right->addWidget(RadioGroup7);
    right->addWidget(Edit56);
    right->addWidget(templateCaption);
    right->addWidget(ComboBox3);
    right->addWidget(CheckBox4);
    auto *actions = new QHBoxLayout;
    actions->addWidget(Button2);
    actions->addWidget(Button6);
    right->addLayout(actions);
    auto *sound = new QHBoxLayout;
    sound->addWidget(Button54);
    sound->addWidget(Button55);
    sound->addWidget(Edit62, 1);
    right->addLayout(sound);
    right->addWidget(Label9);
    iconPreviewButton = named(new QPushButton(QStringLiteral("ICON PREVIEW GEN."), this), "iconPreviewButton");
    right->addWidget(iconPreviewButton);
    // The page only asks for the window by name; opening it is left to the receiver of the signal.
    connect(iconPreviewButton, &QPushButton::clicked, this, [this] { emit windowRequested(QStringLiteral("TForm1")); });

    grid->addLayout(left, 0, 0);
    grid->addLayout(centre, 0, 1);
    grid->addLayout(right, 0, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    pageLayout()->addLayout(grid);

    // Until a category is chosen there is no number to publish under; until "Optional Mod ?" is
    // answered the option choices wait; the reset variant waits for its boxes.
    Button3->setEnabled(false);
    SpeedButton1->setEnabled(false);
    RadioGroup1->setEnabled(false);
    CheckBox1->setEnabled(false);
    CheckBox2->setEnabled(false);
    CheckBox9->setEnabled(false);
    ComboBox10->setEnabled(false);
    Button54->setEnabled(false);
    Button55->setEnabled(false);
}

void ModsManagementPage::connectControls()
{
    // activated reports only the operator's choice. The setCurrentIndex calls for templates and
    // resets therefore reserve no number.
    connect(ComboBox1, &QComboBox::activated, this, &ModsManagementPage::categoryChosen);
    connect(Edit1, &QLineEdit::textEdited, this, &ModsManagementPage::nameEdited);
    connect(Button3, &QPushButton::clicked, this, &ModsManagementPage::chooseFolder);
    // Unlike chooseFolder, this takes a folder of whatever name. A cancelled dialog keeps the old
    // entry.
    connect(Button5, &QPushButton::clicked, this, [this] {
        const QString folder = m_context.prompter.chooseFolder(
            QStringLiteral("Bitte ein Verzeichnis auswählen"), QCoreApplication::applicationDirPath());
        if (!folder.isEmpty())
            Edit12->setText(QDir::toNativeSeparators(folder));
    });
    // The index is captured by value, so each picture keeps its own slot.
    for (int i = 0; i < 3; ++i)
        connect(Image[i], &library::PictureView::clicked, this, [this, i] { choosePicture(i); });
    connect(RadioGroup2, &support::ChoiceGroup::choiceClicked, this, &ModsManagementPage::optionalChosen);
    connect(Button13, &QPushButton::clicked, this, [this] {
        m_context.prompter.message(
            QStringLiteral("Normal Mod: every player's program downloads the mod at start-up, so it installs at "
                           "once.\r\nOptional Mod: the mod is downloaded only when a player installs it."));
    });
    // Only the operator's clicks write the markers: a template or the reset after an upload sets
    // the boxes without touching the option definition.
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { xvmBoxClicked(CheckBox2, options::NotXvmCompatibleFlag); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { xvmBoxClicked(CheckBox1, options::OpenXvmFlag); });
    // toggled also fires when code changes the box, so the reset after an upload removes the red
    // colour and locks CheckBox9 again.
    connect(CheckBox8, &QCheckBox::toggled, this, &ModsManagementPage::resetCommandToggled);
    // Unticking also clears the variant, so no old choice is left in the disabled list.
    connect(CheckBox9, &QCheckBox::toggled, this, [this](bool on) {
        ComboBox10->setEnabled(on);
        if (!on)
            ComboBox10->setCurrentIndex(-1);
    });
    connect(Button94, &QPushButton::clicked, this, [this] {
        if (m_hooks.openIncompatibleEditor)
            m_hooks.openIncompatibleEditor(Edit9->text());
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (m_hooks.openOptionEditor)
            m_hooks.openOptionEditor({Edit9->text(), Edit1->text(), Edit7->text()});
    });
    connect(RadioGroup7, &support::ChoiceGroup::choiceClicked, this, &ModsManagementPage::logCategoryChosen);
    // If the hook is set, it takes over the whole step; otherwise the page loads the template
    // itself. chainNextMod makes the same choice.
    connect(ComboBox3, &QComboBox::activated, this, [this] {
        const QString modNumber = ComboBox3->currentText();
        if (m_hooks.runModNumberLabel)
            m_hooks.runModNumberLabel(modNumber);
        else
            loadUploadTemplate(modNumber);
    });
    connect(Button2, &QPushButton::clicked, this, &ModsManagementPage::upload);
    connect(Button6, &QPushButton::clicked, this, &ModsManagementPage::deleteMod);
    connect(Button54, &QPushButton::clicked, this, &ModsManagementPage::replaceSound);
    connect(Button55, &QPushButton::clicked, this, [this] { m_publisher->DeleteSound(Edit9->text()); });
}

void ModsManagementPage::connectPublisher()
{
    connect(m_publisher, &ModPublisher::busyChanged, this, &ModsManagementPage::refreshButtons);
    connect(m_publisher, &ModPublisher::stepStarted, Label9, &QLabel::setText);
    connect(m_publisher, &ModPublisher::numberReserved, Edit9, &QLineEdit::setText);
    // The publisher's list replaces the text completely, including lines typed in the meantime.
    connect(m_publisher, &ModPublisher::multiUseListChanged, this,
        [this](const QStringList &list) { Memo1->setPlainText(list.join(QLatin1Char('\n'))); });
    connect(m_publisher, &ModPublisher::uploadFinished, this,
        [this](bool uploaded, const QString &) { uploadFinished(uploaded); });
    // A deleted mod cannot be deleted a second time: the button stays off until another template
    // is loaded. After a failure it stays as it was, so the operator can try again.
    connect(m_publisher, &ModPublisher::deleteFinished, this, [this](bool deleted, const QString &modNumber) {
        if (!deleted)
            return;
        m_deleteAllowed = false;
        refreshButtons();
        if (m_hooks.removeDeletedMod)
            m_hooks.removeDeletedMod(modNumber);
    });
    connect(m_publisher, &ModPublisher::templateLoaded, this,
        [this](const QString &modNumber, const std::optional<LoadedTemplate> &loaded) {
            // The page is filled before the chain is looked at, because the upload that may follow
            // reads its data from the controls.
            if (loaded)
                fillFromTemplate(*loaded);
            // Only the template the chain is waiting for starts an upload. One the operator loads
            // by hand just fills the page.
            if (m_chainMod.isEmpty() || m_chainMod != modNumber)
                return;
            // Cleared before the upload, so that loading the same template again later does not
            // upload the mod once more.
            m_chainMod.clear();
            if (loaded)
                whenIdle([this] { upload(); });
            else
                stopChain();
        });
}

// Deleting needs both an idle publisher and m_deleteAllowed, which a loaded template sets and a
// finished deletion or a closed console takes back.
void ModsManagementPage::refreshButtons()
{
    const bool idle = !m_publisher->busy();
    Button2->setEnabled(idle);
    Button6->setEnabled(idle && m_deleteAllowed);
    // A category choice reserves a number: not while an upload runs under the current one.
    ComboBox1->setEnabled(idle);
}

// Gives the page fresh lists with nothing selected. The sound buttons stay off until a template
// names the mod whose sound they would change.
void ModsManagementPage::preparePublishing(const PublishingStart &start)
{
    m_start = start;
    Memo1->setPlainText(start.multiUseList.join(QLatin1Char('\n')));
    ComboBox1->clear();
    ComboBox1->addItems(start.categories);
    ComboBox1->setCurrentIndex(-1);
    ComboBox3->clear();
    ComboBox3->addItems(start.templates);
    // Adding entries to an empty combo box can make the first one current, which would look like a
    // chosen template.
    ComboBox3->setCurrentIndex(-1);
    setPicture(0, QString());
    Edit62->clear();
    Button54->setEnabled(false);
    Button55->setEnabled(false);
}

// Only starts the loading. The result arrives through templateLoaded, where fillFromTemplate puts
// it on the page.
void ModsManagementPage::loadUploadTemplate(const QString &modNumber)
{
    m_templateMod = modNumber;
    m_publisher->LoadTemplate(modNumber);
}

// Reserves a number for the new category and hands over the current one. With CheckBox6 ticked the
// mod keeps its number, as when an existing mod moves to another category.
void ModsManagementPage::categoryChosen()
{
    if (!CheckBox6->isChecked())
        m_publisher->ReserveModNumber(Edit9->text());
    // The exception holds for one choice only; the next one reserves a number again unless the box
    // is ticked anew.
    CheckBox6->setChecked(false);
    Button3->setEnabled(true);
    SpeedButton1->setEnabled(true);
}

// With a single category to choose from, naming the mod chooses it, as the operator's own
// choice would.
void ModsManagementPage::nameEdited()
{
    // Index 0 means the single category is already chosen. Without this test each further key
    // press would reserve another number.
    if (ComboBox1->count() != 1 || ComboBox1->currentIndex() == 0)
        return;
    // setCurrentIndex does not emit activated, so categoryChosen has to be called directly.
    ComboBox1->setCurrentIndex(0);
    categoryChosen();
}

// Accepts only a folder that is itself called mods or res_mods, in upper or lower case. A
// cancelled dialog keeps the old entry, while a wrong folder clears it.
void ModsManagementPage::chooseFolder()
{
    const QString folder = m_context.prompter.chooseFolder(
        QStringLiteral("Bitte ein Verzeichnis auswählen"), QCoreApplication::applicationDirPath());
    if (folder.isEmpty())
        return;
    // cleanPath removes a closing slash, after which fileName would be empty: "C:/work/res_mods/"
    // gives "res_mods".
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    if (name.compare(QLatin1String("res_mods"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("mods"), Qt::CaseInsensitive) != 0) {
        m_context.prompter.message(QStringLiteral("res_mods or mods Folder not found"));
        Edit7->clear();
        return;
    }
    Edit7->setText(QDir::toNativeSeparators(folder));
}

void ModsManagementPage::choosePicture(int index)
{
    const QString file = m_context.prompter.openFile(
        QStringLiteral("Image%1").arg(index + 1), QStringLiteral("Pictures|*.jpg;*.jpeg;*.png"));
    if (file.isEmpty())
        return;
    setPicture(index, file);
    // setPicture returns nothing, so an empty entry after the call is the sign that the file could
    // not be loaded. The earlier picture is gone by then.
    if (m_pictureFiles[index].isEmpty())
        m_context.prompter.message(QStringLiteral("The picture cannot be read: ") + QDir::toNativeSeparators(file),
            support::Prompter::Kind::Error);
}

// An empty or unreadable file leaves the picture empty.
void ModsManagementPage::setPicture(int index, const QString &file)
{
    // Cleared first and set only after a successful load, so a path in m_pictureFiles belongs to a
    // picture that is shown. publishForm passes these paths on.
    m_pictureFiles[index].clear();
    if (file.isEmpty() || !Image[index]->load(file)) {
        Image[index]->clear();
        return;
    }
    m_pictureFiles[index] = file;
}

// An answer here unlocks the two XVM boxes and sets the options question anew: "Optional Mod"
// preselects "NO Options", "Normal Mod" leaves it open. An earlier options answer is lost.
void ModsManagementPage::optionalChosen(int position)
{
    CheckBox1->setEnabled(true);
    CheckBox2->setEnabled(true);
    RadioGroup1->setItemIndex(position == OptionalMod ? NoOptions : -1);
    // Runs last because a ticked CheckBox1 overrules the position just set.
    applyXvmWindowBox();
}

// A mod that opens the XVM settings window has no options of its own.
void ModsManagementPage::applyXvmWindowBox()
{
    if (CheckBox1->isChecked())
        RadioGroup1->setItemIndex(NoOptions);
    // The options can be chosen only after RadioGroup2 is answered and while CheckBox1 is off.
    // Unticking the box opens the group again but leaves "NO Options" selected.
    RadioGroup1->setEnabled(RadioGroup2->itemIndex() >= 0 && !CheckBox1->isChecked());
}

// Writes the state of the clicked box into the mod's option definition at once, not at the upload.
// An unticked box passes an empty marker.
void ModsManagementPage::xvmBoxClicked(QCheckBox *box, const QString &marker)
{
    // Only CheckBox1 has an effect on the options question.
    if (box == CheckBox1)
        applyXvmWindowBox();
    try {
        SetTemplateXvmMarker(m_context.DataDir, Edit9->text(), box->isChecked() ? marker : QString());
    } catch (const support::Error &error) {
        // The box keeps its new state even when the marker could not be written.
        m_context.prompter.message(error.text(), support::Prompter::Kind::Error);
    }
}

void ModsManagementPage::resetCommandToggled(bool on)
{
    // Unticking CheckBox8 locks CheckBox9 but does not clear its tick, so publishForm tests both
    // boxes.
    CheckBox9->setEnabled(on);
    CheckBox8->setStyleSheet(on ? QStringLiteral("color: red;") : QString());
}

void ModsManagementPage::logCategoryChosen(int position)
{
    // Replaces text typed by hand. Name and category are taken as they are at the click, so
    // changing them later does not change the entry.
    Edit56->setText(ModLogEntry(LogCategory(position), Edit1->text(), ComboBox1->currentText()));
}

// Copies the page into one value that no longer depends on the controls. Questions without an
// answer leave their fields as PublishForm creates them, so open and "no" stay apart.
PublishForm ModsManagementPage::publishForm() const
{
    PublishForm form;
    form.modName = Edit1->text();
    form.category = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    form.uploader = Edit3->text();
    form.developer = Edit4->text();
    form.developerLink = Edit5->text();
    form.videoLink = Edit6->text();
    form.modsFolder = Edit7->text();
    form.secondModsFolder = Edit12->text();
    form.modNumber = Edit9->text();
    form.pictures = m_pictureFiles;
    if (RadioGroup2->itemIndex() >= 0)
        form.optional = RadioGroup2->itemIndex() == OptionalMod;
    if (RadioGroup1->itemIndex() >= 0)
        form.withOptions = RadioGroup1->itemIndex() == WithOptions;
    form.notXvmCompatible = CheckBox2->isChecked();
    form.opensXvmWindow = CheckBox1->isChecked();
    form.resetCommand = CheckBox8->isChecked();
    // The variant counts only when both boxes are ticked, since CheckBox9 can still be ticked
    // while locked.
    if (CheckBox8->isChecked() && CheckBox9->isChecked())
        form.resetXvmVariant = ComboBox10->currentText();
    const QString multiUse = Memo1->toPlainText();
    // Splitting an empty text would give one empty entry, so the empty case is handled separately
    // to give an empty list.
    form.multiUseList = multiUse.isEmpty() ? QStringList() : multiUse.split(QLatin1Char('\n'));
    if (RadioGroup7->itemIndex() >= 0)
        form.logCategory = LogCategory(RadioGroup7->itemIndex());
    form.logText = Edit56->text();
    // Without the hook the category does not count as a single one.
    form.singleCategory = m_hooks.singleCategories && m_hooks.singleCategories().contains(form.category);
    if (m_hooks.serverVersions)
        std::tie(form.programVersion, form.gameVersion) = m_hooks.serverVersions();
    return form;
}

// When Upload returns false, the chain is ended here.
void ModsManagementPage::upload()
{
    if (!m_publisher->Upload(publishForm(), CheckBox4->isChecked()))
        stopChain();
}

void ModsManagementPage::uploadFinished(bool uploaded)
{
    // The page is cleared before the chain goes on, so the next template fills an empty page.
    // CheckBox4 is not part of the reset and can still be read below.
    if (uploaded)
        resetAfterUpload();
    if (!CheckBox4->isChecked())
        return;
    // The next mod waits until the publisher is free, because this runs inside its uploadFinished
    // signal.
    if (uploaded)
        whenIdle([this] { chainNextMod(); });
    else
        stopChain();
}

// "REUPLOAD FULL CAT": the next mod of the main window's list is chosen and its template loaded;
// the upload follows once the template has filled the page (no fixed pauses).
void ModsManagementPage::chainNextMod()
{
    if (!m_hooks.chooseNextMod)
        return stopChain();
    const QString next = m_hooks.chooseNextMod();
    // An empty number means that the list has no further mod.
    if (next.isEmpty())
        return chainFinished();
    // Must be set before the loading starts, or the templateLoaded handler would not know that
    // this template belongs to the chain.
    m_chainMod = next;
    if (m_hooks.runModNumberLabel)
        m_hooks.runModNumberLabel(next);
    else
        loadUploadTemplate(next);
}

// The sound plays only if both the hook and the file exist; the message comes in either case.
void ModsManagementPage::chainFinished()
{
    const QString sound = support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/CatFinish.mp3"));
    if (m_hooks.playSound && QFileInfo(sound).isFile())
        m_hooks.playSound(sound);
    m_context.prompter.message(QStringLiteral("1 CAT Upload finished"));
    // Ends the mode, so the next single upload does not start a new chain.
    CheckBox4->setChecked(false);
}

// Forgets only the template being waited for. CheckBox4 stays ticked, so a later successful upload
// goes on with the next mod.
void ModsManagementPage::stopChain()
{
    m_chainMod.clear();
}

// The next action starts from the event loop, once every listener of this result has run and
// the publisher is free.
void ModsManagementPage::whenIdle(std::function<void()> action)
{
    // Even with a free publisher the action is not called directly but from the event loop, so the
    // caller always returns first.
    if (!m_publisher->busy()) {
        QTimer::singleShot(0, this, std::move(action));
        return;
    }
    // The publisher is busy at this point, so the next change is the one to wait for, and the
    // connection ends after it. With the page as context, neither the connection nor the timer
    // outlives it.
    connect(
        m_publisher, &ModPublisher::busyChanged, this,
        [this, action = std::move(action)](bool busy) {
            if (!busy)
                QTimer::singleShot(0, this, action);
        },
        Qt::SingleShotConnection);
}

// After an upload the page is ready for the next mod; the uploader and the number stay, and so
// do the log choice and text while a whole category is published again.
void ModsManagementPage::resetAfterUpload()
{
    // clear emits no textEdited, so nameEdited does not run and no number is reserved.
    Edit1->clear();
    Edit1->setFocus();
    for (QLineEdit *edit : {Edit4, Edit5, Edit6, Edit7, Edit12})
        edit->clear();
    // CheckBox8 and CheckBox9 react through toggled and so reset their colour and variant list.
    // The two XVM boxes listen to clicks only, so no marker is changed.
    for (QCheckBox *box : {CheckBox8, CheckBox9, CheckBox1, CheckBox2})
        box->setChecked(false);
    ComboBox1->setCurrentIndex(-1);
    RadioGroup1->setItemIndex(-1);
    RadioGroup2->setItemIndex(-1);
    RadioGroup1->setEnabled(false);
    CheckBox1->setEnabled(false);
    CheckBox2->setEnabled(false);
    if (!CheckBox4->isChecked()) {
        RadioGroup7->setItemIndex(-1);
        Edit56->clear();
    }
    Button3->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        setPicture(i, QString());
}

// Puts a loaded template on the page and unlocks the actions that need a known mod. A category
// that is not in the list leaves none selected.
void ModsManagementPage::fillFromTemplate(const LoadedTemplate &loaded)
{
    const options::PublishTemplate &t = loaded.uploadTemplate;
    m_templateMod = t.modNumber;
    Edit1->setText(t.modName);
    Edit3->setText(t.uploader);
    Edit4->setText(t.developer);
    Edit5->setText(t.developerLink);
    Edit6->setText(t.videoLink);
    Edit7->setText(t.modsFolder);
    Edit12->setText(t.secondModsFolder);
    Edit9->setText(t.modNumber);
    // Setting the category is no choice of the operator's: the mod keeps its number.
    ComboBox1->setCurrentIndex(ComboBox1->findText(t.category));
    // RadioGroup2 and CheckBox1 must be set before applyXvmWindowBox, which reads both.
    RadioGroup2->setItemIndex(t.optional ? OptionalMod : NormalMod);
    CheckBox1->setEnabled(true);
    CheckBox2->setEnabled(true);
    CheckBox1->setChecked(t.opensXvmWindow);
    CheckBox2->setChecked(t.notXvmCompatible);
    // A template without options leaves the question open unless the next call answers it. If it
    // has options and also opens the XVM window, the position goes from WithOptions to NoOptions.
    RadioGroup1->setItemIndex(loaded.withOptions ? WithOptions : -1);
    applyXvmWindowBox();
    // A picture that cannot be read leaves its slot empty, without a message.
    for (int i = 0; i < 3; ++i)
        setPicture(i, t.previewPictures[i]);
    Memo1->setPlainText(loaded.multiUseList.join(QLatin1Char('\n')));
    Edit62->setText(loaded.soundAvailable ? QStringLiteral("MP3 Available") : QStringLiteral("MP3 not found !"));
    Button54->setEnabled(true);
    Button55->setEnabled(true);
    Button3->setEnabled(true);
    SpeedButton1->setEnabled(true);
    // Deleting is allowed from here on, because the number on the page now belongs to a loaded
    // mod.
    m_deleteAllowed = true;
    refreshButtons();
    if (m_hooks.loadIncompatibleList)
        m_hooks.loadIncompatibleList(t.modNumber);
}

// Without a log choice the deletion is logged as Remove, with the text built from the name and
// category on the page. A choice already made, and its text, are kept.
void ModsManagementPage::deleteMod()
{
    if (RadioGroup7->itemIndex() < 0) {
        RadioGroup7->setItemIndex(int(LogCategory::Remove));
        logCategoryChosen(int(LogCategory::Remove));
    }
    m_publisher->DeleteMod(Edit9->text(), LogCategory(RadioGroup7->itemIndex()), Edit56->text());
}

void ModsManagementPage::replaceSound()
{
    // A cancelled dialog gives an empty path, and the present sound stays.
    const QString file = m_context.prompter.openFile(QStringLiteral("replace mp3"), QStringLiteral("MP3|*.mp3"));
    if (!file.isEmpty())
        m_publisher->ReplaceSound(Edit9->text(), file);
}

// Reads the configuration sets anew whenever the console is shown. The choice is saved before the
// list is cleared and found again by its text; if it is no longer there, or CheckBox9 is off,
// nothing is selected.
void ModsManagementPage::consoleShown()
{
    const QString chosen = ComboBox10->currentText();
    ComboBox10->clear();
    if (m_hooks.xvmConfigSets)
        ComboBox10->addItems(m_hooks.xvmConfigSets());
    ComboBox10->setCurrentIndex(CheckBox9->isChecked() ? ComboBox10->findText(chosen) : -1);
}

void ModsManagementPage::consoleClosed()
{
    // After the console has been closed, a template must be loaded again before a mod can be
    // deleted, even though the number is still on the page.
    m_deleteAllowed = false;
    refreshButtons();
}

} // namespace admin
