#pragma once

#include "admin/admin_console.h"
#include "admin/ui/category_management_page.h"
#include "admin/ui/language_page.h"
#include "admin/ui/mods_management_page.h"
#include "admin/ui/skins_page.h"

#include <QList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QTabWidget;
class QTimer;

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
}

namespace admin {

class XvmPageNamesWindow;

class AdminPage;
class ReportCounter;

// The admin console (TForm4, "Admin Form"): one window with a page per maintenance tool, its tabs
// in several rows. It has its own task-bar button. Only the pages the role allows are added,
// once, when the role is known; a player's console has none and is never shown. Its logic,
// which every way in goes through, is logic().
class AdminConsoleWindow : public QWidget, private AdminConsoleView
{
    Q_OBJECT
public:
    explicit AdminConsoleWindow(core::AppContext &context);
    // The pages go first, while the window is whole: a page may wait for its server action.
    ~AdminConsoleWindow() override;

    AdminConsole &logic() { return m_logic; }
    QTabWidget *tabs() const { return m_tabs; }
    // The page when it was added, else nullptr.
    AdminPage *page(Page page) const;
    template <class T> T *page() const;
    // The tab buttons, in rows.
    const QList<QWidget *> &tabButtons() const { return m_tabButtons; }

    // The server settings the start-up read, for the "SERVER Settings" page (kept when the page
    // is not there).
    void setServerSettings(const QStringList &lines);

    // What the publishing page needs from the rest of the program (kept when the page is not
    // there).
    void setModsManagementHooks(const ModsManagementHooks &hooks);
    // What the language page needs (kept when the page is not there).
    void setLanguageHooks(const LanguageHooks &hooks);
    // The XVM page's page-name editor (TForm7), a window of its own.
    void setXvmPageNamesWindow(XvmPageNamesWindow *window);

    // The windows the "Skins" page opens (kept when the page is not there).
    void setSkinsPageHooks(const SkinsPageHooks &hooks);

    // What the category page needs from the library (kept when the page is not there).
    void setCategoryHooks(const CategoryHooks &hooks);
    // The main window's report counter label, which Timer1's ticks keep up to date.
    void setReportCounterLabel(QLabel *label) { m_counterLabel = label; }
    ReportCounter &reportCounter() { return *m_reportCounter; }
    // What "USER SUPPORT" needs to rebuild a player's configuration (kept when the page is not
    // there).
    void setTicketRebuildEngines(
        library::LibraryState &state, std::function<bool(const QString &choiceFile)> applyChoices);

    // Runs after the pages' own tidying when the operator closes the console.
    void setClosedHook(std::function<void()> hook) { m_closedHook = std::move(hook); }

    // The user-support counter's timer: every 60 s for the full administrator.
    QTimer *Timer1;

signals:
    // A page asks for one of the program's windows (class name).
    void windowRequested(const QString &className);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addPages(const QList<Page> &pages) override;
    void startSupportCounter() override;
    void preparePublishing(const PublishingStart &start) override;
    void loadUploadTemplate(const QString &modNumber) override;
    void showConsole(std::optional<Page> page) override;

    AdminPage *createPage(Page page);
    // The publishing page's hooks with what the console itself gives (the server versions).
    ModsManagementHooks consoleModsHooks() const;
    void linkPages();
    void setStayOnTop(bool on);

    core::AppContext &m_context;
    AdminConsole m_logic;
    QGridLayout *m_tabRows;
    QButtonGroup *m_tabGroup;
    QList<QWidget *> m_tabButtons;
    QTabWidget *m_tabs;
    QList<AdminPage *> m_pages;
    QStringList m_serverSettings;
    ModsManagementHooks m_modsHooks;
    SkinsPageHooks m_skinsHooks;
    LanguageHooks m_languageHooks;
    XvmPageNamesWindow *m_xvmPageNames = nullptr;
    CategoryHooks m_categoryHooks;
    std::function<void()> m_closedHook;
    bool m_restyling = false;
    ReportCounter *m_reportCounter;
    QLabel *m_counterLabel = nullptr;
    library::LibraryState *m_rebuildState = nullptr;
    std::function<bool(const QString &)> m_applyChoices;
};

using TForm4 = AdminConsoleWindow;

template <class T> T *AdminConsoleWindow::page() const
{
    for (AdminPage *p : m_pages)
        if (auto *typed = dynamic_cast<T *>(p))
            return typed;
    return nullptr;
}

} // namespace admin
