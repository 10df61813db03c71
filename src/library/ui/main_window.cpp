/*
 * Shows the mods of one category at a time with the selected mod's pictures and text, and passes
 * the user's actions on as signals, hook calls or game starts. The constructor builds the widgets,
 * then connects them, then gives the language callbacks that write to them, and that order must
 * hold. A category click leads to FillModList, which rebuilds the list from the shared
 * LibraryState and queues ShowModDetails for the row it selects; a click in the list queues the
 * same step. While m_filling is set, changes in the list count as the program's own and raise no
 * tick or selection handling. The header and the game-running panel are placed by hand, so
 * whatever alters their size or contents has to lay them out again.
 */
#include "library/ui/main_window.h"

#include "core/language.h"
#include "core/server_settings.h"
#include "core/ui/language_bindings.h"
#include "library/catalogue.h"
#include "library/installed_state.h"
#include "library/library_state.h"
#include "library/mod_details.h"
#include "library/mod_list.h"
#include "library/ui/main_window_language.h"
#include "library/ui/mod_list_delegate.h"
#include "library/ui/picture_view.h"
#include "net/idle_disconnect.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"
#include "support/ui/window_behaviour.h"
#include "support/win_path.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace library {

namespace {

// A row may show a translated name, so the English one travels with it: selection and tick
// handling identify a mod by category and English name, not by the visible text.
const int EnglishNameRole = Qt::UserRole;

// Progress bars count in ints: byte counts go in as KiB.
int kibibytes(qint64 bytes)
{
    // The limit is applied before the narrowing to int. 1536 bytes give 1, as the division drops
    // the rest; 3 TiB would be 3221225472 KiB, more than an int holds, and gives 2147483647.
    return int(qMin<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}
const int ModNumberRole = Qt::UserRole + 1;

} // namespace

MainWindow::MainWindow(core::AppContext &context, LibraryState &state, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_state(state)
{
    setObjectName(QStringLiteral("TMainForm"));
    // Without this attribute a QWidget subclass does not paint the background a style sheet sets
    // for it.
    setAttribute(Qt::WA_StyledBackground);
    QFont base = font();
    base.setPointSize(10);
    setFont(base);

    buildHeader();

    categoryGroup = new QGroupBox(this);
    categoryGroup->setObjectName(QStringLiteral("categoryGroup"));
    // This policy makes Qt emit customContextMenuRequested, which connectControls answers with
    // categoryMenu; the default policy would not emit it.
    categoryGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    m_categoryGrid = new QGridLayout(categoryGroup);
    m_categoryGrid->setContentsMargins(8, 6, 8, 8);
    m_categoryGrid->setSpacing(6);
    m_categories = new QButtonGroup(this);
    // Exclusive groups have at most one checked button, so checkedId() identifies the category. It
    // is -1 until a button is checked.
    m_categories->setExclusive(true);
    translatedCategoryGroup = new QGroupBox(this);
    translatedCategoryGroup->setObjectName(QStringLiteral("translatedCategoryGroup"));
    translatedCategoryGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    m_translatedGrid = new QGridLayout(translatedCategoryGroup);
    m_translatedGrid->setContentsMargins(8, 6, 8, 8);
    m_translatedGrid->setSpacing(6);
    m_translatedCategories = new QButtonGroup(this);
    m_translatedCategories->setExclusive(true);
    // The two category groups stand in for each other: showTranslatedCategories shows one and
    // hides the other.
    translatedCategoryGroup->hide();
    categoryMenu = new QMenu(this);

    gamePathChooser = new QComboBox(this);
    gamePathChooser->setObjectName(QStringLiteral("gamePathChooser"));
    // Stays hidden until setGamePaths receives more than one path to choose from.
    gamePathChooser->hide();

    auto *columns = new QHBoxLayout;
    columns->setSpacing(10);
    columns->addWidget(buildLeftColumn());
    columns->addWidget(buildCentre(), 0);
    columns->addWidget(buildDetails(), 1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 6);
    body->setSpacing(6);
    body->addWidget(categoryGroup);
    body->addWidget(translatedCategoryGroup);
    body->addWidget(gamePathChooser);
    body->addLayout(columns, 1);

    buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addLayout(body, 1);
    layout->addWidget(statusBar);

    buildOverlay();

    captionTimer = new QTimer(this);
    captionTimer->setInterval(1000);
    gameTimer = new QTimer(this);
    gameTimer->setInterval(1500);
    closeTimer = new QTimer(this);
    closeTimer->setInterval(100);
    // One shot per startCloseTimer: close() runs 100 ms later from the event loop, after the code
    // that asked for it has returned.
    closeTimer->setSingleShot(true);
    // The callback reports whether ShowModDetails is at work, since that function may be fetching
    // a picture at the time.
    autoDisconnect = new net::IdleDisconnect(
        context.connections.connection(net::ConnectionId::Details), [this] { return m_detailsBusy; },
        net::IdleDisconnect::DefaultIntervalMs, this);

    applyCaptions();
    applyTheme();
    // The fonts of the category group and the mod list are settings.
    connect(&context.settings, &core::SettingsStore::applied, this, &MainWindow::applyFonts);
    connectControls();
    adoptLanguage();
    // Shows the queue count at once instead of after captionTimer's first second.
    refreshInstallCaption();
    captionTimer->start();
    gameTimer->start();
    autoDisconnect->start();

    resize(1183, 631);
    setMinimumSize(980, 560);
    // Must follow resize(), because rect() supplies half the window's size. With 1920 x 1040
    // available from the origin the centres are (959, 519) and (591, 315), which puts the top left
    // corner at (368, 204).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() = default;

// Runs once, from the constructor, when the controls and timers exist. A second call would connect
// the slots again and each click would then act twice.
void MainWindow::connectControls()
{
    // idClicked comes from clicks and not from setChecked(), so FillModList can check buttons
    // itself without starting another fill.
    connect(m_categories, &QButtonGroup::idClicked, this, [this] { FillModList(); });
    // A translated button has the same id as its English counterpart, so the id can go straight to
    // selectCategory, which checks the English button and refills the list.
    connect(m_translatedCategories, &QButtonGroup::idClicked, this, [this](int id) { selectCategory(id); });
    for (QGroupBox *group : {categoryGroup, translatedCategoryGroup})
        connect(group, &QWidget::customContextMenuRequested, this,
            [this, group](const QPoint &at) { categoryMenu->popup(group->mapToGlobal(at)); });
    // activated reports the user's choice and stays silent when setGamePaths sets the index.
    // Choosing the path already in use emits nothing.
    connect(gamePathChooser, &QComboBox::activated, this, [this](int index) {
        const QString path = gamePathChooser->itemText(index);
        if (path != m_currentGamePath)
            emit gamePathChosen(path);
    });

    connect(modList, &QListWidget::itemChanged, this, &MainWindow::entryChanged);
    // Clearing and refilling the list moves the current row as well. FillModList sets the
    // selection up itself at its end, so those changes are skipped here.
    connect(modList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            modListClicked();
    });
    connect(modList, &QListWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { modMenu->popup(modList->viewport()->mapToGlobal(at)); });
    connect(optionsButton, &QPushButton::clicked, this, &MainWindow::modOptionsClicked);
    connect(installButton, &QPushButton::clicked, this, &MainWindow::installRequested);

    connect(presetButton, &QPushButton::clicked, this, &MainWindow::presetsRequested);
    connect(skinButton, &QPushButton::clicked, this, &MainWindow::skinManagerRequested);
    connect(xvmButton, &QPushButton::clicked, this, &MainWindow::pressXvm);
    connect(cleaningButton, &QPushButton::clicked, this, [this] { emit settingsRequested(CleaningPage); });
    connect(settingsButton, &QPushButton::clicked, this, [this] { emit settingsRequested(SettingsPage); });
    connect(bugReportButton, &QPushButton::clicked, this, &MainWindow::pressBugReport);
    connect(donateButton, &QPushButton::clicked, this, [this] { openButtonLink(m_donationLink); });
    connect(discordButton, &QPushButton::clicked, this, [this] { openButtonLink(m_discordLink); });
    connect(replayButton, &QPushButton::clicked, this, &MainWindow::replayTestRequested);
    connect(syncButton, &QPushButton::clicked, this, &MainWindow::syncAllPathsRequested);
    // Clicks the ordinary button instead of repeating its work, so both go through the check in
    // pressBugReport.
    connect(panelBugReportButton, &QPushButton::clicked, bugReportButton, &QPushButton::click);
    connect(panelDiscordButton, &QPushButton::clicked, this, [this] { openButtonLink(m_discordLink); });
    // The hook is tested at the click and not when connecting, so it may be set after the window
    // was built.
    connect(languageEditorButton, &QPushButton::clicked, this, [this] {
        if (m_hooks.openLanguageEditor)
            m_hooks.openLanguageEditor();
    });

    connect(startButton, &QToolButton::clicked, this, &MainWindow::StartGame);
    connect(startGameAction, &QAction::triggered, this, &MainWindow::StartGame);
    connect(startUpdaterAction, &QAction::triggered, this, &MainWindow::StartGameUpdater);

    for (PictureView *thumbnail : thumbnails)
        connect(thumbnail, &PictureView::clicked, this, [this, thumbnail] {
            // An empty thumbnail leaves the main picture as it is.
            if (!thumbnail->isEmpty())
                mainPicture->setPicture(thumbnail->picture());
        });
    connect(mainPicture, &PictureView::doubleClicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(soundButton, &QPushButton::clicked, this, &MainWindow::toggleSoundSample);
    connect(videoButton, &QPushButton::clicked, this, [this] { openLink(m_videoLink); });
    // The bar counts in tenths of the media volume: 450 sets 45, and positions 440 to 449 all set
    // 44.
    connect(volumeBar, &QSlider::valueChanged, this,
        [this](int value) { m_context.platform.media->setVolume(value / 10); });
    connect(titleLabel, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(QStringLiteral("open Admin Settings"), this, [this] {
            if (m_hooks.openAdminConsole)
                m_hooks.openAdminConsole();
        });
        menu.exec(titleLabel->mapToGlobal(at));
    });

    // The queues in the state can change without telling this window, so the caption's count is
    // polled once a second.
    connect(captionTimer, &QTimer::timeout, this, &MainWindow::refreshInstallCaption);
    connect(gameTimer, &QTimer::timeout, this, &MainWindow::checkGameRunning);
    connect(closeTimer, &QTimer::timeout, this, &QWidget::close);

    // Presses on the background, the panels, the main picture and the ping label drag the window;
    // the labels with a click action act on a press released where it began.
    for (QWidget *surface : std::initializer_list<QWidget *> {this, header, statusLabel, pingLabel, updateProgress,
             counterLabel, titleLabel, statusBar, mainPicture, findChild<QWidget *>(QStringLiteral("details")),
             findChild<QWidget *>(QStringLiteral("buttonGroup")), findChild<QWidget *>(QStringLiteral("leftColumn")),
             findChild<QWidget *>(QStringLiteral("centre")), categoryGroup, translatedCategoryGroup}) {
        // findChild gives null for a name that no child has.
        if (surface)
            surface->installEventFilter(this);
    }
    for (QLabel *label : downloadAllLabels)
        label->installEventFilter(this);
}

// ---- categories ----

void MainWindow::setCategories(const QStringList &categories)
{
    // The position in this list becomes the button's id in both groups, and selectedCategory uses
    // the id to look the name up here. Names and buttons therefore have to be replaced together.
    m_categoryNames = categories;
    // buttons() returns a list of its own, so removing buttons from the group does not disturb the
    // loop. The selection goes with the old buttons; the next FillModList checks the first new
    // one.
    for (QAbstractButton *button : m_categories->buttons()) {
        m_categories->removeButton(button);
        delete button;
    }
    for (int i = 0; i < categories.size(); ++i) {
        auto *button = new QPushButton(categories.at(i), categoryGroup);
        button->setProperty("role", QStringLiteral("category"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        m_categories->addButton(button, i);
    }
    // Hidden categories leave both groups.
    fillTranslatedCategories(m_context.language.translatedCategories(categories));
    setCategoryColumns(m_columns);
}

void MainWindow::setTranslatedCategories(const QStringList &translated)
{
    // An empty list removes the translated buttons and brings the English group back.
    fillTranslatedCategories(translated);
    showTranslatedCategories(!translated.isEmpty());
}

void MainWindow::showTranslatedCategories(bool translated)
{
    translatedCategoryGroup->setVisible(translated);
    categoryGroup->setVisible(!translated);
}

void MainWindow::fillTranslatedCategories(const QStringList &translated)
{
    for (QAbstractButton *button : m_translatedCategories->buttons()) {
        m_translatedCategories->removeButton(button);
        delete button;
    }
    // Stops at the shorter list, so no button gets an id without a category behind it: six names
    // for five categories make five buttons. With three names, categories 3 and 4 have no
    // translated twin, which FillModList allows for.
    for (int i = 0; i < translated.size() && i < m_categoryNames.size(); ++i) {
        auto *button = new QPushButton(translated.at(i), translatedCategoryGroup);
        button->setProperty("role", QStringLiteral("category"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        m_translatedCategories->addButton(button, i);
    }
    setCategoryColumns(m_columns);
}

// The language file's keys this window shows, and what applying a language changes here.
void MainWindow::adoptLanguage()
{
    // The callbacks keep pointers to this window's controls and may run whenever a language is
    // applied, so the controls must exist by now.
    MainWindowLanguage view;
    MainWindowTexts &t = view.texts;
    t.translatedCategoriesCaption = [this](const QString &text) { translatedCategoryGroup->setTitle(text); };
    t.installButton = [this](const QString &text) { setInstallCaption(text); };
    t.startGame = [this](const QString &text) { startButton->setText(text); };
    // A new prefix also sets the displayed size back to zero, because the label holds prefix and
    // figure in one text.
    t.downloadSizePrefix = [this](const QString &text) { downloadLabel->setText(text + QStringLiteral("0 MB")); };
    t.modOptions = [this](const QString &text) { optionsButton->setText(text); };
    t.syncAllPaths = [this](const QString &text) { syncButton->setText(text); };
    t.updateLabel = [this](const QString &text) { statusLabel->setText(text); };
    t.gameRunningBugReport = [this](const QString &text) { panelBugReportButton->setText(text); };
    // The position here is the index into buttonList for writing and for reading alike. Reordering
    // the array would give the buttons each other's texts.
    const std::array<QPushButton *, 9> buttons = {presetButton, skinButton, xvmButton, cleaningButton, settingsButton,
        bugReportButton, donateButton, discordButton, replayButton};
    // Each callback stores its own copy of the pointer, as the local array is gone by the time the
    // callback runs.
    for (size_t i = 0; i < buttons.size(); ++i)
        t.buttonList[i] = [button = buttons[i]](const QString &text) { button->setText(text); };
    // The labels and the text slots are counted separately; the loop stops at the smaller count so
    // that neither is overrun.
    for (qsizetype i = 0; i < downloadAllLabels.size() && i < qsizetype(t.downloadAllPreviews.size()); ++i)
        t.downloadAllPreviews[size_t(i)]
            = [label = downloadAllLabels[i]](const QString &text) { label->setText(text); };
    MainWindowReads &r = view.reads;
    // Reads the stored caption, not the button's text: that one carries the queue count, which
    // would otherwise become part of the caption.
    r.installButton = [this] { return m_installCaption; };
    r.startGame = [this] { return startButton->text(); };
    r.modOptions = [this] { return optionsButton->text(); };
    r.syncAllPaths = [this] { return syncButton->text(); };
    r.gameRunningBugReport = [this] { return panelBugReportButton->text(); };
    for (size_t i = 0; i < buttons.size(); ++i)
        r.buttonList[i] = [button = buttons[i]] { return button->text(); };
    for (qsizetype i = 0; i < downloadAllLabels.size() && i < qsizetype(r.downloadAllPreviews.size()); ++i)
        r.downloadAllPreviews[size_t(i)] = [label = downloadAllLabels[i]] { return label->text(); };
    view.englishCategories = [this] { return m_categoryNames; };
    view.setTranslatedCategories = [this](const QStringList &names) { fillTranslatedCategories(names); };
    view.showTranslatedCategories = [this](bool translated) { showTranslatedCategories(translated); };
    view.setUpdateLabel = [this](const QString &text) { statusLabel->setText(text); };
    view.resetProgress = [this] { updateProgress->setValue(0); };
    view.refillModList = [this] { FillModList(); };
    adoptMainWindowLanguage(m_context.language, this, view);

    core::LanguageTargets &targets = m_context.language.targets();
    const std::tuple<QWidget *, const char *, const char *> tips[] = {
        {presetButton, "//TipLoadPreset", "Install a ready-made set of mods, options and XVM settings"},
        {skinButton, "//TipSkinManager", "Browse, install and remove tank skins"},
        {xvmButton, "//TipXvm", "Choose the settings of the XVM add-on"},
        {cleaningButton, "//TipCleaning", "Clean the game's caches, logs, replays and screenshots"},
        {settingsButton, "//TipSettings", "Game folder, language, fonts and other settings"},
        {bugReportButton, "//TipBugReport", "Send your logs and a description of a problem to the team"},
        {donateButton, "//TipDonate", "Support the server with a donation"},
        {discordButton, "//TipDiscord", "Open the server's Discord"},
        {replayButton, "//TipReplay", "Test your mods with a replay"},
        {syncButton, "//TipSyncAllPaths", "Copy the installed mods to every game folder"},
        {startButton, "//TipStartGame", "Start World of Tanks"},
        {optionsButton, "//TipModOptions", "Choose the options of the selected mod"},
        {installButton, "//TipInstall", "Install the ticked mods and remove the unticked ones"},
    };
    for (const auto &[control, key, english] : tips)
        core::bindToolTip(targets, QString::fromLatin1(key), control, QString::fromLatin1(english));
}

void MainWindow::setCategoryColumns(int columns)
{
    // At least one column is needed because place divides by m_columns; the upper limit matches
    // the ten columns whose stretch is set below.
    m_columns = qBound(1, columns, 10);
    const auto place = [this](QButtonGroup *group, QGridLayout *grid) {
        const QList<QAbstractButton *> buttons = group->buttons();
        // Fills row by row: with 3 columns the button at index 7 goes to row 2, column 1. A button
        // that is already in the grid is moved to its new cell.
        for (int i = 0; i < buttons.size(); ++i)
            grid->addWidget(buttons.at(i), i / m_columns, i % m_columns);
        // Columns no longer in use go back to stretch 0. After a change from 6 to 4 columns,
        // columns 4 and 5 would otherwise still claim a share of the width.
        for (int c = 0; c < 10; ++c)
            grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    };
    place(m_categories, m_categoryGrid);
    place(m_translatedCategories, m_translatedGrid);
    support::orderTabsByLayout(this); // new buttons would otherwise come last
}

QString MainWindow::selectedCategory() const
{
    // Gives an empty string when no category is checked.
    const int id = m_categories->checkedId();
    return id >= 0 ? m_categoryNames.value(id) : QString();
}

void MainWindow::selectCategory(int index)
{
    // An unknown index leaves the checked category alone, and the list is refilled for that one.
    if (QAbstractButton *button = m_categories->button(index))
        button->setChecked(true);
    FillModList();
}

// ---- the mod list ----

void MainWindow::FillModList()
{
    // Falls back to the first category, for instance after setCategories has replaced the buttons.
    if (m_categories->checkedId() < 0 && !m_categories->buttons().isEmpty())
        m_categories->buttons().first()->setChecked(true);
    const int index = m_categories->checkedId();
    // Keeps both groups on the same category, so switching between them does not change the
    // selection the user sees.
    if (QAbstractButton *twin = m_translatedCategories->button(index))
        twin->setChecked(true);
    const QString category = selectedCategory();

    // Set before clear(), since clearing, adding rows and ticking them emit the same signals as
    // the user's clicks. Without it, filling would report ticks through modTicked.
    m_filling = true;
    modList->clear();
    modList->hide();
    const QStringList &translations = m_context.language.modNames();
    QListWidgetItem *firstTicked = nullptr;
    for (const ModListEntry &entry : library::FillModList(m_state, m_context.DataDir, category, translations)) {
        auto *item = new QListWidgetItem(entry.text, modList);
        item->setData(EnglishNameRole, entry.englishName);
        item->setData(ModNumberRole, entry.modNumber);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
        if (entry.ticked && !firstTicked)
            firstTicked = item;
    }
    // An installed or chosen mod is preferred as the first selection: with the rows unticked,
    // ticked, ticked the second is selected, and with no tick the first.
    if (firstTicked) {
        modList->setCurrentItem(firstTicked);
    } else if (modList->count() > 0) {
        modList->setCurrentRow(0);
    } else {
        // Cleared on this way out too; left set, it would silence later clicks in the list.
        m_filling = false;
        return; // an empty category keeps the list hidden until the next fill
    }
    m_filling = false;
    // The row was selected while the signals were muted, so the steps modListClicked takes for a
    // new selection are taken here.
    SelectedModNumber(m_state, category, modList->currentItem()->data(EnglishNameRole).toString());
    bilderladenclickTHREAD();
    updateOptionsButton();
    modList->show();
}

// Returns the English names in row order, whatever language the list is shown in.
QStringList MainWindow::categoryEntries() const
{
    QStringList names;
    for (int i = 0; i < modList->count(); ++i)
        names.append(modList->item(i)->data(EnglishNameRole).toString());
    return names;
}

void MainWindow::setEntryChecked(const QString &modNumber, bool checked)
{
    // The former value is put back at the end instead of false, so a call made during a fill does
    // not end the muting early. While it is set, the tick is not reported as the user's.
    const bool filling = m_filling;
    m_filling = true;
    for (int i = 0; i < modList->count(); ++i)
        if (modList->item(i)->data(ModNumberRole).toString() == modNumber)
            modList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_filling = filling;
    updateOptionsButton();
}

void MainWindow::entryChanged(QListWidgetItem *item)
{
    if (m_filling)
        return;
    // A box can be ticked in a row that is not the current one. Selecting the row first runs
    // modListClicked, so the state already names this mod when the tick signal is emitted.
    modList->setCurrentItem(item);
    const QString englishName = item->data(EnglishNameRole).toString();
    if (item->checkState() == Qt::Checked)
        emit modTicked(selectedCategory(), englishName);
    else
        emit modUnticked(selectedCategory(), englishName);
    updateOptionsButton();
}

void MainWindow::modListClicked()
{
    stopSoundSample();
    // The idle timer rests while new details are on their way; ShowModDetails starts it again once
    // they are shown.
    autoDisconnect->stop();
    if (QListWidgetItem *item = modList->currentItem())
        SelectedModNumber(m_state, selectedCategory(), item->data(EnglishNameRole).toString());
    updateOptionsButton();
    bilderladenclickTHREAD();
}

QString MainWindow::currentModNumber() const
{
    QListWidgetItem *item = modList->currentItem();
    return item ? item->data(ModNumberRole).toString() : QString();
}

// The button needs a ticked current row, a valid number and an options file for it. Call this
// after each change of row or tick, as nothing else here updates it.
void MainWindow::updateOptionsButton()
{
    QListWidgetItem *item = modList->currentItem();
    const QString n = currentModNumber();
    // The file test stands last so that the disk is asked only when the other conditions hold. The
    // path is resolved without regard to case because the name on disk may be spelled differently.
    optionsButton->setEnabled(item && item->checkState() == Qt::Checked && isModNumber(n)
        && QFileInfo::exists(support::resolveCaseInsensitive(
            m_context.DataDir, QStringLiteral("Files/") + n + QStringLiteral(".opt3"))));
}

// ---- details ----

void MainWindow::bilderladenclickTHREAD()
{
    // Queued: the click returns first, and a burst of selection changes loads the last one.
    QPointer<MainWindow> self(this);
    // The window may be destroyed before the queued call runs; the QPointer is then null and the
    // call does nothing.
    support::postToUiThread([self] {
        if (self)
            self->ShowModDetails();
    });
}

void MainWindow::clearPictures()
{
    mainPicture->clear();
    for (PictureView *thumbnail : thumbnails)
        thumbnail->clear();
}

// False means that the file could not be loaded and its removal was attempted. With the main
// picture gone, the next ShowModDetails takes its fetching branch.
bool MainWindow::showPicture(PictureView *view, const QString &file)
{
    if (view->load(file))
        return true;
    QFile::remove(file); // fetched again next time
    return false;
}

void MainWindow::ShowModDetails()
{
    QListWidgetItem *item = modList->currentItem();
    if (!item)
        return;
    // Has to be cleared on every way out below, or the idle disconnect would go on seeing a load
    // in progress.
    m_detailsBusy = true;
    const QString n = SelectedModNumber(m_state, selectedCategory(), item->data(EnglishNameRole).toString());
    titleLabel->setText(n);
    clearPictures();
    videoButton->hide();
    soundButton->hide();
    // An entry without a valid number has no files to look up, so the view is emptied and the work
    // ends here.
    if (!isModNumber(n)) {
        description->clear();
        m_detailsBusy = false;
        return;
    }

    const QString main = PicturePath(m_context, n, 0);
    if (QFileInfo(main).isFile()) {
        // The first thumbnail repeats the main picture, which lets the user return to it after
        // clicking another one.
        if (showPicture(mainPicture, main))
            thumbnails[0]->setPicture(mainPicture->picture());
    } else if (FetchMainPicture(m_context, n)) {
        // startPreviewDownload disables these labels, so they are enabled again for a mod whose
        // main picture was just fetched.
        for (QLabel *label : downloadAllLabels) {
            label->setEnabled(true);
            label->show();
        }
        if (showPicture(mainPicture, main))
            thumbnails[0]->setPicture(mainPicture->picture());
        else
            clearPictures();
    }
    // The third picture is looked for only when the second exists. Neither is fetched here.
    const QString second = PicturePath(m_context, n, 1);
    if (QFileInfo(second).isFile()) {
        showPicture(thumbnails[1], second);
        const QString third = PicturePath(m_context, n, 2);
        if (QFileInfo(third).isFile())
            showPicture(thumbnails[2], third);
    }

    const ModDescription text = DescribeMod(m_context, n);
    description->setPlainText(text.lines.join(QLatin1Char('\n')));
    if (m_hooks.showComments)
        m_hooks.showComments(n, item->text());
    m_sourceLink = text.sourceLink;
    m_videoLink = text.videoLink;
    videoButton->setVisible(!m_videoLink.isEmpty());
    description->verticalScrollBar()->setValue(0);
    soundButton->setVisible(QFileInfo(SoundSamplePath(m_context, n)).isFile());

    smallProgress->setValue(0);
    // An unset hook counts as no dialog showing and leaves the window enabled; while the options
    // dialog is up, the window stays disabled.
    setEnabled(!(m_hooks.optionsDialogShowing && m_hooks.optionsDialogShowing()));
    m_detailsBusy = false;
    autoDisconnect->start();
    // Emitted after the busy flag is cleared, so receivers find the load finished. The early
    // returns above do not emit it.
    emit detailsShown();
}

void MainWindow::toggleSoundSample()
{
    platform::Media &media = *m_context.platform.media;
    if (media.isPlaying()) {
        media.stop();
        return;
    }
    const QString sample = SoundSamplePath(m_context, currentModNumber());
    media.stop();
    media.play(sample);
    // Set twice so that the volume is applied even when the bar already stood at 450.
    volumeBar->setValue(449);
    // The step from 449 to 450 also crosses a division boundary: the volume goes from 44 to 45.
    volumeBar->setValue(450);
    modList->setFocus();
}

void MainWindow::stopSoundSample()
{
    if (m_context.platform.media->isPlaying())
        m_context.platform.media->stop();
}

void MainWindow::startPreviewDownload()
{
    // eventFilter ignores presses on disabled labels, so the download cannot be requested twice by
    // clicking again.
    for (QLabel *label : downloadAllLabels)
        label->setEnabled(false);
    smallProgress->show();
    m_context.log.LogLine(QStringLiteral("INFO: Start PreDownload Pictures..."));
    emit previewDownloadRequested();
}

// ---- buttons ----

void MainWindow::modOptionsClicked()
{
    // The current entry may have no valid mod number, and there are no options to open then.
    if (m_hooks.openModOptions && isModNumber(m_state.CurrentMod))
        m_hooks.openModOptions();
}

void MainWindow::pressXvm()
{
    if (m_hooks.openXvmSettings)
        m_hooks.openXvmSettings();
}

void MainWindow::pressBugReport()
{
    if (!FetchBugReportList(m_context)) {
        m_context.prompter.message(QStringLiteral("Report Bug Function Disabled by the Server Admin!"));
        return;
    }
    emit bugReportRequested();
}

void MainWindow::StartGame()
{
    // The qualifier is needed: inside the class the plain name finds this member and not the free
    // function.
    library::StartGame(m_context, m_state, *this);
}

void MainWindow::StartGameUpdater()
{
    library::StartGameUpdater(m_context, m_state, *this);
}

void MainWindow::showSettingsWindow()
{
    emit settingsRequested(SettingsPage);
}

// Goes through the button, so it has the same effect as a click and does nothing while the button
// is disabled.
void MainWindow::pressInstall()
{
    installButton->click();
}

void MainWindow::closeWelcomeWindow()
{
    emit welcomeCloseRequested();
}

void MainWindow::closeMainWindow()
{
    close();
}

void MainWindow::startCloseTimer()
{
    closeTimer->start();
}

// ---- values shown ----

void MainWindow::setStatusBar(const QString &text, const QString &link)
{
    statusBar->setText(text);
    statusBar->setVisible(!text.isEmpty());
    m_statusLink = link;
}

void MainWindow::setPing(bool visible, const QString &text, const QString &colour)
{
    pingLabel->setVisible(visible);
    pingLabel->setText(text);
    pingLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    layoutHeader();
}

void MainWindow::setGamePaths(const QStringList &paths, const QString &current)
{
    m_currentGamePath = current;
    gamePathChooser->clear();
    gamePathChooser->addItems(paths);
    // A current path missing from the list gives index -1, which leaves the chooser without a
    // selection.
    gamePathChooser->setCurrentIndex(paths.indexOf(current));
    gamePathChooser->setVisible(paths.size() > 1);
}

void MainWindow::refreshSyncButton()
{
    const core::SettingsValues &v = m_context.settings.values();
    syncButton->setVisible(v.gamePaths.size() >= 2 && v.multiPath[3]);
}

void MainWindow::setAdminRole(core::AdminRole role, bool adminMode)
{
    const bool fullAdmin = role == core::AdminRole::Admin && adminMode;
    // The label's visibility also counts as a condition in eventFilter, where a double click on
    // the description opens the comment editor only while the label is shown.
    titleLabel->setVisible(fullAdmin);
    if (fullAdmin)
        titleLabel->setText(QStringLiteral("Admin"));
    // Set before layoutHeader, which reserves room for this button only while it is visible.
    languageEditorButton->setVisible(role == core::AdminRole::LanguageAdmin);
    layoutHeader();
}

void MainWindow::setInstallCaption(const QString &caption)
{
    m_installCaption = caption;
    refreshInstallCaption();
}

void MainWindow::refreshInstallCaption()
{
    // With two entries in ReadyList and one in FetchList the caption ends in " (3)". It is rebuilt
    // from the stored caption each time, so counts do not pile up.
    const qsizetype queued = m_state.ReadyList.size() + m_state.FetchList.size();
    installButton->setText(m_installCaption + QStringLiteral(" (") + QString::number(queued) + QLatin1Char(')'));
}

void MainWindow::openButtonLink(const QString &link)
{
    // A button press should have a visible result, so a missing link is reported here, whereas
    // openLink passes over it silently.
    if (link.isEmpty())
        support::showBriefly(statusBar, QStringLiteral("No link set on this server"));
    else
        openLink(link);
}

void MainWindow::openLink(const QString &link) const
{
    if (!link.isEmpty())
        m_context.platform.shell->open(link); // failures to open a link are ignored
}

// ---- the running game ----

void MainWindow::checkGameRunning()
{
    // Admin mode is tested first: it keeps the panel away even while the game runs and spares the
    // process query.
    if (m_context.flags.AdminMode || !m_context.platform.processes->isRunning(QStringLiteral("WorldOfTanks.exe"))) {
        gameRunningPanel->hide();
        return;
    }
    gameRunningPanel->setGeometry(rect());
    gameRunningPanel->show();
    // Sibling widgets overlap in stacking order, so the panel is raised to cover the rest of the
    // window.
    gameRunningPanel->raise();
}

// ---- window events ----

void MainWindow::layoutHeader()
{
    const int w = header->width();
    statusLabel->setGeometry(0, 10, w, 20);
    pingLabel->setGeometry(12, 10, 120, 20);
    updateProgress->setGeometry(w - 212, 14, 200, 10);
    // The right side is filled from the edge inwards. At width 1183 the progress bar starts at 971
    // and right is 959, so the counter starts at 899. With the language button shown, that starts
    // at 829, right drops to 821 and the counter moves to 761.
    int right = w - 224;
    if (languageEditorButton->isVisible()) {
        languageEditorButton->setGeometry(right - 130, 6, 130, 26);
        right -= 138;
    }
    counterLabel->setGeometry(right - 60, 10, 60, 20);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
    // No layout follows the window for this panel, so its size is set here.
    if (gameRunningPanel->isVisible())
        gameRunningPanel->setGeometry(rect());
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == description->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick && titleLabel->isVisible() && m_context.flags.AdminMode
            && m_hooks.editComments)
            m_hooks.editComments(m_state.CurrentMod);
        return false; // presses there select text; they never drag
    }
    // The cast is made before the event's type is known; the pointer may be used only in the mouse
    // cases below.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_pressedAt = mouse->globalPosition().toPoint();
            // Keeps the distance from the window's corner to the pointer. Pressed at (500, 300)
            // with the window at (400, 250) it is (100, 50), so a move to (530, 310) puts the
            // window at (430, 260).
            m_dragOffset = m_pressedAt - frameGeometry().topLeft();
        }
        break;
    case QEvent::MouseMove:
        // Moves of fewer than 4 pixels are ignored so that an unsteady click does not shift the
        // window. A maximised window stays where it is.
        if (m_dragging && (mouse->buttons() & Qt::LeftButton) && !isMaximized()
            && (mouse->globalPosition().toPoint() - m_pressedAt).manhattanLength() >= 4)
            move(mouse->globalPosition().toPoint() - m_dragOffset);
        break;
    case QEvent::MouseButtonRelease: {
        // A click needs a press seen by this filter and a release nearby, counted as horizontal
        // plus vertical distance: (2, 1) gives 3 and is a click, (2, 2) gives 4 and is not.
        const bool click = m_dragging && mouse->button() == Qt::LeftButton
            && (mouse->globalPosition().toPoint() - m_pressedAt).manhattanLength() < 4;
        m_dragging = false;
        if (!click)
            break;
        if (watched == statusLabel || watched == updateProgress)
            emit serverChangesRequested();
        else if (watched == pingLabel)
            emit pingRequested();
        else if (watched == statusBar)
            openLink(m_statusLink);
        else if (watched == counterLabel && m_hooks.openUserSupport)
            m_hooks.openUserSupport();
        else if (watched == titleLabel && m_hooks.loadUploadTemplate && isModNumber(m_state.CurrentMod))
            m_hooks.loadUploadTemplate(m_state.CurrentMod);
        else if (downloadAllLabels.contains(watched) && static_cast<QLabel *>(watched)->isEnabled())
            startPreviewDownload();
        break;
    }
    default:
        break;
    }
    // The event is passed on, so the watched widgets still handle their presses themselves.
    return QWidget::eventFilter(watched, event);
}

// ---- install progress ----

void MainWindow::setSmallProgressBytes(qint64 bytes)
{
    // Value and maximum go through the same conversion, which keeps their ratio right.
    smallProgress->setValue(kibibytes(bytes));
}

void MainWindow::setSmallProgressMaximumBytes(qint64 bytes)
{
    support::setProgressMaximum(smallProgress, kibibytes(bytes));
}

qint64 MainWindow::smallProgressMaximumBytes() const
{
    // Widened before multiplying, as an int would overflow from 2 GiB on. The result is rounded
    // down to whole KiB: a maximum set from 1500000 bytes comes back as 1499136.
    return qint64(smallProgress->maximum()) * 1024;
}

// ---- closing ----

void MainWindow::closeEvent(QCloseEvent *event)
{
    stopSoundSample();
    const bool queued = !m_state.ReadyList.isEmpty() || !m_state.FetchList.isEmpty();
    // The question is asked only when mods are queued and no synchronisation is running; otherwise
    // the window closes without it.
    if (queued && !m_state.SyncRunning) {
        const core::UiTexts &texts = m_context.uiTexts;
        const int answer = m_context.prompter.askWithButtons(texts[core::UiTexts::ClosingQuestion],
            support::Prompter::Kind::Confirmation,
            support::Prompter::YesButton | support::Prompter::NoButton | support::Prompter::CancelButton,
            QStringLiteral("Varnok"),
            {texts[core::UiTexts::ClosingYes], texts[core::UiTexts::ClosingNo], texts[core::UiTexts::ClosingCancel]});
        if (answer == support::Prompter::Yes) {
            // The flag is set before the click, so the installation started by it can already see
            // that closing was asked for. This close is refused meanwhile.
            m_state.CloseAfterInstall = true;
            installButton->click();
            event->ignore();
            return;
        }
        // Cancel, or any answer other than Yes and No, keeps the window open. No falls through and
        // closes with the queue not installed.
        if (answer != support::Prompter::No) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Sent only when the close goes ahead; the refused closes above return before it.
    emit closing();
}

} // namespace library
