#pragma once

#include "core/ui/settings_pages.h"

#include <QWidget>

class QTabWidget;
class QPushButton;
class QTimer;

namespace core {

struct AppContext;

// The settings window: the player's options on tabs, "Ok, save" and "No, cancel".
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsWindow(AppContext &context, QWidget *parent = nullptr);

    enum Tab {
        SettingsTab,
        FontsTab,
        CleaningTab,
        DevelopmentTab,
        LanguageTab,
        DesignTab,
        CategoriesTab,
        UninstallTab,
        TesterTab,
        InfoTab
    };

    QTabWidget *tabs() const { return m_tabs; }
    GeneralPage *general() const { return m_general; }
    FontsPage *fonts() const { return m_fonts; }
    LanguagePage *language() const { return m_language; }
    CategoriesPage *categories() const { return m_categories; }
    TesterPage *tester() const { return m_tester; }
    InfoPage *info() const { return m_info; }
    UninstallPage *uninstall() const { return m_uninstall; }
    CleaningPage *cleaning() const { return m_cleaning; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Set when the game folder check failed: closing the window then ends the program.
    void markRestartNeeded(bool needed) { m_restartNeeded = needed; }
    bool restartNeeded() const { return m_restartNeeded; }

    // The category check list: every category of the server, ticked unless the player hid it.
    void setCategories(const QStringList &categories);

    // "Ok, save" and "No, cancel".
    void saveAndClose();
    void cancel();

    // Shows a message while the window is not on top, so the message is not hidden behind it.
    void showMessage(const QString &text);
    // Off while an action of the window shows its dialogs.
    void setStayOnTop(bool on);

    // The Cleaning tab's check boxes, in their order.
    std::array<bool, 11> cleaningChecked() const;

signals:
    void endProgramRequested();
    void changeLogRequested();
    void serverLogRequested();
    void serverMessageRequested();
    // The tester panel's export and import; their dialogs and messages show while the window is
    // not on top.
    void exportConfigRequested();
    void importConfigRequested(bool deleteFirst);
    void fontsChanged();
    // "START CLEANING", the hidden "Reset + Clean Install" and "UNINSTALL Varnok COMPLETE".
    void cleaningRequested();
    void resetCleanInstallRequested();
    void uninstallRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void bindTexts();
    void showLanguageList();
    void showCategoryNames();
    void loadFromValues();
    void storeToValues();
    QStringList pathList() const;
    void setPathList(const QStringList &paths);
    void updateMultiPathControls();
    void autoDetect();
    void selectManually();
    void removeSelectedPath();
    void pathPicked(int index);
    void removePath(int index); // from the list and wotpaths.txt
    void editFont(bool categoryFont);
    void setDefaultFonts();
    void openGameLog(const QString &fileName);

    AppContext &m_context;
    QTabWidget *m_tabs;
    GeneralPage *m_general;
    FontsPage *m_fonts;
    CleaningPage *m_cleaning;
    DevelopmentPage *m_development;
    LanguagePage *m_language;
    DesignPage *m_design;
    CategoriesPage *m_categories;
    UninstallPage *m_uninstall;
    TesterPage *m_tester;
    InfoPage *m_info;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QTimer *m_gameCheck;
    bool m_restartNeeded = false;
    bool m_changingFlags = false;
};
using TForm3 = SettingsWindow;

} // namespace core
