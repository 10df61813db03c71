/*
 * Shows the skin browser and turns the player's clicks into calls on the logic object, which
 * answers through the set and show methods here. Those methods only change widgets; the decisions
 * stay with the logic, and each call to it is skipped while m_logic is unset. Managing skins, the
 * admin page and uploading leave the window as signals instead. Labels have no click signal, so
 * one event filter handles clicks on them, dragging the window by a picture, and the wheel. The
 * m_closing flag keeps the window and the logic from closing each other in a loop.
 */
#include "skins/ui/skin_manager_window.h"

#include "core/app_context.h"
#include "core/ui/language_bindings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace skins {

namespace {

// A name's position here picks its badge colour, so reordering or inserting names recolours the
// ones behind. The match is exact: a name spelled differently gets no badge.
const QStringList CountryIcons = {"China", "Czech", "France", "Germany", "Italy", "Japan", "Poland", "Sweden",
    "British", "Soviet", "Collection", "USA"};
const QStringList TypeIcons = {"Tank Destroyer", "Heavy", "Medium", "Light", "Arty"};

// A small badge standing for a country or tank type: a coloured disc with the name's initial.
QIcon badge(const QString &name, int index)
{
    QPixmap pixmap(20, 20);
    // A new QPixmap holds undefined pixels, so it is cleared before the disc is drawn; the corners
    // stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Steps of 47 degrees keep neighbouring entries apart in hue, and the remainder keeps the
    // value below 360. Index 1 gives 47, index 8 gives 376 and so 16. China, Czech and Collection
    // share the initial C, so only the colour (0, 47 and 110) tells them apart.
    painter.setBrush(QColor::fromHsv((index * 47) % 360, 160, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 18, 18);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, name.left(1));
    return QIcon(pixmap);
}

QPushButton *colouredButton(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: black; font-weight: bold; }").arg(colour.name()));
    return button;
}

} // namespace

SkinManagerWindow::SkinManagerWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm16"));
    setWindowTitle(QStringLiteral(" Skin Manager"));
    resize(1076, 679); // a layout: the window can grow with its content

    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    countryList = new QListWidget(this);
    typeList = new QListWidget(this);
    tankList = new QListWidget(this);
    for (QListWidget *list : {countryList, typeList, tankList}) {
        // These three lists sort themselves, so the order in which names are passed in does not
        // matter. skinList is left unsorted and keeps the order given to setSkins.
        list->setSortingEnabled(true);
        left->addWidget(list);
    }
    manageButton = new QPushButton(QStringLiteral("Manage Skins"), this);
    adminButton = new QPushButton(QStringLiteral("Switch to Admin Page"), this);
    adminButton->hide();
    left->addWidget(manageButton);
    left->addWidget(adminButton);
    layout->addLayout(left, 1);

    auto *middle = new QVBoxLayout;
    skinList = new QListWidget(this);
    entryList = new QListWidget(this);
    // The entry list and its note start hidden and appear together through showEntries.
    entryList->hide();
    note = new QPlainTextEdit(
        QStringLiteral("If you install a Skin Collection so all following Skins will be installed"), this);
    note->setReadOnly(true);
    note->setMaximumHeight(60);
    note->hide();
    statusLabel = new QLabel(this);
    QFont bold = statusLabel->font();
    bold.setBold(true);
    statusLabel->setFont(bold);
    authorLabel = new QLabel(QStringLiteral("Author: "), this);
    authorLabel->setCursor(Qt::PointingHandCursor);
    authorLabel->installEventFilter(this);
    uploadLabel = new QLabel(QStringLiteral("Upload your Skin into the Database"), this);
    uploadLabel->setFont(bold);
    uploadLabel->setStyleSheet(QStringLiteral("color: yellow;"));
    uploadLabel->setCursor(Qt::PointingHandCursor);
    uploadLabel->installEventFilter(this);
    installButton = colouredButton(QStringLiteral("Install Skin"), QColor(0, 255, 0), this);
    removeButton = colouredButton(QStringLiteral("Delete Skin"), QColor(255, 0, 0), this);
    installButton->hide();
    removeButton->hide();
    middle->addWidget(skinList, 3);
    middle->addWidget(entryList, 2);
    middle->addWidget(note);
    middle->addWidget(statusLabel);
    middle->addWidget(authorLabel);
    middle->addWidget(installButton);
    middle->addWidget(removeButton);
    middle->addWidget(uploadLabel);
    layout->addLayout(middle, 1);

    pictureBox = new QScrollArea(this);
    auto *pictureColumn = new QWidget(pictureBox);
    auto *pictureLayout = new QVBoxLayout(pictureColumn);
    for (QLabel *&picture : pictures) {
        picture = new QLabel(pictureColumn);
        // The size is fixed because showPicture scales each image to the label's current size,
        // which must not depend on the layout or on the image shown before.
        picture->setFixedSize(PictureWidth, PictureHeight);
        picture->setAlignment(Qt::AlignCenter);
        picture->installEventFilter(this);
        pictureLayout->addWidget(picture);
    }
    pictureLayout->addStretch();
    pictureBox->setWidget(pictureColumn);
    // The scroll area sizes the column itself, down to its minimum height. fitScrollRange sets
    // that minimum, which is what makes the area scroll.
    pictureBox->setWidgetResizable(true);
    pictureBox->setFixedWidth(PictureWidth + 30);
    layout->addWidget(pictureBox);

    // The overlay is in no layout, as it has to cover the other widgets. setBusy and resizeEvent
    // therefore set its geometry by hand.
    busyPanel = new QLabel(QStringLiteral("Please wait...."), this);
    busyPanel->setAlignment(Qt::AlignCenter);
    busyPanel->setAutoFillBackground(true);
    busyPanel->setFont(bold);
    busyPanel->hide();

    // Both ways out start disabled until the owner of the window enables them. For the admin
    // button this is separate from showAdminButton: it must be both visible and enabled to be
    // usable.
    setUploadAvailable(false);
    setAdminPageAvailable(false);
    core::bindText(context.language.targets(), QStringLiteral("//UploadUserSkinText"), uploadLabel);

    // itemClicked reports only real clicks. Filling a list or setting its current item from code
    // does not emit it, so updates made by the logic do not come back as new choices.
    connect(countryList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_logic)
            m_logic->ChooseCountry(item->text());
    });
    connect(typeList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_logic)
            m_logic->ChooseType(item->text());
    });
    connect(tankList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_logic)
            m_logic->ChooseTank(item->text());
    });
    connect(skinList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_logic)
            m_logic->ChooseSkin(item->text());
    });
    connect(entryList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_logic)
            m_logic->ChooseCollectionEntry(item->text());
    });
    connect(installButton, &QPushButton::clicked, this, [this] {
        if (m_logic)
            m_logic->Install();
    });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        if (m_logic)
            m_logic->Remove();
    });
    connect(manageButton, &QPushButton::clicked, this, &SkinManagerWindow::manageRequested);
    connect(adminButton, &QPushButton::clicked, this, &SkinManagerWindow::adminPageRequested);
    // The window also filters its own events, so that a wheel turn reaching the window itself
    // scrolls the pictures.
    installEventFilter(this);
}

void SkinManagerWindow::setUploadAvailable(bool available)
{
    uploadLabel->setEnabled(available);
}

void SkinManagerWindow::setAdminPageAvailable(bool available)
{
    adminButton->setEnabled(available);
}

void SkinManagerWindow::showWindow()
{
    show();
    raise();
    activateWindow();
}

void SkinManagerWindow::closeWindow()
{
    if (m_closing)
        return;
    // With the flag set, closeEvent does not call the logic's Close again. While the logic is
    // busy, closeEvent refuses this close as well and the window stays open.
    m_closing = true;
    close();
    m_closing = false;
}

void SkinManagerWindow::closeEvent(QCloseEvent *event)
{
    if (m_logic && m_logic->busy()) { // an install finishes first
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // Reached with the flag clear when the player closes the window, so the logic still has to be
    // told. If its Close calls closeWindow in turn, the flag makes that call return at once.
    if (!m_closing && m_logic) {
        m_closing = true;
        m_logic->Close();
        m_closing = false;
    }
}

void SkinManagerWindow::showAdminButton(bool shown)
{
    adminButton->setVisible(shown);
}

// Replaces the whole content of list. A name missing from iconNames is still listed, only without
// a badge; setTanks passes no icon names, so tanks have none.
void SkinManagerWindow::fillIconList(QListWidget *list, const QStringList &names, const QStringList &iconNames)
{
    list->clear();
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, list);
        const qsizetype icon = iconNames.indexOf(name);
        if (icon >= 0)
            item->setIcon(badge(name, int(icon)));
    }
}

void SkinManagerWindow::setCountries(const QStringList &countries)
{
    fillIconList(countryList, countries, CountryIcons);
}

void SkinManagerWindow::setCollectionMode(bool on)
{
    typeList->setVisible(!on);
    tankList->setVisible(!on);
    installButton->setText(on ? QStringLiteral("Install Collect.") : QStringLiteral("Install Skin"));
    removeButton->setText(on ? QStringLiteral("Delete Collect.") : QStringLiteral("Delete Skin"));
}

void SkinManagerWindow::setTypes(const QStringList &types)
{
    fillIconList(typeList, types, TypeIcons);
}

void SkinManagerWindow::setTanks(const QStringList &tanks)
{
    fillIconList(tankList, tanks, {});
}

void SkinManagerWindow::setSkins(const QStringList &skins, const QString &selected)
{
    skinList->clear();
    skinList->addItems(skins);
    const QList<QListWidgetItem *> found = skinList->findItems(selected, Qt::MatchExactly);
    // An empty or unknown selection leaves no line selected. Among equal names the first one is
    // taken.
    if (!selected.isEmpty() && !found.isEmpty())
        skinList->setCurrentItem(found.first());
}

void SkinManagerWindow::setEntries(const QStringList &entries)
{
    entryList->clear();
    entryList->addItems(entries);
}

void SkinManagerWindow::showEntries(bool shown)
{
    entryList->setVisible(shown);
    note->setVisible(shown);
}

void SkinManagerWindow::showButtons(bool install, bool remove)
{
    installButton->setVisible(install);
    removeButton->setVisible(remove);
}

void SkinManagerWindow::setStatus(InstallStatus status)
{
    // No and NotComplete leave the switch by break and share the orange set at the end. Yes sets
    // its own green and returns, and Unknown returns with the text cleared, so the colour left
    // behind does not show.
    const QColor orange(255, 128, 0);
    switch (status) {
    case InstallStatus::Unknown:
        statusLabel->clear();
        return;
    case InstallStatus::Yes:
        statusLabel->setText(QStringLiteral("Installed: YES"));
        statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(0, 255, 0).name()));
        return;
    case InstallStatus::No:
        statusLabel->setText(QStringLiteral("Installed: NO"));
        break;
    case InstallStatus::NotComplete:
        statusLabel->setText(QStringLiteral("Installed: Not or not complete"));
        break;
    }
    statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(orange.name()));
}

void SkinManagerWindow::setAuthor(const QString &text)
{
    authorLabel->setText(text);
}

bool SkinManagerWindow::showPicture(int n, const QString &file, bool hideWhenAbsent)
{
    // n counts from 1, so picture 1 is pictures[0]; callers must stay within 1 to 3. The old image
    // is cleared first, so a file that fails to load leaves the label blank instead of showing the
    // previous skin. An empty file counts as success: only a failed load returns false.
    QLabel *picture = pictures.at(n - 1);
    picture->clear();
    bool loaded = true;
    if (!file.isEmpty()) {
        const QPixmap pixmap(file);
        loaded = !pixmap.isNull();
        if (loaded)
            picture->setPixmap(pixmap.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Picture 1 keeps its place; 2 and 3 go when absent.
    if (n > 1)
        picture->setVisible(!(hideWhenAbsent && (file.isEmpty() || !loaded)));
    // Hiding or showing a picture changes the height of the column, so the scroll range is worked
    // out again each time.
    fitScrollRange();
    return loaded;
}

void SkinManagerWindow::fitScrollRange()
{
    int height = 0;
    for (QLabel *picture : pictures) {
        // isHidden tells whether the label itself was hidden. isVisible would also be false while
        // the window is not on screen, and the height would come out as 0.
        if (!picture->isHidden())
            height += picture->height();
    }
    pictureBox->widget()->setMinimumHeight(height);
}

void SkinManagerWindow::scrollToTop()
{
    pictureBox->verticalScrollBar()->setValue(0);
}

void SkinManagerWindow::setBusy(bool busy)
{
    busyPanel->setGeometry(rect());
    busyPanel->setVisible(busy);
    // The panel has to be on top of its sibling widgets to cover them. Disabling the window then
    // blocks input to the child widgets too.
    busyPanel->raise();
    setEnabled(!busy);
}

void SkinManagerWindow::setBusyCaption(const QString &caption)
{
    busyPanel->setText(caption);
    // repaint draws at once, where update would wait for the event loop, so a new caption shows
    // even if the caller keeps the UI thread occupied.
    busyPanel->repaint();
}

void SkinManagerWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    busyPanel->setGeometry(rect());
}

bool SkinManagerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Clicks on the two labels count on release of the left button and are not consumed. The
    // filter checks by itself that the upload label is enabled.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == authorLabel && m_logic)
            m_logic->OpenAuthorLink();
        else if (watched == uploadLabel && uploadLabel->isEnabled())
            emit uploadRequested();
    }
    const bool onPicture = std::find(pictures.cbegin(), pictures.cend(), watched) != pictures.cend();
    if (onPicture && event->type() == QEvent::MouseButtonPress) {
        // Remembers where the pointer is relative to the window frame, because move also positions
        // the frame. With the frame at (100, 50) and a press at (130, 90) the offset is (30, 40);
        // dragging to (150, 95) moves the window to (120, 55).
        m_dragStart = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    if (onPicture && event->type() == QEvent::MouseMove
        && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
        move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragStart);
        return true;
    }
    // Turning the wheel up gives a positive delta and lowers the bar value: a delta of 240 is 2
    // notches and scrolls up by twice WheelStep. The bar limits the value to its range. Returning
    // true keeps the scroll area from handling the same event again.
    if ((onPicture || watched == this) && event->type() == QEvent::Wheel) {
        const int notches = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
        QScrollBar *bar = pictureBox->verticalScrollBar();
        bar->setValue(bar->value() - notches * WheelStep);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace skins
