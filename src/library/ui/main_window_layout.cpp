/*
 * Creates the main window's controls, gives them their English captions and composes the style
 * sheet from the palette and the player's fonts. The build methods store the controls in the
 * window's public members; the three column builders return their widget for the caller to place,
 * the others attach theirs to the window directly. Captions stay empty until applyCaptions, and
 * applyTheme finds the controls by the object names and "role" properties set while building. Both
 * dereference the controls, so the builders must run first, and the category groups and
 * categoryMenu must exist before applyCaptions too.
 */
#include "library/ui/main_window.h"

#include "library/ui/mod_list_delegate.h"
#include "library/ui/picture_view.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The main window's controls, captions and look; its behaviour is in main_window.cpp.

namespace library {

namespace {

const int HeaderHeight = 38;

// Gives a label only the look of something clickable: QLabel has no clicked signal, so the mouse
// press has to be caught elsewhere, for example in an event filter. The name doubles as the style
// sheet selector.
QLabel *clickableLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QPushButton *toolButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // Selects the QPushButton[role="tool"] rules of applyTheme. Changing a property after the
    // style sheet is applied does not restyle the button by itself.
    button->setProperty("role", QStringLiteral("tool"));
    button->setMinimumHeight(30);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A colour value as the settings store it (0x00BBGGRR).
QColor colourFromValue(int value)
{
    // Red sits in the lowest byte, the reverse of Qt's own 0xRRGGBB order. Example: 0x00FF8000
    // gives red 0, green 128, blue 255, which name() writes as #0080ff. The top byte is ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Style rules for the player's font choice; parts left empty keep the design font.
QString fontRules(const core::FontSetting &font)
{
    // Returns bare declarations without a selector; applyTheme wraps them in one. Name Arial, size
    // 12 and colour 0x000000FF give: font-family: "Arial"; font-size: 12pt; color: #ff0000; and
    // with nothing chosen the result is empty.
    QString rules;
    QString family = font.name;
    // A quote, backslash, brace or semicolon in the name could end the string or the rule early
    // and spoil the whole sheet.
    family.remove(QRegularExpression(QStringLiteral("[\"\\\\{};]"))); // it goes into a style sheet
    if (!family.isEmpty())
        rules += QStringLiteral("font-family: \"%1\"; ").arg(family);
    if (font.size && *font.size > 0)
        rules += QStringLiteral("font-size: %1pt; ").arg(*font.size);
    // Tests whether a colour is set, not its value, so black (0) counts as a choice.
    if (font.colour)
        rules += QStringLiteral("color: %1; ").arg(colourFromValue(*font.colour).name());
    return rules;
}

QString rgba(QColor colour, int alpha)
{
    // Needed because QColor::name() drops the alpha. Alpha runs from 0 to 255: black with 40 gives
    // rgba(0, 0, 0, 40), a faint line on a light window.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

} // namespace

void MainWindow::buildStatusBar()
{
    // A direct child of the window that joins no layout here, so whoever builds the window has to
    // place it.
    statusBar = clickableLabel(this, "statusBar");
    statusBar->setMinimumHeight(22);
    statusBar->setIndent(10);
    statusBar->hide(); // until the server's status text is known
}

void MainWindow::buildHeader()
{
    // The header gets no layout, so the positions and sizes of its children must be set
    // explicitly, again whenever the width changes.
    header = new QFrame(this);
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(HeaderHeight);
    statusLabel = clickableLabel(header, "statusLabel");
    statusLabel->setAlignment(Qt::AlignCenter);
    // Lets the header's gradient show through behind the text.
    statusLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont statusFont = statusLabel->font();
    statusFont.setPointSize(11);
    statusFont.setBold(true);
    statusLabel->setFont(statusFont);
    pingLabel = new QLabel(header);
    pingLabel->setObjectName(QStringLiteral("pingLabel"));
    pingLabel->setCursor(Qt::PointingHandCursor);
    updateProgress = new QProgressBar(header);
    updateProgress->setObjectName(QStringLiteral("updateProgress"));
    updateProgress->setTextVisible(false);
    updateProgress->setCursor(Qt::PointingHandCursor);
    counterLabel = clickableLabel(header, "counterLabel");
    // Set on the label itself, so it takes precedence over the window's sheet and stays red in
    // every visual style.
    counterLabel->setStyleSheet(QStringLiteral("color: #ff4040; font-weight: bold;"));
    counterLabel->hide();
    languageEditorButton = new QPushButton(header);
    languageEditorButton->setObjectName(QStringLiteral("languageEditorButton"));
    languageEditorButton->hide();
    statusLabel->lower(); // the ping label and the bar stay clickable where the text runs under them
}

QWidget *MainWindow::buildLeftColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("leftColumn"));
    // At least the designed width; wider only where a translated caption needs it.
    column->setMinimumWidth(196);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *group = new QFrame(column);
    group->setObjectName(QStringLiteral("buttonGroup"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(6, 6, 6, 6);
    groupLayout->setSpacing(4);
    presetButton = toolButton(group, "presetButton");
    skinButton = toolButton(group, "skinButton");
    xvmButton = toolButton(group, "xvmButton");
    cleaningButton = toolButton(group, "cleaningButton");
    settingsButton = toolButton(group, "settingsButton");
    bugReportButton = toolButton(group, "bugReportButton");
    donateButton = toolButton(group, "donateButton");
    discordButton = toolButton(group, "discordButton");
    replayButton = toolButton(group, "replayButton");
    // The order here is the order on screen, and the one in which buttonList in
    // main_window_language.h counts: presetButton is 0, discordButton 7, replayButton 8. Inserting
    // a button in between shifts the indices used there.
    for (QPushButton *button : {presetButton, skinButton, xvmButton, cleaningButton, settingsButton, bugReportButton,
             donateButton, discordButton, replayButton})
        groupLayout->addWidget(button);
    layout->addWidget(group);

    syncButton = toolButton(column, "syncButton");
    // Stays hidden until there are two or more game paths to sync and the option for it is on.
    syncButton->hide();
    layout->addWidget(syncButton);
    // Takes the spare height, which keeps the progress bar, the download label and the start
    // button at the bottom.
    layout->addStretch(1);

    smallProgress = new QProgressBar(column);
    smallProgress->setObjectName(QStringLiteral("smallProgress"));
    smallProgress->setTextVisible(false);
    smallProgress->setFixedHeight(8);
    downloadLabel = new QLabel(column);
    downloadLabel->setObjectName(QStringLiteral("downloadLabel"));
    downloadLabel->setAlignment(Qt::AlignCenter);
    downloadLabel->setMinimumHeight(34); // room for the second line during an install
    layout->addWidget(smallProgress);
    layout->addWidget(downloadLabel);

    startButton = new QToolButton(column);
    startButton->setObjectName(QStringLiteral("startButton"));
    // Splits the button: the main area emits clicked, the arrow opens the menu. The arrow's 22
    // pixels in the style sheet match the right padding there, which keeps the caption clear of
    // it.
    startButton->setPopupMode(QToolButton::MenuButtonPopup);
    startButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    startButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    startButton->setFixedHeight(52);
    startButton->setCursor(Qt::PointingHandCursor);
    QFont startFont = startButton->font();
    startFont.setPointSize(14);
    startFont.setBold(true);
    startButton->setFont(startFont);
    // The button is the menu's parent because setMenu takes no ownership. Its two actions get
    // their texts in applyCaptions.
    auto *startMenu = new QMenu(startButton);
    startGameAction = startMenu->addAction(QString());
    startUpdaterAction = startMenu->addAction(QString());
    startButton->setMenu(startMenu);
    layout->addWidget(startButton);
    return column;
}

QWidget *MainWindow::buildCentre()
{
    auto *centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("centre"));
    centre->setMinimumWidth(330);
    centre->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    modList = new QListWidget(centre);
    modList->setObjectName(QStringLiteral("modList"));
    // The view does not own its delegate, so the list is passed as parent to delete it. applyTheme
    // fetches it again through itemDelegate() to set the text colour.
    modList->setItemDelegate(new ModListDelegate(modList));
    // Lets the view measure one row and use that size for the rest, so rows of differing height
    // would be laid out wrongly.
    modList->setUniformItemSizes(true);
    // Without tracking, mouse moves reach the list only while a button is held down.
    modList->setMouseTracking(true);
    // The list emits customContextMenuRequested instead of opening a menu itself; modMenu is a
    // separate object that has to be popped up from there.
    modList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The design font; a family or size from the settings replaces it through the #modList rule in
    // applyTheme.
    QFont listFont(QStringLiteral("Arial"), 13);
    listFont.setBold(true);
    modList->setFont(listFont);
    modMenu = new QMenu(this);
    layout->addWidget(modList, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    optionsButton = new QPushButton(centre);
    optionsButton->setObjectName(QStringLiteral("optionsButton"));
    optionsButton->setMinimumHeight(40);
    optionsButton->setEnabled(false);
    installButton = new QPushButton(centre);
    installButton->setObjectName(QStringLiteral("installButton"));
    installButton->setProperty("role", QStringLiteral("primary"));
    installButton->setMinimumHeight(40);
    QFont installFont = installButton->font();
    installFont.setBold(true);
    installButton->setFont(installFont);
    // The buttons share the width 2 to 3: at the minimum of 330 less 6 for the gap, about 130 and
    // 194 pixels.
    buttons->addWidget(optionsButton, 2);
    buttons->addWidget(installButton, 3);
    layout->addLayout(buttons);
    return centre;
}

QWidget *MainWindow::buildDetails()
{
    auto *details = new QFrame(this);
    details->setObjectName(QStringLiteral("details"));
    auto *layout = new QVBoxLayout(details);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(8);

    titleLabel = new QLabel(details);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setStyleSheet(QStringLiteral("color: #e03030;"));
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(27);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    titleLabel->setCursor(Qt::PointingHandCursor);
    titleLabel->hide();
    layout->addWidget(titleLabel);

    auto *pictures = new QHBoxLayout;
    pictures->setSpacing(8);
    auto *strip = new QVBoxLayout;
    strip->setSpacing(6);
    soundButton = new QPushButton(details);
    soundButton->setObjectName(QStringLiteral("soundButton"));
    soundButton->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    soundButton->hide();
    strip->addWidget(soundButton);
    // Appends to the member list, so this method may run only once per window. The position in
    // thumbnails equals the number in the object name, 0 to 2 from top to bottom.
    for (int i = 0; i < 3; ++i) {
        auto *thumbnail = new PictureView(details);
        thumbnail->setObjectName(QStringLiteral("thumbnail%1").arg(i));
        thumbnail->setFixedSize(104, 66);
        thumbnail->setCursor(Qt::PointingHandCursor);
        thumbnails.append(thumbnail);
        strip->addWidget(thumbnail);
    }
    videoButton = new QPushButton(details);
    videoButton->setObjectName(QStringLiteral("videoButton"));
    videoButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    videoButton->hide();
    strip->addWidget(videoButton);
    // The order must match the caption array in applyCaptions and the value indices of
    // "//DownloadAllPreviewPicturesNOW", which both go by position. The names are also selectors
    // in the style sheet.
    for (const char *name : {"downloadAllLabel", "previewLabel", "picturesNowLabel"}) {
        QLabel *label = clickableLabel(details, name);
        label->setAlignment(Qt::AlignCenter);
        label->hide();
        downloadAllLabels.append(label);
        strip->addWidget(label);
    }
    strip->addStretch(1);
    pictures->addLayout(strip);
    mainPicture = new PictureView(details);
    mainPicture->setObjectName(QStringLiteral("mainPicture"));
    mainPicture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pictures->addWidget(mainPicture, 1);
    // Pictures and description share the spare height 3 to 2; the title and the volume bar keep
    // their natural height.
    layout->addLayout(pictures, 3);

    volumeBar = new QSlider(Qt::Horizontal, details);
    volumeBar->setObjectName(QStringLiteral("volumeBar"));
    // The range has to come before the value: a new slider ends at 99 and would cut 400 down to
    // that. The start value is 40 percent of the range.
    volumeBar->setRange(0, 1000);
    volumeBar->setValue(400);
    volumeBar->hide();
    layout->addWidget(volumeBar);

    description = new QTextEdit(details);
    description->setObjectName(QStringLiteral("description"));
    description->setReadOnly(true);
    description->setMinimumHeight(150);
    // A QTextEdit receives its mouse events on the viewport, so a filter on the text edit itself
    // would miss a double-click on the text.
    description->viewport()->installEventFilter(this);
    layout->addWidget(description, 2);
    return details;
}

void MainWindow::buildOverlay()
{
    // Joins no layout, so its geometry must be set to cover the window. Sibling widgets created
    // later lie above it unless it is raised.
    gameRunningPanel = new QFrame(this);
    gameRunningPanel->setObjectName(QStringLiteral("gameRunningPanel"));
    gameRunningPanel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(gameRunningPanel);
    // Stretches of 2 above and 3 below put the text slightly over the middle: of 500 spare pixels,
    // 200 go above and 300 below.
    layout->addStretch(2);
    auto *text = new QLabel(gameRunningPanel);
    // The label has no member; applyCaptions looks it up by this name, and the style sheet colours
    // it by the same name. Renaming it in one place leaves it without text or colour.
    text->setObjectName(QStringLiteral("gameRunningText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QFont big = text->font();
    big.setPointSize(22);
    big.setBold(true);
    text->setFont(big);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    panelBugReportButton = new QPushButton(gameRunningPanel);
    panelBugReportButton->setObjectName(QStringLiteral("panelBugReportButton"));
    panelDiscordButton = new QPushButton(gameRunningPanel);
    panelDiscordButton->setObjectName(QStringLiteral("panelDiscordButton"));
    for (QPushButton *button : {panelBugReportButton, panelDiscordButton}) {
        button->setMinimumSize(160, 40);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(3);
    gameRunningPanel->hide();
}

// Every caption of the window in one place, so a language can replace them together.
void MainWindow::applyCaptions()
{
    // A further call puts the English start texts back, including those that change at run time,
    // such as the status and the download size.
    setWindowTitle(QStringLiteral("Varnok v 1.0.2"));
    statusLabel->setText(QStringLiteral("Database update ..."));
    pingLabel->setText(QStringLiteral("Ping:"));
    updateProgress->setToolTip(QStringLiteral("Progress of Mod UPDATE"));
    languageEditorButton->setText(QStringLiteral("Language Editor"));
    categoryGroup->setTitle(QStringLiteral("Categories"));
    translatedCategoryGroup->setTitle(QStringLiteral("Categories"));
    // Emptied first, since another call would otherwise add the entry a second time; modMenu below
    // is treated the same way.
    categoryMenu->clear();
    categoryMenu->addAction(QStringLiteral("Edit categorys"), this, [this] { emit settingsRequested(CategoriesPage); });
    presetButton->setText(QStringLiteral("Install a Preset"));
    skinButton->setText(QStringLiteral("Skin Manager"));
    xvmButton->setText(QStringLiteral("XVM"));
    cleaningButton->setText(QStringLiteral("Cleaning"));
    settingsButton->setText(QStringLiteral("Settings"));
    bugReportButton->setText(QStringLiteral("BugReport"));
    donateButton->setText(QStringLiteral("Donate"));
    discordButton->setText(QStringLiteral("Discord"));
    replayButton->setText(QStringLiteral("TEST REPLAY"));
    syncButton->setText(QStringLiteral("Sync all Path's"));
    downloadLabel->setText(QStringLiteral("DLC: 0 MB"));
    startButton->setText(QStringLiteral("Start Game"));
    startGameAction->setText(QStringLiteral("Start Game"));
    startUpdaterAction->setText(QStringLiteral("Start Game Updater"));
    modMenu->clear();
    // Evaluated when an entry is triggered, not when the menu is built, so it reads the item
    // current at that moment. With no current item the signals carry an empty string.
    auto entryText = [this] { return modList->currentItem() ? modList->currentItem()->text() : QString(); };
    modMenu->addAction(
        QStringLiteral("Reset this Mod (Files)"), this, [this, entryText] { emit resetFilesRequested(entryText()); });
    modMenu->addAction(QStringLiteral("Reset the Mod SETTINGS to default"), this,
        [this, entryText] { emit resetSettingsRequested(entryText()); });
    optionsButton->setText(QStringLiteral("Mod Options"));
    // Only the base caption is stored; the button's own text also carries the count and is not set
    // here.
    m_installCaption = QStringLiteral("Install selected Mods");
    soundButton->setText(QStringLiteral("Sound"));
    videoButton->setText(QStringLiteral("Video"));
    // The loop runs to the length of downloadAllLabels, so this array needs at least as many
    // texts; buildDetails appends three.
    const char *downloadAll[] = {"Download ALL", "preview", "pictures now"};
    for (int i = 0; i < downloadAllLabels.size(); ++i)
        downloadAllLabels[i]->setText(QLatin1String(downloadAll[i]));
    if (auto *text = gameRunningPanel->findChild<QLabel *>(QStringLiteral("gameRunningText")))
        text->setText(QStringLiteral("Please close first World of Tanks !"));
    panelBugReportButton->setText(QStringLiteral("Bug Report"));
    panelDiscordButton->setText(QStringLiteral("Discord"));
}

// The window's look on top of the program's visual style: colours come from the style's
// palette, so every style keeps a consistent window.
void MainWindow::applyTheme()
{
    const QPalette p = palette();
    const QColor window = p.color(QPalette::Window);
    const QColor base = p.color(QPalette::Base);
    const QColor text = p.color(QPalette::WindowText);
    const QColor accent = p.color(QPalette::Highlight);
    const QColor link = p.color(QPalette::Link);
    const QColor button = p.color(QPalette::Button);
    // The nine placeholders in order: lightened base, base, accent, link, text at alpha 170, text
    // at alpha 40, button, darkened window, text at alpha 110. One arg call fills them together,
    // so inserted text is not searched for placeholders again. A literal percent sign followed by
    // a digit would be taken for one. lighter(118) multiplies the brightness by 1.18, and
    // darker(108) divides it by 1.08, turning 216 into 200.
    const QString sheet = QStringLiteral(R"(
#header { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);
          border-bottom: 2px solid %3; }
#statusLabel { color: %4; background: transparent; }
#pingLabel { color: %5; }
QGroupBox { border: 1px solid %6; border-radius: 6px; margin-top: 12px; padding-top: 4px; font-weight: bold; }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; color: %4; }
QPushButton[role="category"] { background: %7; border: 1px solid %6; border-radius: 4px; padding: 4px 10px;
                               min-height: 20px; font-weight: bold; }
QPushButton[role="category"]:hover { border-color: %3; }
QPushButton[role="category"]:checked { background: %3; color: white; border-color: %3; }
#buttonGroup, #details { background: %8; border: 1px solid %6; border-radius: 6px; }
QPushButton[role="tool"] { text-align: left; padding: 4px 12px; border-radius: 4px; background: %7;
                           border: 1px solid %6; }
QPushButton[role="tool"]:hover { border-color: %3; }
QPushButton[role="primary"] { background: %3; color: white; border-radius: 4px; border: 1px solid %3; }
QPushButton[role="primary"]:disabled { background: %7; color: %9; border-color: %6; }
#startButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #43a047, stop:1 #2e7d32); color: white;
               border: 1px solid #1b5e20; border-radius: 6px; padding-right: 22px; }
#startButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4caf50, stop:1 #388e3c); }
#startButton:disabled { background: %7; color: %9; border-color: %6; }
#startButton::menu-button { width: 22px; border-left: 1px solid #1b5e20; }
#modList { background: %2; border: 1px solid %6; border-radius: 6px; padding: 2px; }
#description { background: %2; border: 1px solid %6; border-radius: 6px; padding: 4px; }
#downloadLabel { color: %5; }
#downloadAllLabel, #previewLabel, #picturesNowLabel { color: %5; text-decoration: underline; }
#statusBar { background: %2; border-top: 1px solid %6; color: %4; }
#gameRunningPanel { background: rgba(10, 12, 16, 235); }
#gameRunningText { color: #ff5a4a; }
QProgressBar { background: %2; border: 1px solid %6; border-radius: 3px; }
QProgressBar::chunk { background: %3; border-radius: 2px; }
)")
                              .arg(base.lighter(118).name(), base.name(), accent.name(), link.name(), rgba(text, 170),
                                  rgba(text, 40), button.name(), window.darker(108).name(), rgba(text, 110));
    // The fonts chosen on the settings window's Fonts page come last, so they win.
    const core::SettingsValues &v = m_context.settings.values();
    // These rules use the same selectors as the design rules; at equal weight the later rule wins,
    // property by property. A mod list font with only size 12 adds #modList { font-size: 12pt; }
    // and leaves the rest of the design alone.
    QString fonts;
    if (const QString rules = fontRules(v.categoryFont); !rules.isEmpty())
        fonts += QStringLiteral("QPushButton[role=\"category\"] { %1}\n").arg(rules);
    if (const QString rules = fontRules(v.modListFont); !rules.isEmpty())
        fonts += QStringLiteral("#modList { %1}\n").arg(rules);
    // The delegate is told the colour separately from the sheet. With no colour chosen it gets an
    // invalid QColor, so the call is made in both cases and not just for a new choice.
    if (auto *delegate = dynamic_cast<ModListDelegate *>(modList->itemDelegate()))
        delegate->setTextColour(v.modListFont.colour ? colourFromValue(*v.modListFont.colour) : QColor());
    // Replaces the whole previous sheet, so design and font rules must be set together; this also
    // lets applyFonts simply run the method again.
    setStyleSheet(sheet + fonts);
}

} // namespace library
