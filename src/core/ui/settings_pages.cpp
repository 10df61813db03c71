/*
 * Builds the pages on which the player edits settings and starts tasks such as cleaning or
 * uninstalling. Each constructor creates its controls with English captions, keeps those that
 * other code needs in members and lays them out. No settings are read or written here, and the
 * only signals connected are those of two radio buttons that unlock a button on their own page.
 * Two methods change a page after it is built: setMultiPathVisible and releaseLock. The Qt parent
 * owns the widgets, so nothing is deleted by hand.
 */
#include "core/ui/settings_pages.h"

#include "support/ui/style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace core {

namespace {

// The caption doubles as the object name. A later setText, for instance from a language binding,
// changes only the visible text, so a lookup by object name keeps working with the English
// caption.
QPushButton *button(const char *caption, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(caption));
    return b;
}

// Names the box after its caption, as button() does. The checked state is set before the caller
// can connect anything, so building a page triggers no handlers.
QCheckBox *check(const char *caption, bool checked, QWidget *parent)
{
    auto *c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromUtf8(caption));
    c->setChecked(checked);
    return c;
}

} // namespace

GeneralPage::GeneralPage(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    gamePathLabel = new QLabel(QStringLiteral("World of Tanks Directory(s)"), this);
    grid->addWidget(gamePathLabel, 0, 0, 1, 3);
    gamePath = new QComboBox(this);
    gamePath->setEditable(true);
    // Typed text stays in the edit field and is not added to the list when Enter is pressed;
    // entries have to be added by code.
    gamePath->setInsertPolicy(QComboBox::NoInsert);
    // Long game paths must not widen the window.
    gamePath->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the width hint comes from these 20 characters and the icon, not from
    // the longest entry.
    gamePath->setMinimumContentsLength(20);
    gamePath->setObjectName(QStringLiteral("gamePath"));
    grid->addWidget(gamePath, 1, 0, 1, 3);
    autoDetect = button("Auto Detect", this);
    selectManually = button("! Select manually !", this);
    removePath = button("Remove selected Path", this);
    grid->addWidget(autoDetect, 2, 0);
    grid->addWidget(selectManually, 2, 1);
    grid->addWidget(removePath, 2, 2);

    // The starting states of these boxes match the defaults in SettingsValues, so the page agrees
    // with them before any file is applied.
    logByStartup = check("open Runtime Log by startup", true, this);
    extendedLog = check("enable extended Log", false, this);
    preloadPictures = check("Update PreviewPicture DB by Startup", true, this);
    startLauncherToo = check("Start WoT Launcher in background with VN to be updated", false, this);
    removeAppreciation = check("Remove Varnok markings of appreciation", false, this);
    savePositions = check("Save Windows Position and Size with \"SaveSettings\"", true, this);
    savePositions->setEnabled(false); // positions and sizes are always saved
    grid->addWidget(logByStartup, 3, 0);
    grid->addWidget(extendedLog, 3, 1, 1, 2);
    grid->addWidget(preloadPictures, 4, 0, 1, 3);
    grid->addWidget(startLauncherToo, 5, 0, 1, 3);
    grid->addWidget(removeAppreciation, 6, 0, 1, 3);
    grid->addWidget(savePositions, 7, 0, 1, 3);

    // Shown only while the game path list holds two folders or more.
    multiPathLabel = new QLabel(QStringLiteral("Synchronize Multi Path's: "), this);
    multiPathLabel->setObjectName(QStringLiteral("multiPathLabel"));
    grid->addWidget(multiPathLabel, 8, 0, 1, 3);
    const char *captions[]
        = {"with every Varnok start", "only after Mod Updates", "User install a Mod", "show Sync-button on Mainform"};
    for (int i = 0; i < 4; ++i) {
        multiPath[i] = check(captions[i], false, this);
        // Places the boxes two to a row from row 9. For i = 0 this gives row 9, column 0, one
        // column wide; for i = 3 it gives row 9 + 3 / 2 = 10, column 1, two columns wide. The
        // right-hand boxes thus fill the three-column grid.
        grid->addWidget(multiPath[i], 9 + i / 2, i % 2 == 0 ? 0 : 1, 1, i % 2 == 0 ? 1 : 2);
    }

    preloadMods = check("PreDownload most used Mods by startup", true, this);
    preloadMods->setEnabled(false);
    dbOncePerDay = check("Update Database only 1x per day", false, this);
    downloadAllPictures = button("Download ALL Picture now", this);
    // The casts give the braced list a single element type, which the loop needs because check
    // boxes and push buttons are different classes. These three are never added to the grid, so
    // showing one would also require giving it a place.
    for (QWidget *hidden : {static_cast<QWidget *>(preloadMods), static_cast<QWidget *>(dbOncePerDay),
             static_cast<QWidget *>(downloadAllPictures)})
        hidden->hide();
    // Row 11 is the first row below the multi-path boxes (rows 9 and 10). It takes the spare
    // height and so keeps the controls together at the top. A control added in row 11 or below
    // means moving this stretch.
    grid->setRowStretch(11, 1);
}

// Switches the remove button, the label and the four boxes together. The constructor leaves them
// visible, so the owner must call this for the first path list as well as after each change to it.
// Hiding a box keeps its check mark, so a choice is not lost while only one path is listed.
void GeneralPage::setMultiPathVisible(bool visible)
{
    removePath->setVisible(visible);
    multiPathLabel->setVisible(visible);
    for (QCheckBox *c : multiPath)
        c->setVisible(visible);
}

FontsPage::FontsPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    editCategoryFont = button("Edit Font of Categories", this);
    editModListFont = button("Edit Font of Modlist", this);
    setDefault = button("Set default", this);
    resetCleanInstall = button("Reset + Clean Install", this);
    // Disabled here explicitly because the connection at the end reacts only to later changes of
    // resetEnable, which starts unchecked.
    resetCleanInstall->setEnabled(false);
    resetCleanInstall->hide();
    for (QPushButton *b : {editCategoryFont, editModListFont, setDefault, resetCleanInstall})
        layout->addWidget(b);
    resetGroup = new QGroupBox(QStringLiteral("Brelan RESET"), this);
    resetDisable = new QRadioButton(QStringLiteral("Disable Button"), resetGroup);
    resetEnable = new QRadioButton(QStringLiteral("Enable Button"), resetGroup);
    resetDisable->setChecked(true);
    auto *group = new QVBoxLayout(resetGroup);
    group->addWidget(resetDisable);
    group->addWidget(resetEnable);
    // Hiding the group box hides both radio buttons with it, as they are its children. The button
    // outside the group is hidden separately above.
    resetGroup->hide();
    layout->addWidget(resetGroup);
    layout->addStretch();
    // Radio buttons with the same parent exclude each other: choosing resetDisable unchecks
    // resetEnable, whose toggled(false) disables the button again. One connection therefore covers
    // both directions.
    QObject::connect(resetEnable, &QRadioButton::toggled, resetCleanInstall, &QPushButton::setEnabled);
}

CleaningPage::CleaningPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    info = new QLabel(QStringLiteral("select which Files will be deleted"), this);
    layout->addWidget(info);
    const char *captions[] = {"Game mods Folder", "Game res_mods Folder", "Game XVM.log", "Game Python.Log",
        "Varnok download Content (Reset)", "Game Caches", "Game Screenshots", "Game Replays",
        "Varnok preview Pictures (not recommended)", "Varnok user configs (not recommended)",
        "Varnok Skin Files (not recommended)"};
    auto *grid = new QGridLayout;
    // The game's folders in the first column, Varnok's own in the second.
    int gameRow = 0, varnokRow = 0;
    for (int i = 0; i < 11; ++i) {
        // The captions run in the same order as the cleaning fields of SettingsValues, from
        // cleanMods at index 0 to deleteSkins at index 10. Code that pairs boxes and fields by
        // index depends on that order. All boxes start unchecked, whatever the defaults of those
        // fields are.
        choices[i] = check(captions[i], false, this);
        // The caption's first word picks the column, and each column counts its own rows. Index 4
        // starts with "Varnok" and goes to row 0 of the second column; index 5, "Game Caches",
        // then takes row 4 of the first. A new caption that does not start with "Game" lands in
        // the second column.
        if (QByteArray(captions[i]).startsWith("Game"))
            grid->addWidget(choices[i], gameRow++, 0);
        else
            grid->addWidget(choices[i], varnokRow++, 1);
    }
    layout->addLayout(grid);
    startCleaning = button("START CLEANING", this);
    layout->addWidget(startCleaning);
    layout->addStretch();
}

DevelopmentPage::DevelopmentPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    proLog = check("Extended Log (Only for Development)", false, this);
    layout->addWidget(proLog);
    layout->addStretch();
}

LanguagePage::LanguagePage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    caption = new QLabel(QStringLiteral("Select Language"), this);
    // Left empty here; the language names have to be filled in by other code.
    languages = new QComboBox(this);
    languages->setObjectName(QStringLiteral("languages"));
    downloadAll = button("Download all Languages", this);
    downloadAll->hide();
    layout->addWidget(caption);
    layout->addWidget(languages);
    layout->addWidget(downloadAll);
    layout->addStretch();
}

DesignPage::DesignPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    styles = new QListWidget(this);
    // The rows keep the order of styleNames(), so a row number is also an index into that list.
    // Sorting the widget would break this match.
    styles->addItems(support::styleNames());
    changeStyle = button("Change Style", this);
    layout->addWidget(styles);
    layout->addWidget(changeStyle);
}

CategoriesPage::CategoriesPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    hint = new QLabel(QStringLiteral("Deselect Categorys they you dont want see.\nVarnok restart is needed"), this);
    categories = new QListWidget(this);
    categories->setObjectName(QStringLiteral("categories"));
    selectAll = button("Select ALL", this);
    layout->addWidget(hint);
    layout->addWidget(categories);
    layout->addWidget(selectAll);
}

UninstallPage::UninstallPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    locked = new QGroupBox(QStringLiteral("Locked"), this);
    lockButton = new QRadioButton(QStringLiteral("Lock Button"), locked);
    enableButton = new QRadioButton(QStringLiteral("Enable Button"), locked);
    lockButton->setChecked(true);
    // Disabling the group box also disables the radio buttons inside it, so the uninstall button
    // cannot be unlocked before releaseLock.
    locked->setEnabled(false); // until the start-up's library work is done
    auto *group = new QVBoxLayout(locked);
    group->addWidget(lockButton);
    group->addWidget(enableButton);
    uninstall = button("UNINSTALL Varnok COMPLETE", this);
    // Set explicitly, since enableButton starts unchecked and sends no signal until the user picks
    // it.
    uninstall->setEnabled(false);
    // "Enable Button" unlocks the uninstall, "Lock Button" locks it again.
    QObject::connect(enableButton, &QRadioButton::toggled, uninstall, &QPushButton::setEnabled);
    waitLabel = new QLabel(QStringLiteral("UNINSTALL WILL BE ENABLED AFTER DB / Picture Update.. "), this);
    pleaseWaitLabel = new QLabel(QStringLiteral("Please wait...."), this);
    layout->addWidget(locked);
    layout->addWidget(uninstall);
    layout->addWidget(waitLabel);
    layout->addWidget(pleaseWaitLabel);
    layout->addStretch();
}

// Opens only the choice between the two radio buttons. The uninstall button stays disabled until
// "Enable Button" is picked, so two steps are needed before it can be clicked. Calling this again
// changes nothing.
void UninstallPage::releaseLock()
{
    locked->setEnabled(true);
    waitLabel->hide();
    pleaseWaitLabel->hide();
}

TesterPage::TesterPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Password"), this));
    password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("testerPassword"));
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 33")); // "!"
    layout->addWidget(password);

    // The tester controls share this one parent, so showing or hiding the panel switches all of
    // them at once. The password field stays outside it and remains visible while the panel is
    // hidden.
    panel = new QWidget(this);
    auto *panelLayout = new QGridLayout(panel);
    exportConfig = button("Export actual config! EXPERIMENTAL !!", panel);
    deleteFirst = check("Delete exisitng Varnok Files first", true, panel);
    importConfig = button("Import / Install Config! EXPERIMENTAL !!", panel);
    openServerMessage = button("open Server Message Windows", panel);
    panelLayout->addWidget(exportConfig, 0, 0);
    panelLayout->addWidget(new QLabel(QStringLiteral("V 002"), panel), 0, 1);
    panelLayout->addWidget(deleteFirst, 1, 0);
    panelLayout->addWidget(importConfig, 2, 0);
    panelLayout->addWidget(new QLabel(QStringLiteral("V 003"), panel), 2, 1);
    panelLayout->addWidget(openServerMessage, 3, 0);
    panel->hide();
    layout->addWidget(panel);
    layout->addStretch();
}

InfoPage::InfoPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *credits = new QLabel(QStringLiteral("Varnok - a mod manager for World of Tanks\n"
                                              "Made by the Varnok team and its translators and testers."),
        this);
    // Lets the text break to the page width, so a long line does not set the minimum width of the
    // page.
    credits->setWordWrap(true);
    layout->addWidget(credits);
    runtimeLog = button("App Runtime Log", this);
    changeLog = button("App Change Log", this);
    serverLog = button("Server Log", this);
    pythonLog = button("Python Log", this);
    xvmLog = button("XVM Log", this);
    // The order in this list is the order of the buttons from top to bottom.
    for (QPushButton *b : {runtimeLog, changeLog, serverLog, pythonLog, xvmLog})
        layout->addWidget(b);
    layout->addStretch();
}

} // namespace core
