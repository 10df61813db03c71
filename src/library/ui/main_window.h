#pragma once

#include "core/app_context.h"
#include "library/game_start.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QTextEdit;
class QTimer;
class QToolButton;

namespace net {
class IdleDisconnect;
}

namespace library {

struct LibraryState;
class PictureView;

// Steps of other subsystems that the main window calls; unset ones do nothing.
struct MainWindowHooks
{
    // "Mod Options" on CurrentMod: its files leave the game folder and its options window opens.
    // Without it the button does nothing.
    std::function<void()> openModOptions;
    std::function<bool()> optionsDialogShowing;
    // The comments window, when it shows, follows the selected mod.
    std::function<void(const QString &modNumber, const QString &entryText)> showComments;
    // Description double-click (administrators): the comments window in edit mode.
    std::function<void(const QString &modNumber)> editComments;
    // "XVM": the XVM settings window as after an XVM install. Without it nothing happens.
    std::function<void()> openXvmSettings;
    // The admin console: the title label's click loads the mod's upload template, its menu opens
    // the console; the counter label opens the page "USER SUPPORT"; "Language Editor" opens the
    // console of the language administrator.
    std::function<void(const QString &modNumber)> loadUploadTemplate;
    std::function<void()> openAdminConsole;
    std::function<void()> openUserSupport;
    std::function<void()> openLanguageEditor;
};

// The main window (TMainForm): the category strip, the mod list with its tick boxes, the details
// panel of the selected mod with pictures, sound sample and description, the column of tool
// buttons and the play button. The decisions live in the library (mod list, details, game
// start); the window shows them and reports the player's requests.
class MainWindow : public QWidget, private GameStartView
{
    Q_OBJECT
public:
    MainWindow(core::AppContext &context, LibraryState &state, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setHooks(MainWindowHooks hooks) { m_hooks = std::move(hooks); }

    // The category group from CategoryList, and its translated twin (shown instead when set;
    // an empty list shows the English group again).
    void setCategories(const QStringList &categories);
    void setTranslatedCategories(const QStringList &translated);
    void showTranslatedCategories(bool translated);
    void setCategoryColumns(int columns);
    QString selectedCategory() const;
    const QStringList &categories() const { return m_categoryNames; }
    void selectCategory(int index);

    // The category group's click handler: the mod list of the selected category (the first one
    // when none is selected), ticked where installed or queued.
    void FillModList();
    // The English names of the entries shown, in list order.
    QStringList categoryEntries() const;
    // Ticks or unticks a mod's entry without reporting it as the player's choice.
    void setEntryChecked(const QString &modNumber, bool checked);

    // The list's click handler: details of the selected entry, loaded on the UI thread once the
    // click has returned (bilderladenclickTHREAD).
    void modListClicked();
    void bilderladenclickTHREAD();
    void ShowModDetails();
    bool detailsBusy() const { return m_detailsBusy; }
    // The ModNumber of the list's current entry, empty when none.
    QString currentModNumber() const;
    const LibraryState &state() const { return m_state; }
    LibraryState &state() { return m_state; }

    void toggleSoundSample();
    void stopSoundSample();
    void modOptionsClicked();
    void StartGame();
    void StartGameUpdater();
    void pressXvm();
    void pressBugReport();
    // The close timer (after an install that was asked for on closing).
    void startCloseTimer();

    // Values the start-up and the settings provide.
    void setStatusBar(const QString &text, const QString &link); // empty text hides it
    void setDonationLink(const QString &link) { m_donationLink = link; }
    void setDiscordLink(const QString &link) { m_discordLink = link; }
    void setPing(bool visible, const QString &text, const QString &colour);
    // The game path chooser, shown with two or more paths.
    void setGamePaths(const QStringList &paths, const QString &current);
    // "Sync all Path's": two or more game paths and the option "show Sync-button on Mainform".
    void refreshSyncButton();
    // The category and mod list fonts of the settings, over the design fonts.
    void applyFonts() { applyTheme(); }
    void setAdminRole(core::AdminRole role, bool adminMode);
    // The small progress bar in bytes during an install; it counts KiB, as bars count in ints.
    void setSmallProgressBytes(qint64 bytes);
    void setSmallProgressMaximumBytes(qint64 bytes);
    qint64 smallProgressMaximumBytes() const;
    // The install button's caption without the count ("Install selected Mods" or a translation).
    void setInstallCaption(const QString &caption);
    void refreshInstallCaption();

    // Header.
    QFrame *header;
    QLabel *statusLabel; // header status
    QLabel *pingLabel;
    QProgressBar *updateProgress;
    QLabel *counterLabel; // admins: open support requests
    QPushButton *languageEditorButton;
    // Categories and game paths.
    QGroupBox *categoryGroup, *translatedCategoryGroup;
    QComboBox *gamePathChooser;
    QMenu *categoryMenu;
    // Left column.
    QPushButton *presetButton, *skinButton, *xvmButton, *cleaningButton, *settingsButton, *bugReportButton,
        *donateButton, *discordButton, *replayButton;
    QPushButton *syncButton;
    QProgressBar *smallProgress;
    QLabel *downloadLabel;
    QToolButton *startButton;
    QAction *startGameAction, *startUpdaterAction;
    // Centre.
    QListWidget *modList;
    QMenu *modMenu;
    QPushButton *optionsButton;
    QPushButton *installButton;
    // Details.
    QLabel *titleLabel;
    PictureView *mainPicture;
    QList<PictureView *> thumbnails;
    QPushButton *soundButton, *videoButton;
    QList<QLabel *> downloadAllLabels; // "Download ALL", "preview", "pictures now"
    QSlider *volumeBar;
    QTextEdit *description;
    QLabel *statusBar;
    // Overlay while the game runs.
    QFrame *gameRunningPanel;
    QPushButton *panelBugReportButton, *panelDiscordButton;
    // Timers.
    QTimer *captionTimer, *gameTimer, *closeTimer;
    net::IdleDisconnect *autoDisconnect;

signals:
    // The player ticked or unticked an entry (English display name).
    void modTicked(const QString &category, const QString &englishName);
    void modUnticked(const QString &category, const QString &englishName);
    void installRequested();
    void resetFilesRequested(const QString &entryText);
    void resetSettingsRequested(const QString &entryText);
    // The window closes for good: the program ends.
    void closing();
    void welcomeCloseRequested();
    void detailsShown();

    void serverChangesRequested();
    void pingRequested();
    void presetsRequested();
    void skinManagerRequested();
    void settingsRequested(int page); // core::SettingsWindow::Tab
    void bugReportRequested(); // after the bug report list was fetched
    void replayTestRequested();
    void gamePathChosen(const QString &path);
    void syncAllPathsRequested();
    void previewDownloadRequested(); // "Download ALL" / "preview" / "pictures now"

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    QWidget *buildLeftColumn();
    QWidget *buildCentre();
    QWidget *buildDetails();
    void buildOverlay();
    void buildStatusBar();
    void applyCaptions();
    void adoptLanguage();
    void fillTranslatedCategories(const QStringList &translated);
    void applyTheme();
    void connectControls();
    void layoutHeader();
    void entryChanged(QListWidgetItem *item);
    void updateOptionsButton();
    void clearPictures();
    bool showPicture(PictureView *view, const QString &file);
    void checkGameRunning();
    void openLink(const QString &link) const;
    // A button's link: one the server left empty is reported in the status row.
    void openButtonLink(const QString &link);
    void startPreviewDownload();

    // GameStartView
    void showSettingsWindow() override;
    void pressInstall() override;
    void closeWelcomeWindow() override;
    void closeMainWindow() override;

    // The settings window's pages the main window opens (core::SettingsWindow::Tab).
    static constexpr int SettingsPage = 0, CleaningPage = 2, CategoriesPage = 6;

    core::AppContext &m_context;
    LibraryState &m_state;
    MainWindowHooks m_hooks;
    QStringList m_categoryNames;
    QButtonGroup *m_categories, *m_translatedCategories;
    QGridLayout *m_categoryGrid, *m_translatedGrid;
    int m_columns = 3;
    bool m_filling = false;
    bool m_detailsBusy = false;
    QString m_sourceLink, m_videoLink;
    QString m_installCaption;
    QString m_statusLink, m_donationLink, m_discordLink, m_currentGamePath;
    QPoint m_dragOffset;
    QPoint m_pressedAt;
    bool m_dragging = false;
};
using TMainForm = MainWindow;

} // namespace library
