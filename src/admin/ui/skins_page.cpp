/*
 * Lets an admin walk the skin tree from country through type and tank to file, and edit the skin
 * found there. A click in a list goes through choose, which empties the deeper lists, adjusts what
 * is enabled and asks SkinTreeAdmin for the next level; the answers arrive as signals that fill
 * the lists, pictures and author fields. The lists' selections are the only record of the current
 * position, and choice reads them afresh for each action. Windows opened from here are reached
 * through hooks supplied from outside.
 */
#include "admin/ui/skins_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace admin {

namespace {

// Nearly the shape of the 473 by 320 named in the tool tip: 160 * 320 / 473 is about 108, so such
// a picture fills the label almost to the edge.
constexpr int PictureWidth = 160;
constexpr int PictureHeight = 108;

// A list can have a current item that is not selected, so both are checked. The empty string means
// that nothing is chosen on this level.
QString selected(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// A list with its edit and "-" / "+" buttons under it.
QVBoxLayout *levelColumn(QWidget *caption, QListWidget *list, QLineEdit *edit, QPushButton *remove, QPushButton *add)
{
    auto *column = new QVBoxLayout;
    column->addWidget(caption);
    column->addWidget(list, 1);
    // The file column passes null for the edit and both buttons, so they are only touched together
    // when there is an edit.
    if (edit) {
        column->addWidget(edit);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(remove);
        buttons->addWidget(add);
        column->addLayout(buttons);
    }
    return column;
}

} // namespace

SkinsPage::SkinsPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::Skins, parent)
    , m_logic(context)
{
    stayOnTop = new QCheckBox(QStringLiteral("STAY ON TOP"), this);
    stayOnTop->setObjectName(QStringLiteral("stayOnTop"));

    auto *onOff = new QGroupBox(QStringLiteral("Skins ON / OFF ?"), this);
    skinsOn = new QRadioButton(QStringLiteral("ON"), onOff);
    skinsOff = new QRadioButton(QStringLiteral("OFF"), onOff);
    auto *onOffLayout = new QHBoxLayout(onOff);
    onOffLayout->addWidget(skinsOn);
    onOffLayout->addWidget(skinsOff);
    auto *onOffGroup = new QButtonGroup(this);
    onOffGroup->addButton(skinsOn);
    onOffGroup->addButton(skinsOff);

    const auto button = [this](const QString &caption) { return new QPushButton(caption, this); };
    countryLabel = new QLabel(QStringLiteral("Country"), this);
    countryLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the reload on a click is caught in eventFilter.
    countryLabel->installEventFilter(this);
    countryList = new QListWidget(this);
    // The placeholder is set as real text here, so it is what text() returns until the admin types
    // something else.
    countryEdit = new QLineEdit(SkinTreeAdmin::Placeholder, this);
    countryRemove = button(QStringLiteral("-"));
    countryAdd = button(QStringLiteral("+"));
    typeList = new QListWidget(this);
    typeEdit = new QLineEdit(SkinTreeAdmin::Placeholder, this);
    typeRemove = button(QStringLiteral("-"));
    typeAdd = button(QStringLiteral("+"));
    tankList = new QListWidget(this);
    tankEdit = new QLineEdit(SkinTreeAdmin::Placeholder, this);
    tankRemove = button(QStringLiteral("-"));
    tankAdd = button(QStringLiteral("+"));
    fileList = new QListWidget(this);

    uploadFile = button(QStringLiteral("Upload File"));
    uploadPath = new QLineEdit(QStringLiteral("UL PATH"), this);
    dontLog = new QCheckBox(QStringLiteral("DONT add to Log"), this);
    deleteSkin = button(QStringLiteral("Delete Skin"));

    auto *pictureRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        pictures[i] = new QLabel(QStringLiteral("image%1").arg(i + 1), this);
        pictures[i]->setToolTip(QStringLiteral("Height: 320 Width: 473"));
        pictures[i]->setFixedSize(PictureWidth, PictureHeight);
        pictures[i]->setFrameShape(QFrame::Box);
        pictures[i]->setAlignment(Qt::AlignCenter);
        pictureAdd[i] = button(QStringLiteral("+"));
        pictureRemove[i] = button(QStringLiteral("-"));
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(pictureRemove[i]);
        buttons->addWidget(pictureAdd[i]);
        column->addWidget(pictures[i]);
        column->addLayout(buttons);
        pictureRow->addLayout(column);
        // The arrays count from 0 and the tree logic counts pictures from 1, so index 0 is passed
        // as picture 1. The index is captured by value, because the loop variable is gone when the
        // button is clicked.
        connect(pictureAdd[i], &QPushButton::clicked, this, [this, i] { m_logic.AddPicture(choice(), i + 1); });
        connect(pictureRemove[i], &QPushButton::clicked, this, [this, i] { m_logic.RemovePicture(choice(), i + 1); });
    }

    author = new QComboBox(this);
    // Editable, so an author missing from the list can be typed; the upload takes the current
    // text, not an index.
    author->setEditable(true);
    editAuthors = button(QStringLiteral("..."));
    authorUrl = new QLineEdit(this);
    authorUrl->setPlaceholderText(QStringLiteral("Author URL"));
    uploadAuthorInfo = button(QStringLiteral("Upload Author Info"));
    infoProgress = new QLabel(this);
    collections = button(QStringLiteral("Edit Skin COLLECTIONS"));
    userUploads = button(QStringLiteral("User Uploads"));
    incompatibleMods = button(QStringLiteral("Incompatible Mods"));

    auto *tree = new QHBoxLayout;
    tree->addLayout(levelColumn(countryLabel, countryList, countryEdit, countryRemove, countryAdd));
    tree->addLayout(levelColumn(new QLabel(QStringLiteral("Typ"), this), typeList, typeEdit, typeRemove, typeAdd));
    tree->addLayout(levelColumn(new QLabel(QStringLiteral("Tank"), this), tankList, tankEdit, tankRemove, tankAdd));
    auto *files = levelColumn(new QLabel(QStringLiteral("Files"), this), fileList, nullptr, nullptr, nullptr);
    files->addWidget(uploadPath);
    files->addWidget(uploadFile);
    files->addWidget(dontLog);
    files->addWidget(deleteSkin);
    tree->addLayout(files);

    auto *authorRow = new QHBoxLayout;
    authorRow->addWidget(new QLabel(QStringLiteral("Author: "), this));
    authorRow->addWidget(author, 1);
    authorRow->addWidget(editAuthors);
    auto *skin = new QVBoxLayout;
    skin->addLayout(pictureRow);
    skin->addLayout(authorRow);
    skin->addWidget(authorUrl);
    auto *infoRow = new QHBoxLayout;
    infoRow->addWidget(uploadAuthorInfo);
    infoRow->addWidget(infoProgress, 1);
    skin->addLayout(infoRow);
    skin->addStretch();
    auto *tools = new QHBoxLayout;
    tools->addWidget(collections);
    tools->addWidget(userUploads);
    tools->addWidget(incompatibleMods);
    skin->addLayout(tools);
    tree->addLayout(skin);

    auto *top = new QHBoxLayout;
    top->addWidget(onOff);
    top->addStretch();
    top->addWidget(stayOnTop);
    pageLayout()->addLayout(top);
    pageLayout()->addLayout(tree, 1);
    // Until a country is clicked, everything that depends on a choice is locked. The country edit
    // and its buttons are never locked here.
    enableFrom(Level::None);

    connect(stayOnTop, &QCheckBox::toggled, this, [this](bool on) {
        // The flag is up only while the signal is being delivered, so the receiver has to show the
        // window again within that call; a later showing would count as a new one in showEvent and
        // reload the page.
        m_restyling = true; // the console shows itself again: the same showing goes on
        emit stayOnTopChanged(on);
        m_restyling = false;
    });
    // clicked comes from the user alone, unlike toggled, so setting the buttons from a reported
    // state does not send the switch back to the server.
    connect(skinsOn, &QRadioButton::clicked, this, [this] { m_logic.SetSkinsOn(true, items(countryList)); });
    connect(skinsOff, &QRadioButton::clicked, this, [this] { m_logic.SetSkinsOn(false, items(countryList)); });
    connect(countryAdd, &QPushButton::clicked, this, [this] { m_logic.AddCountry(countryEdit->text()); });
    connect(countryRemove, &QPushButton::clicked, this, [this] { m_logic.RemoveCountry(selected(countryList)); });
    // The braces hold the path from the country down. Adding passes the parent folder and the new
    // name separately, whereas removing passes the full path with the doomed folder as its last
    // part.
    connect(typeAdd, &QPushButton::clicked, this, [this] { m_logic.AddFolder({choice().country}, typeEdit->text()); });
    connect(typeRemove, &QPushButton::clicked, this, [this] {
        m_logic.RemoveFolder({choice().country, selected(typeList)});
    });
    connect(tankAdd, &QPushButton::clicked, this, [this] {
        m_logic.AddFolder({choice().country, choice().type}, tankEdit->text());
    });
    connect(tankRemove, &QPushButton::clicked, this, [this] {
        m_logic.RemoveFolder({choice().country, choice().type, selected(tankList)});
    });
    connect(countryList, &QListWidget::itemClicked, this, [this] { choose(Level::Country); });
    connect(typeList, &QListWidget::itemClicked, this, [this] { choose(Level::Type); });
    connect(tankList, &QListWidget::itemClicked, this, [this] { choose(Level::Tank); });
    connect(fileList, &QListWidget::itemClicked, this, [this] { choose(Level::File); });
    // The check box says what not to do, so it is inverted: unchecked passes true.
    connect(uploadFile, &QPushButton::clicked, this, [this] { m_logic.UploadFile(choice(), !dontLog->isChecked()); });
    connect(deleteSkin, &QPushButton::clicked, this, [this] { m_logic.DeleteSkin(choice()); });
    connect(uploadAuthorInfo, &QPushButton::clicked, this,
        [this] { m_logic.UploadAuthorInfo(choice(), author->currentText(), authorUrl->text()); });
    // The drop-down itself is the source of the list handed to the window, so names set through
    // setSkinCreators are included.
    connect(editAuthors, &QPushButton::clicked, this, [this] {
        QStringList authors;
        for (int i = 0; i < author->count(); ++i)
            authors << author->itemText(i);
        // The hooks are optional; calling an empty std::function would throw, so an unset one
        // leaves the button without effect.
        if (m_hooks.openDevelopers)
            m_hooks.openDevelopers(authors);
    });
    connect(collections, &QPushButton::clicked, this, [this] {
        if (m_hooks.openCollectionEditor)
            m_hooks.openCollectionEditor();
    });
    connect(userUploads, &QPushButton::clicked, this, [this] {
        if (m_hooks.openUserUploads)
            m_hooks.openUserUploads();
    });
    connect(incompatibleMods, &QPushButton::clicked, this, [this] {
        if (m_hooks.openIncompatibleMods)
            m_hooks.openIncompatibleMods();
    });

    connect(&m_logic, &SkinTreeAdmin::skinsState, this, [this](bool on) {
        // The state comes from the logic and is only displayed, so both buttons are silenced while
        // one is checked and the other unchecked.
        const QSignalBlocker blockOn(skinsOn), blockOff(skinsOff);
        (on ? skinsOn : skinsOff)->setChecked(true);
    });
    connect(&m_logic, &SkinTreeAdmin::countriesLoaded, this, [this](const QStringList &countries) {
        countryList->clear();
        countryList->addItems(countries);
        // After a reload no country is chosen, so the lower levels are locked until the next
        // click.
        enableFrom(Level::None);
    });
    const auto fill = [](QListWidget *list, const QStringList &names) {
        list->clear();
        list->addItems(names);
    };
    connect(&m_logic, &SkinTreeAdmin::typesListed, this, [this, fill](const QStringList &l) { fill(typeList, l); });
    connect(&m_logic, &SkinTreeAdmin::tanksListed, this, [this, fill](const QStringList &l) { fill(tankList, l); });
    // A new file list means no file is chosen yet, so the details of the previous skin are cleared
    // along with it.
    connect(&m_logic, &SkinTreeAdmin::filesListed, this, [this, fill](const QStringList &l) {
        fill(fileList, l);
        clearSkin();
    });
    // A parent without a type is a country, so the new folder is a type; otherwise the parent is a
    // type and the new folder a tank. The name is appended at the end of the list.
    connect(&m_logic, &SkinTreeAdmin::folderAdded, this, [this](const SkinTreeChoice &parent, const QString &name) {
        (parent.type.isEmpty() ? typeList : tankList)->addItem(name);
    });
    // The deepest name that is set tells what was removed: country and type alone mean a type, and
    // a tank name means a tank.
    connect(&m_logic, &SkinTreeAdmin::folderRemoved, this, [this](const SkinTreeChoice &removed) {
        QListWidget *list = removed.tank.isEmpty() ? typeList : tankList;
        const QString name = removed.tank.isEmpty() ? removed.type : removed.tank;
        // Deleting a QListWidgetItem also takes it out of its list. findItems has already returned
        // its own list of matches, so the loop does not depend on the rows that shift.
        for (QListWidgetItem *item : list->findItems(name, Qt::MatchExactly))
            delete item;
    });
    connect(&m_logic, &SkinTreeAdmin::pathChosen, uploadPath, &QLineEdit::setText);
    // A slot without a picture has an empty name, for which showPicture puts the caption back.
    connect(&m_logic, &SkinTreeAdmin::previewLoaded, this, [this](const SkinPreview &preview) {
        for (int i = 0; i < 3; ++i)
            showPicture(i + 1, preview.pictures[i]);
        author->setCurrentText(preview.author);
        authorUrl->setText(preview.authorUrl);
    });
    connect(&m_logic, &SkinTreeAdmin::pictureChanged, this, &SkinsPage::showPicture);
    connect(&m_logic, &SkinTreeAdmin::progress, infoProgress, &QLabel::setText);
    // Qt can make a neighbouring row current after the deletion, but no preview was asked for it.
    // Going back to the tank level locks the skin's buttons until a file is clicked, while upload
    // and the file list stay open.
    connect(&m_logic, &SkinTreeAdmin::fileRemoved, this, [this](const QString &file) {
        for (QListWidgetItem *item : fileList->findItems(file, Qt::MatchExactly))
            delete item;
        clearSkin();
        enableFrom(Level::Tank);
    });
}

void SkinsPage::setSkinCreators(const QStringList &authors)
{
    // Clearing and refilling the box changes its edit text, so the text is saved first and put
    // back afterwards, even when it is not among the new authors.
    const QString current = author->currentText();
    author->clear();
    author->addItems(authors);
    author->setCurrentText(current);
}

SkinTreeChoice SkinsPage::choice() const
{
    // The order must match the fields of SkinTreeChoice: country, type, tank, file. Levels with no
    // selection are empty strings.
    return {selected(countryList), selected(typeList), selected(tankList), selected(fileList)};
}

QStringList SkinsPage::items(const QListWidget *list) const
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Each level opens the one below it; a type or tank chosen closes its own list until a choice
// above it opens it again, while its edit and buttons stay (its "-" removes the chosen one).
void SkinsPage::enableFrom(Level chosen)
{
    // These comparisons rely on Level being declared in the order None, Country, Type, Tank, File.
    // With Level::Type, country and type are true and tank is false: the type list is closed, the
    // tank list open and the file list still locked.
    const bool country = chosen >= Level::Country, type = chosen >= Level::Type, tank = chosen >= Level::Tank;
    const bool file = chosen == Level::File;
    // The element type is spelled out because the three pointers have different classes, from
    // which no common type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *> {typeEdit, typeAdd, typeRemove})
        w->setEnabled(country);
    typeList->setEnabled(country && !type);
    for (QWidget *w : std::initializer_list<QWidget *> {tankEdit, tankAdd, tankRemove})
        w->setEnabled(type);
    tankList->setEnabled(type && !tank);
    // Unlike the lists above, this one stays open after a choice, so another file of the same tank
    // can be picked directly.
    fileList->setEnabled(tank);
    uploadFile->setEnabled(tank);
    deleteSkin->setEnabled(file);
    uploadAuthorInfo->setEnabled(file);
    for (int i = 0; i < 3; ++i) {
        pictureAdd[i]->setEnabled(file);
        pictureRemove[i]->setEnabled(file);
    }
}

// The country list is never closed, so a click there can come while a type, tank and file are
// still selected. The deeper lists are then emptied and asked becomes the new country with three
// empty names, whatever the old selections were.
void SkinsPage::choose(Level level)
{
    const SkinTreeChoice now = choice();
    if (level < Level::Type)
        typeList->clear();
    if (level < Level::Tank)
        tankList->clear();
    if (level < Level::File)
        fileList->clear();
    clearSkin();
    enableFrom(level);
    SkinTreeChoice asked = now;
    if (level < Level::File)
        asked.file.clear();
    if (level < Level::Tank)
        asked.tank.clear();
    if (level < Level::Type)
        asked.type.clear();
    // Comes last because the logic may answer with signals during the call; clearing afterwards
    // would wipe the lists it has just filled.
    m_logic.Choose(asked);
}

void SkinsPage::showPicture(int n, const QString &file)
{
    // Pictures are numbered from 1 here, as in the pictureChanged signal connected to this method.
    QLabel *picture = pictures[n - 1];
    if (file.isEmpty()) {
        // Setting a text also removes the pixmap, since a QLabel shows one or the other.
        picture->setText(QStringLiteral("image%1").arg(n));
        return;
    }
    // The picture is fitted inside the label without distortion: 473 by 320 becomes 159 by 108. A
    // file Qt cannot read gives a null pixmap and leaves the label blank.
    picture->setPixmap(
        QPixmap(file).scaled(PictureWidth, PictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The author's name and the upload path are left alone; the name is replaced when the next preview
// arrives.
void SkinsPage::clearSkin()
{
    for (int n = 1; n <= 3; ++n)
        showPicture(n, QString());
    authorUrl->clear();
    infoProgress->clear();
}

void SkinsPage::showEvent(QShowEvent *event)
{
    AdminPage::showEvent(event);
    // Spontaneous showings come from the window system, as when a minimised window is restored.
    // Neither they nor the one caused by the stay-on-top switch should load the page again and
    // lose the admin's place in the tree.
    if (event->spontaneous() || m_restyling)
        return;
    // The author list is filled before PageShown starts its work, so it is ready for whatever that
    // call reports back.
    setSkinCreators(m_logic.SkinCreators());
    m_logic.PageShown();
}

void SkinsPage::consoleClosed()
{
    m_logic.Close();
}

bool SkinsPage::eventFilter(QObject *watched, QEvent *event)
{
    // The button is not checked, so a release of any mouse button on the caption reloads the
    // countries. The event still goes on to the base class.
    if (watched == countryLabel && event->type() == QEvent::MouseButtonRelease)
        m_logic.ReloadCountries();
    return AdminPage::eventFilter(watched, event);
}

} // namespace admin
