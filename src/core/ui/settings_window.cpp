/*
 * Shows the player's settings on tabbed pages and carries them between the controls and the shared
 * SettingsValues of the settings store. Values flow in through loadFromValues when the store
 * applies or has saved them and when the window opens; they flow back through storeToValues when
 * the store is about to save. Most edits therefore live only in the controls until Ok, but font
 * choices go straight into the values and path list changes made by hand are written to disk at
 * once. Larger jobs such as cleaning or uninstalling are only requested by signals. Messages and
 * dialogs drop the stay-on-top flag while they are open.
 */
#include "core/ui/settings_window.h"

#include "core/app_context.h"
#include "core/game_paths.h"
#include "core/ui/language_bindings.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/ui/style.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace core {

namespace {

// The cleaning choices in the order of the cleaning page.
std::array<bool *, 11> cleaningValues(SettingsValues &v)
{
    // Pointers into v let loadFromValues and storeToValues share one mapping. The order must match
    // CleaningPage::choices and the cleaning keys in bindTexts, or a box would show and change the
    // wrong setting. The array is valid only as long as v is.
    return {&v.cleanMods, &v.cleanResMods, &v.cleanXvmLog, &v.cleanPythonLog, &v.cleanDownloadContent,
        &v.cleanGameCache, &v.cleanScreenshots, &v.cleanReplays, &v.cleanPictures, &v.cleanConfigs, &v.deleteSkins};
}

// A category check list entry shows the category in the interface language and keeps its
// English name, which dCats.txt stores.
const int CategoryNameRole = Qt::UserRole;

// The stored names in hiddenCategories are compared with this and not with the item's text, which
// changes with the interface language.
QString categoryName(const QListWidgetItem *item)
{
    return item->data(CategoryNameRole).toString();
}

} // namespace

SettingsWindow::SettingsWindow(AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("Varnok Settings"));
    setObjectName(QStringLiteral("TForm3"));
    resize(550, 379); // a layout: the window can grow with its content

    m_tabs = new QTabWidget(this);
    m_general = new GeneralPage;
    m_fonts = new FontsPage;
    m_cleaning = new CleaningPage;
    m_development = new DevelopmentPage;
    m_language = new LanguagePage;
    m_design = new DesignPage;
    m_categories = new CategoriesPage;
    m_uninstall = new UninstallPage;
    m_tester = new TesterPage;
    m_info = new InfoPage;
    m_tabs->addTab(m_general, QStringLiteral("Settings"));
    m_tabs->addTab(m_fonts, QStringLiteral("Fonts"));
    m_tabs->addTab(m_cleaning, QStringLiteral("Cleaning"));
    m_tabs->addTab(m_development, QStringLiteral("Development"));
    m_tabs->addTab(m_language, QStringLiteral("Language"));
    m_tabs->addTab(m_design, QStringLiteral("Design"));
    m_tabs->addTab(m_categories, QStringLiteral("Categorys"));
    m_tabs->addTab(m_uninstall, QStringLiteral("UNINSTALL"));
    m_tabs->addTab(m_tester, QStringLiteral("Tester"));
    m_tabs->addTab(m_info, QStringLiteral("Info"));
    // The tab constants serve as indexes, so they must follow the addTab order above, where
    // Development stands at 3 and Design at 5. Hiding a tab keeps its index, so the later tabs do
    // not move.
    m_tabs->setTabVisible(DevelopmentTab, false);
    m_tabs->setTabVisible(DesignTab, false);
    m_tabs->setUsesScrollButtons(true); // all tabs fit the window's 550 pixel width

    m_ok = new QPushButton(QStringLiteral("Ok, save"), this);
    m_cancel = new QPushButton(QStringLiteral("No, cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &SettingsWindow::saveAndClose);
    connect(m_cancel, &QPushButton::clicked, this, &SettingsWindow::cancel);

    connect(m_general->autoDetect, &QPushButton::clicked, this, &SettingsWindow::autoDetect);
    connect(m_general->selectManually, &QPushButton::clicked, this, &SettingsWindow::selectManually);
    connect(m_general->removePath, &QPushButton::clicked, this, &SettingsWindow::removeSelectedPath);
    // The activated signal comes from the user's choice only. Refilling the box in setPathList or
    // selecting a row in code does not reach pathPicked, which could otherwise remove entries
    // during a refill.
    connect(m_general->gamePath, &QComboBox::activated, this, &SettingsWindow::pathPicked);
    connect(m_general->downloadAllPictures, &QPushButton::clicked, this, [] {});

    connect(m_fonts->editCategoryFont, &QPushButton::clicked, this, [this] { editFont(true); });
    connect(m_fonts->editModListFont, &QPushButton::clicked, this, [this] { editFont(false); });
    connect(m_fonts->setDefault, &QPushButton::clicked, this, &SettingsWindow::setDefaultFonts);

    connect(m_fonts->resetCleanInstall, &QPushButton::clicked, this, &SettingsWindow::resetCleanInstallRequested);
    connect(m_cleaning->startCleaning, &QPushButton::clicked, this, &SettingsWindow::cleaningRequested);
    connect(m_uninstall->uninstall, &QPushButton::clicked, this, &SettingsWindow::uninstallRequested);

    // The style is applied at once, while its row reaches exeDesign only when the settings are
    // saved.
    connect(m_design->changeStyle, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *style = m_design->styles->currentItem())
            support::applyStyle(style->text());
    });

    connect(m_categories->selectAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_categories->categories->count(); ++i)
            m_categories->categories->item(i)->setCheckState(Qt::Checked);
    });

    connect(m_tester->password, &QLineEdit::textChanged, this, [this](const QString &text) {
        setStayOnTop(false);
        if (text == m_context.builtin.testerPassword)
            m_tester->panel->show();
    });
    // Directly connected slots run inside the emit, so the window stays below their dialogs until
    // they return and is raised again afterwards.
    connect(m_tester->exportConfig, &QPushButton::clicked, this, [this] {
        setStayOnTop(false);
        emit exportConfigRequested();
        setStayOnTop(true);
    });
    connect(m_tester->importConfig, &QPushButton::clicked, this, [this] {
        setStayOnTop(false);
        emit importConfigRequested(m_tester->deleteFirst->isChecked());
        setStayOnTop(true);
    });
    connect(m_tester->openServerMessage, &QPushButton::clicked, this, &SettingsWindow::serverMessageRequested);

    connect(m_info->runtimeLog, &QPushButton::clicked, &context.log, &RuntimeLog::requestShow);
    connect(m_info->changeLog, &QPushButton::clicked, this, &SettingsWindow::changeLogRequested);
    connect(m_info->serverLog, &QPushButton::clicked, this, &SettingsWindow::serverLogRequested);
    connect(m_info->pythonLog, &QPushButton::clicked, this, [this] { openGameLog(QStringLiteral("python.log")); });
    connect(m_info->xvmLog, &QPushButton::clicked, this, [this] { openGameLog(QStringLiteral("xvm.log")); });

    m_gameCheck = new QTimer(this);
    m_gameCheck->setInterval(5000);
    // Checks the path shown in the box, saved or not. The timer runs from construction on, also
    // while the window is hidden.
    connect(m_gameCheck, &QTimer::timeout, this,
        [this] { WarnAboutOtherGameFolder(m_context, m_general->gamePath->currentText()); });
    m_gameCheck->start();

    connect(m_language->languages, &QComboBox::activated, this, [this](int index) {
        // After this handler returns: applying a language refills the list.
        QTimer::singleShot(0, this, [this, index] { m_context.language.ChooseLanguage(index); });
    });
    connect(&context.language, &Language::listChanged, this, &SettingsWindow::showLanguageList);
    connect(&context.language, &Language::categoryTranslationsChanged, this, &SettingsWindow::showCategoryNames);
    bindTexts();

    // The store drives both directions: aboutToSave collects the controls before the file is
    // written, and saved shows the values again afterwards.
    connect(&context.settings, &SettingsStore::applied, this, &SettingsWindow::loadFromValues);
    connect(&context.settings, &SettingsStore::aboutToSave, this, &SettingsWindow::storeToValues);
    connect(&context.settings, &SettingsStore::saved, this, &SettingsWindow::loadFromValues);
    // The values may have been applied before this window was connected, so the first fill cannot
    // wait for the signal.
    loadFromValues();
}

// Each item gets its English name under CategoryNameRole first, because showCategoryNames and
// loadFromValues both identify items by it. The final reload sets the check marks, and it also
// resets the other controls to the stored values.
void SettingsWindow::setCategories(const QStringList &categories)
{
    QListWidget *list = m_categories->categories;
    list->clear();
    for (const QString &category : categories) {
        auto *item = new QListWidgetItem(category, list);
        item->setData(CategoryNameRole, category);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    showCategoryNames();
    loadFromValues();
}

void SettingsWindow::showCategoryNames()
{
    QListWidget *list = m_categories->categories;
    if (!m_context.language.categoriesTranslated())
        return;
    QStringList english;
    for (int i = 0; i < list->count(); ++i)
        english.append(categoryName(list->item(i)));
    // The result is read by position, so it must hold one entry for each English name in the same
    // order; an empty entry means that there is no translation.
    const QStringList translated = m_context.language.translatedCategories(english);
    for (int i = 0; i < list->count(); ++i) {
        // A category the language file leaves out keeps its English name here, so it can still
        // be told apart from the others.
        const QString &name = translated.at(i);
        list->item(i)->setText(name.isEmpty() ? english.at(i) : name);
    }
}

void SettingsWindow::showLanguageList()
{
    QComboBox *list = m_language->languages;
    // Clearing and refilling changes the current index several times; with the signals blocked,
    // nobody sees these intermediate states.
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(m_context.language.languages());
    list->setCurrentIndex(m_context.language.selectedIndex());
}

// Copies the stored values into the controls, replacing edits not yet saved. Window positions, the
// language and the fonts are not handled here.
void SettingsWindow::loadFromValues()
{
    SettingsValues &v = m_context.settings.values();
    // The list goes first: setPathList keeps the text that was in the box, and the next line then
    // replaces it with the stored path, which need not be in the list.
    setPathList(v.gamePaths);
    m_general->gamePath->setEditText(v.gamePath);
    m_general->logByStartup->setChecked(v.logByStartup);
    m_general->extendedLog->setChecked(v.extendedLog);
    m_general->preloadPictures->setChecked(v.preloadPictures);
    m_general->startLauncherToo->setChecked(v.startLauncherToo);
    m_general->removeAppreciation->setChecked(v.removeAppreciation);
    m_general->preloadMods->setChecked(v.preloadMods);
    m_general->dbOncePerDay->setChecked(v.dbOncePerDay);
    for (int i = 0; i < 4; ++i)
        m_general->multiPath[i]->setChecked(v.multiPath[i]);
    const auto clean = cleaningValues(v);
    for (size_t i = 0; i < clean.size(); ++i)
        m_cleaning->choices[i]->setChecked(*clean[i]);
    m_development->proLog->setChecked(v.proLog);

    // A stored row outside the style list falls back to the first style: with 5 styles, 4 is kept,
    // while 5 and -1 both give 0.
    m_design->styles->setCurrentRow(v.exeDesign >= 0 && v.exeDesign < m_design->styles->count() ? v.exeDesign : 0);
    for (int i = 0; i < m_categories->categories->count(); ++i) {
        QListWidgetItem *item = m_categories->categories->item(i);
        // The settings hold the hidden names, so a check mark means visible. A category that the
        // stored list does not mention, such as a new one, starts out checked.
        item->setCheckState(v.hiddenCategories.contains(categoryName(item)) ? Qt::Unchecked : Qt::Checked);
    }
    // The number of paths may have changed with the refilled list, and the multi-path options
    // depend on it.
    updateMultiPathControls();
}

// The counterpart of loadFromValues, run when the store announces a save. A control added to one
// of the two needs its line in the other, or the reload after saving would undo the user's choice.
void SettingsWindow::storeToValues()
{
    SettingsValues &v = m_context.settings.values();
    v.gamePath = m_general->gamePath->currentText();
    v.gamePaths = pathList();
    v.logByStartup = m_general->logByStartup->isChecked();
    v.extendedLog = m_general->extendedLog->isChecked();
    v.preloadPictures = m_general->preloadPictures->isChecked();
    v.startLauncherToo = m_general->startLauncherToo->isChecked();
    v.removeAppreciation = m_general->removeAppreciation->isChecked();
    v.preloadMods = m_general->preloadMods->isChecked();
    v.dbOncePerDay = m_general->dbOncePerDay->isChecked();
    for (int i = 0; i < 4; ++i)
        v.multiPath[i] = m_general->multiPath[i]->isChecked();
    const auto clean = cleaningValues(v);
    // Writes through the pointers, so the assignment changes the settings values themselves and
    // not the local array.
    for (size_t i = 0; i < clean.size(); ++i)
        *clean[i] = m_cleaning->choices[i]->isChecked();
    v.proLog = m_development->proLog->isChecked();
    // The list reports row -1 when nothing is selected; that is stored as 0, the first style.
    v.exeDesign = qMax(0, m_design->styles->currentRow());
    // Until the categories are known the stored choice stays as it is.
    if (m_categories->categories->count() > 0) {
        // Rebuilt from the unchecked items, so names without an item in the current list drop out
        // of the stored choice.
        v.hiddenCategories.clear();
        for (int i = 0; i < m_categories->categories->count(); ++i)
            if (m_categories->categories->item(i)->checkState() != Qt::Checked)
                v.hiddenCategories.append(categoryName(m_categories->categories->item(i)));
    }
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    // Each opening starts from the stored values (a cancelled edit is forgotten), but not the
    // re-showing that a change of the stay-on-top flag causes.
    if (!m_changingFlags)
        loadFromValues();
    QWidget::showEvent(event);
}

// Keeps the window open until the path in the box leads to an existing folder. This holds for
// saving and for cancelling alike, because both end in close(), and the text is checked as shown,
// not as stored.
void SettingsWindow::closeEvent(QCloseEvent *event)
{
    const QString path = m_general->gamePath->currentText();
    if (!QFileInfo(localGameDir(m_context.platform, path)).isDir()) {
        event->ignore();
        showMessage(path + QLatin1Char(' ') + m_context.uiTexts[UiTexts::WrongWotPath]);
        return;
    }
    QWidget::closeEvent(event);
}

void SettingsWindow::saveAndClose()
{
    try {
        // The controls are not copied here: saving announces itself with aboutToSave, and
        // storeToValues fills the values then. If it fails, the window stays open so the user can
        // try again.
        m_context.settings.SaveSettings();
    } catch (const support::Error &error) {
        showMessage(error.text());
        return;
    }
    close();
    if (m_restartNeeded) {
        showMessage(m_context.uiTexts[UiTexts::RestartVarnok]);
        emit endProgramRequested();
    }
}

// When a restart is pending the program ends without the save and without the folder check that
// close() would bring. Otherwise the edits simply stay unsaved, and showEvent replaces them at the
// next opening.
void SettingsWindow::cancel()
{
    if (m_restartNeeded) {
        emit endProgramRequested();
        return;
    }
    close();
}

void SettingsWindow::setStayOnTop(bool on)
{
    // Setting a window flag hides the window, so an unchanged flag returns early and spares a
    // needless flicker.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool visible = isVisible();
    // Must be set before show(), which delivers the show event while it runs. Otherwise showEvent
    // would reload the values, and each message box would wipe the edits in progress.
    m_changingFlags = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show(); // changing the flags hides the window
    m_changingFlags = false;
}

// Lowers the window so that it does not cover the message. Afterwards the flag is on again
// whatever it was before, and a hidden window stays hidden.
void SettingsWindow::showMessage(const QString &text)
{
    setStayOnTop(false);
    m_context.prompter.message(text);
    setStayOnTop(true);
}

// Reads the boxes and not the stored values, so a cleaning started from the page follows what the
// user sees, even before saving.
std::array<bool, 11> SettingsWindow::cleaningChecked() const
{
    std::array<bool, 11> checked {};
    for (size_t i = 0; i < checked.size(); ++i)
        checked[i] = m_cleaning->choices[i]->isChecked();
    return checked;
}

// Holds the entries of the drop-down list only. A path typed into the box is left out until it has
// been added as an entry.
QStringList SettingsWindow::pathList() const
{
    QStringList paths;
    for (int i = 0; i < m_general->gamePath->count(); ++i)
        paths.append(m_general->gamePath->itemText(i));
    return paths;
}

void SettingsWindow::setPathList(const QStringList &paths)
{
    // Refilling changes the text: clear() empties it and the first added entry becomes current. If
    // the box shows path A and the list becomes B and C, it would switch to B; restoring the text
    // keeps A.
    const QString text = m_general->gamePath->currentText();
    m_general->gamePath->clear();
    m_general->gamePath->addItems(paths);
    m_general->gamePath->setEditText(text);
}

void SettingsWindow::updateMultiPathControls()
{
    // The options choose between several paths, so they appear from the second entry on and vanish
    // again when removals leave one.
    m_general->setMultiPathVisible(m_general->gamePath->count() >= 2);
}

// Found paths replace the whole list, and the popup lets the user pick one, since setPathList
// leaves the old text in place. Nothing is written to disk here; the new list is stored with the
// next save or path list change.
void SettingsWindow::autoDetect()
{
    try {
        const AutoDetectResult result = AutoDetectGamePaths(m_context.platform, m_context.DataDir);
        if (!result.paths.isEmpty()) {
            setPathList(result.paths);
            // During start-up or from other callers the window may be hidden, and a popup without
            // its window would make no sense.
            if (isVisible())
                m_general->gamePath->showPopup();
        } else if (result.launcherHasEntries) {
            m_general->gamePath->setEditText(result.pathText);
        }
    } catch (const support::Error &error) {
        showMessage(error.text());
    }
    updateMultiPathControls();
}

void SettingsWindow::selectManually()
{
    setStayOnTop(false);
    // The dialog starts in the local folder that stands for drive C. Where there is none, an empty
    // start folder is passed.
    const QString driveC = m_context.platform.folders->localPath(QStringLiteral("c:\\"));
    const QString folder = m_context.prompter.chooseFolder(
        QStringLiteral("Ordner auswählen"), QFileInfo(driveC).isDir() ? driveC : QString());
    if (!folder.isEmpty()) {
        m_general->gamePath->setEditText(folder);
        QStringList paths = pathList();
        // The comparison is exact and case-sensitive, so the same folder in another spelling
        // becomes a second entry.
        if (!paths.contains(folder)) {
            paths.append(folder);
            setPathList(paths);
        }
        try {
            // The list is saved at once, whereas the chosen path itself becomes the stored game
            // path only through Ok.
            saveGamePathList(m_context.DataDir, paths);
        } catch (const support::Error &error) {
            // Goes to the prompter directly because the window is already lowered here, and the
            // last line of the method raises it again.
            m_context.prompter.message(error.text(), support::Prompter::Kind::Error);
        }
        updateMultiPathControls();
    }
    setStayOnTop(true);
}

void SettingsWindow::removeSelectedPath()
{
    QComboBox *box = m_general->gamePath;
    // Both flags together ask for the entire text in the same case. Typed text that is not an
    // entry gives -1, and nothing is removed.
    const int index = box->findText(box->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    removePath(index);
    // Shows the first remaining path, so the box does not depend on what the removal left
    // selected.
    if (box->count() > 0)
        box->setCurrentIndex(0);
    updateMultiPathControls();
}

// An entry that the user picks is dropped when its folder no longer exists, for example after the
// game was moved or deleted. Existing folders pass through unchanged.
void SettingsWindow::pathPicked(int index)
{
    if (index < 0 || QFileInfo(localGameDir(m_context.platform, m_general->gamePath->itemText(index))).isDir())
        return;
    removePath(index);
    updateMultiPathControls();
}

void SettingsWindow::removePath(int index)
{
    // Removed before saving because pathList() reads the box. If the write fails, the entry is
    // still gone from the list on screen. Callers refresh the multi-path controls themselves.
    m_general->gamePath->removeItem(index);
    try {
        saveGamePathList(m_context.DataDir, pathList());
    } catch (const support::Error &error) {
        showMessage(error.text());
    }
}

void SettingsWindow::editFont(bool categoryFont)
{
    // A reference into the stored values: the choice takes effect without Ok, and cancelling the
    // window does not take it back.
    FontSetting &font
        = categoryFont ? m_context.settings.values().categoryFont : m_context.settings.values().modListFont;
    // Withdraws an earlier request for the design font, which would otherwise make the next save
    // write empty lines in place of the new choice. It happens even if the dialog is cancelled.
    font.resetMark = false;
    setStayOnTop(false);
    // Parts never chosen are empty optionals and are passed to the dialog as 0.
    support::FontChoice initial {font.name, font.size.value_or(0), font.colour.value_or(0)};
    const auto chosen = m_context.prompter.chooseFont(initial);
    setStayOnTop(true);
    if (!chosen)
        return;
    font.name = chosen->family;
    font.size = chosen->pointSize;
    font.colour = chosen->colour;
    // There is a custom font again, so the button that setDefaultFonts disabled becomes useful.
    m_fonts->setDefault->setEnabled(true);
    emit fontsChanged();
}

void SettingsWindow::setDefaultFonts()
{
    SettingsValues &v = m_context.settings.values();
    // Only the marks are set; name, size and colour stay in memory, and the design font applies at
    // the next start. The save that follows also stores whatever is currently set on the other
    // pages.
    v.categoryFont.resetMark = true;
    v.modListFont.resetMark = true;
    try {
        m_context.settings.SaveSettings();
    } catch (const support::Error &error) {
        showMessage(error.text());
        return;
    }
    m_fonts->setDefault->setEnabled(false);
    showMessage(m_context.uiTexts[UiTexts::NoServerReplayFound]);
}

void SettingsWindow::openGameLog(const QString &fileName)
{
    // Uses the game folder in effect, not the path in the box, which may be an unsaved edit.
    const QString path = m_context.GameDir + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(path)) {
        showMessage(m_context.uiTexts[UiTexts::NotFound] + path);
        return;
    }
    if (!m_context.platform.shell->open(path))
        showMessage(QStringLiteral("The log cannot be opened: no program on this system shows it. ")
            + QDir::toNativeSeparators(path));
}

// Ties language file keys to the controls. The number after a control selects one of several
// values under the same key, and without it the first value is used.
void SettingsWindow::bindTexts()
{
    LanguageTargets &t = m_context.language.targets();
    bindWindowTitle(t, QStringLiteral("//SettingsFormTitle"), this);
    bindText(t, "//SettingsCancelButton", m_cancel);
    bindText(t, "//SettingsSaveButton", m_ok);
    // Development, Design and Tester have no key here, so their tabs keep the captions given in
    // the constructor.
    const std::pair<const char *, Tab> tabKeys[] = {{"//SettingTabTitle", SettingsTab}, {"//FONtTABtitle", FontsTab},
        {"//CleaningTABtitle", CleaningTab}, {"//LanguageTabTitle", LanguageTab}, {"//MainCat", CategoriesTab},
        {"//UNINSTALL", UninstallTab}, {"//LogTABtitle", InfoTab}};
    for (const auto &[key, tab] : tabKeys)
        bindTabText(t, QString::fromLatin1(key), m_tabs, tab);

    bindText(t, "//WotDirectory", m_general->gamePathLabel);
    bindText(t, "//AutoDetect", m_general->autoDetect);
    bindText(t, "//SelectWotPathManuall", m_general->selectManually);
    bindText(t, "//removemultipath", m_general->removePath);
    bindText(t, "//ShowLogbyStartup", m_general->logByStartup);
    bindText(t, "//extendedLog", m_general->extendedLog);
    bindText(t, "//UpdatePreviePictureSTARTUP", m_general->preloadPictures);
    bindText(t, "//StartWoTLauncherwithVNSTARTUP", m_general->startLauncherToo);
    bindText(t, "//RemoveVNPromoMods", m_general->removeAppreciation);
    // This box and the default font button below are each bound to two keys. When a language file
    // fills both, the value applied last is the one that shows.
    bindText(t, "//SaveWindowsPosandSize", m_general->savePositions);
    bindText(t, "//SaveWindowsPOSSettings", m_general->savePositions);
    bindText(t, "//MultiPathLabel", m_general->multiPathLabel);
    // One key carries the texts of the four boxes: value 0 goes to the first box and value 3 to
    // the last.
    for (int i = 0; i < 4; ++i)
        bindText(t, QStringLiteral("//MultiPathOptions"), m_general->multiPath[i], i);
    bindText(t, "//MostUsedModsbyStartup", m_general->preloadMods);
    bindText(t, "//UpdateDB1xperDay", m_general->dbOncePerDay);

    bindText(t, "//EditFontCategorys", m_fonts->editCategoryFont);
    bindText(t, "//EditFontModlist", m_fonts->editModListFont);
    bindText(t, "//SetDefaultButton", m_fonts->setDefault);
    bindText(t, "//SetDefaultFont", m_fonts->setDefault);

    bindText(t, "//CleaningSettingsINFO", m_cleaning->info);
    bindText(t, "//StartCleaning", m_cleaning->startCleaning);
    // In the order of the cleaning page's choices.
    const char *cleaningKeys[]
        = {"//modsfolder", "//resmodsfolder", "//deleteXVMlog", "//deletePYTlog", "//dlcontentreset", "//deletecaches",
            "//screenshots", "//replays", "//prevpictures", "//userconfigs", "//deleteskin"};
    // Paired by position: //modsfolder names choice 0, which cleaningValues links to cleanMods,
    // and //deleteskin names choice 10, linked to deleteSkins. A new choice needs an entry at the
    // same place in each list.
    for (size_t i = 0; i < m_cleaning->choices.size(); ++i)
        bindText(t, cleaningKeys[i], m_cleaning->choices[i]);

    bindText(t, "//SelectLanguage", m_language->caption);
    bindText(t, "//LanguageDownload", m_language->downloadAll);
    bindText(t, "//CategoryVisibleText", m_categories->hint);
    bindText(t, "//SelectALLButton", m_categories->selectAll);

    // One key serves the whole lock group: value 0 is its title, value 1 the lock button and value
    // 2 the enable button.
    bindTitle(t, QStringLiteral("//Locked"), m_uninstall->locked, 0);
    bindText(t, QStringLiteral("//Locked"), m_uninstall->lockButton, 1);
    bindText(t, QStringLiteral("//Locked"), m_uninstall->enableButton, 2);
    bindText(t, "//UninstallButton", m_uninstall->uninstall);
    bindText(t, QStringLiteral("//WaitforUninstall"), m_uninstall->waitLabel, 0);
    bindText(t, QStringLiteral("//WaitforUninstall"), m_uninstall->pleaseWaitLabel, 1);
}

} // namespace core
