/*
 * Hosts the maintenance pages in one window and carries the console logic's requests out on them.
 * addPages creates the pages it is given, wraps each in a scroll area and gives it a tab and a
 * button; the hidden tab bar is replaced by those buttons. Hooks and settings are kept in members
 * and also passed to a page that already exists, so they may arrive before or after the pages.
 * Showing and closing the window is passed on to each page, except when it is only shown again for
 * a changed window flag.
 */
#include "admin/ui/admin_console_window.h"

#include "admin/ui/admin_checklist_page.h"
#include "admin/ui/admin_file_tools_page.h"
#include "admin/ui/category_management_page.h"
#include "admin/ui/delete_files_page.h"
#include "admin/ui/language_page.h"
#include "admin/ui/media_zip_page.h"
#include "admin/ui/mods_management_page.h"
#include "admin/ui/preset_page.h"
#include "admin/ui/promo_server_log_page.h"
#include "admin/ui/server_file_page.h"
#include "admin/ui/server_message_page.h"
#include "admin/ui/server_settings_page.h"
#include "admin/ui/skins_page.h"
#include "admin/ui/stat_page.h"
#include "admin/ui/tank_race_page.h"
#include "admin/ui/user_support_page.h"
#include "admin/ui/voting_page.h"
#include "admin/ui/xvm_options_page.h"
#include "admin/user_support.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace admin {

namespace {

constexpr int TabsPerRow = 6; // 18 tabs make three rows that fit the console's width

// Moves a page's laid-out controls into a scroll area that fills the page: a page with many
// tools scrolls instead of making the console larger than it opens (or than a small screen).
void scrollContent(QWidget *page)
{
    // A page without a layout has nothing to move and is left as it is.
    QLayout *layout = page->layout();
    if (!layout)
        return;
    auto *content = new QWidget;
    content->setLayout(layout); // takes the layout and the controls in it off the page
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // Possible only after the old layout has moved to content: a widget holds one layout at a
    // time, and Qt refuses a second.
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
}

} // namespace

AdminConsoleWindow::AdminConsoleWindow(core::AppContext &context)
    : QWidget(nullptr, Qt::Window)
    , Timer1(new QTimer(this))
    , m_context(context)
    , m_logic(context)
    , m_tabRows(new QGridLayout)
    , m_tabGroup(new QButtonGroup(this))
    , m_tabs(new QTabWidget(this))
    , m_reportCounter(new ReportCounter(context, this))
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Admin Form"));
    resize(1032, 499);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(60000);
    connect(Timer1, &QTimer::timeout, m_reportCounter, &ReportCounter::Tick);
    // The label belongs to the main window and may not be set yet, hence the null check in both
    // handlers.
    connect(m_reportCounter, &ReportCounter::counterShown, this, [this] {
        if (m_counterLabel)
            m_counterLabel->show();
    });
    // A count without a label value leaves the old text standing, while the ticket list is still
    // passed on.
    connect(m_reportCounter, &ReportCounter::counted, this,
        [this](const std::optional<QString> &label, bool on, const QStringList &lines) {
            if (m_counterLabel && label)
                m_counterLabel->setText(*label);
            if (auto *support = page<UserSupportPage>())
                support->showTicketList(on, lines);
        });

    // A tab bar shows one row; the console's many tabs wrap into rows of buttons instead.
    m_tabs->tabBar()->hide();
    m_tabRows->setSpacing(2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_tabRows);
    layout->addWidget(m_tabs, 1);
    // The two connections do not chase each other: idClicked comes from a click, not from
    // setChecked. The second one keeps the buttons right when showConsole switches the tab.
    connect(m_tabGroup, &QButtonGroup::idClicked, m_tabs, &QTabWidget::setCurrentIndex);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (QAbstractButton *button = m_tabGroup->button(index))
            button->setChecked(true);
    });

    // Comes last, when the tab widget, button group and rows that addPages uses exist.
    m_logic.setView(this);
}

AdminConsoleWindow::~AdminConsoleWindow()
{
    // Left to QWidget's destructor, the pages would be deleted only after this class's members had
    // been destroyed.
    qDeleteAll(m_pages);
}

// Gives a new page what the setters have stored so far; values set later reach it through the
// setters themselves.
AdminPage *AdminConsoleWindow::createPage(Page page)
{
    switch (page) {
    case Page::ServerSettings: {
        auto *settings = new ServerSettingsPage(m_context);
        settings->setServerSettings(m_serverSettings);
        return settings;
    }
    case Page::ModsManagement: {
        auto *mods = new ModsManagementPage(m_context);
        // Not m_modsHooks directly, which lacks the console's own serverVersions.
        mods->setHooks(consoleModsHooks());
        return mods;
    }
    case Page::CategoryManagement: {
        auto *categories = new CategoryManagementPage(m_context);
        categories->setHooks(m_categoryHooks);
        return categories;
    }
    case Page::PromoServerLog:
        return new PromoServerLogPage(m_context);
    case Page::ServerFile:
        return new ServerFilePage(m_context);
    case Page::ServerMessage:
        return new ServerMessagePage(m_context);
    case Page::XvmOptions: {
        auto *xvm = new XvmOptionsPage(m_context);
        xvm->setPageNamesWindow(m_xvmPageNames);
        return xvm;
    }
    case Page::Language: {
        auto *language = new LanguagePage(m_context);
        language->setHooks(m_languageHooks);
        return language;
    }
    case Page::MediaZip:
        return new MediaZipPage(m_context);
    case Page::Voting:
        return new VotingPage(m_context);
    case Page::UserSupport: {
        auto *support = new UserSupportPage(m_context);
        // Until the engines are set there is no state to refer to; setTicketRebuildEngines hands
        // them over later.
        if (m_rebuildState)
            support->setRebuildEngines(*m_rebuildState, m_applyChoices);
        return support;
    }
    case Page::Skins: {
        auto *skins = new SkinsPage(m_context);
        skins->setHooks(m_skinsHooks);
        connect(skins, &SkinsPage::stayOnTopChanged, this, &AdminConsoleWindow::setStayOnTop);
        return skins;
    }
    case Page::Stat:
        return new StatPage(m_context);
    case Page::Preset:
        return new PresetPage(m_context);
    case Page::DeleteFilesOnUserPc:
        return new DeleteFilesOnUserPcPage(m_context);
    case Page::AdminFileTools:
        return new AdminFileToolsPage(m_context);
    case Page::TankRace:
        return new TankRacePage(m_context);
    case Page::AdminChecklist:
        return new AdminChecklistPage(m_context);
    }
    return nullptr;
}

void AdminConsoleWindow::addPages(const QList<Page> &pages)
{
    for (Page page : pages) {
        AdminPage *widget = createPage(page);
        scrollContent(widget);
        connect(widget, &AdminPage::windowRequested, this, &AdminConsoleWindow::windowRequested);
        const int index = m_tabs->addTab(widget, pageCaption(page));
        m_pages.append(widget);
        auto *button = new QToolButton(this);
        button->setText(pageCaption(page));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The tab index doubles as the button's id, and both connections in the constructor rely
        // on it. Moving or removing a tab would break the match.
        m_tabGroup->addButton(button, index);
        // Rows fill from the left: index 7 gives row 7 / 6 = 1 and column 7 % 6 = 1, the second
        // button of the second row.
        m_tabRows->addWidget(button, index / TabsPerRow, index % TabsPerRow);
        m_tabButtons.append(button);
    }
    // The first tab became current inside addTab, before its button existed, so the currentChanged
    // handler could not check it.
    if (QAbstractButton *first = m_tabGroup->button(m_tabs->currentIndex()))
        first->setChecked(true);
    // Waits for the whole loop, because the two linked pages may come in either order and either
    // may be absent.
    linkPages();
}

// The race version field of "Tank Race" is saved with "SERVER Settings".
void AdminConsoleWindow::linkPages()
{
    if (auto *settings = page<ServerSettingsPage>())
        settings->setRaceVersionField(page<TankRacePage>() ? page<TankRacePage>()->adminraceversion : nullptr);
}

ModsManagementHooks AdminConsoleWindow::consoleModsHooks() const
{
    // Works on a copy, so the stored hooks stay as they were given; a serverVersions among them is
    // replaced in the copy.
    ModsManagementHooks hooks = m_modsHooks;
    // The page is looked up at each call, so the versions are those in its fields at that moment;
    // without the page both strings are empty.
    hooks.serverVersions = [this]() -> std::pair<QString, QString> {
        if (auto *settings = page<ServerSettingsPage>())
            return {settings->Edit8->text(), settings->Edit10->text()};
        return {};
    };
    return hooks;
}

AdminPage *AdminConsoleWindow::page(Page page) const
{
    for (AdminPage *p : m_pages)
        if (p->page() == page)
            return p;
    return nullptr;
}

void AdminConsoleWindow::setServerSettings(const QStringList &lines)
{
    // Stored before the page is looked up, so that createPage can use it if the page is added
    // later. The other setters follow the same pattern.
    m_serverSettings = lines;
    if (auto *settings = page<ServerSettingsPage>())
        settings->setServerSettings(lines);
}

void AdminConsoleWindow::setModsManagementHooks(const ModsManagementHooks &hooks)
{
    m_modsHooks = hooks;
    // Passes the completed hooks: with the bare parameter the page would lose the version lookup.
    if (auto *mods = page<ModsManagementPage>())
        mods->setHooks(consoleModsHooks());
}

void AdminConsoleWindow::setCategoryHooks(const CategoryHooks &hooks)
{
    m_categoryHooks = hooks;
    if (auto *categories = page<CategoryManagementPage>())
        categories->setHooks(hooks);
}

void AdminConsoleWindow::setTicketRebuildEngines(
    library::LibraryState &state, std::function<bool(const QString &choiceFile)> applyChoices)
{
    // Only the address is kept, so the state must outlive the console's use of it.
    m_rebuildState = &state;
    m_applyChoices = std::move(applyChoices);
    // Uses the member, since the parameter has been moved from.
    if (auto *support = page<UserSupportPage>())
        support->setRebuildEngines(state, m_applyChoices);
}

void AdminConsoleWindow::setSkinsPageHooks(const SkinsPageHooks &hooks)
{
    m_skinsHooks = hooks;
    if (auto *skins = page<SkinsPage>())
        skins->setHooks(hooks);
}

void AdminConsoleWindow::setLanguageHooks(const LanguageHooks &hooks)
{
    m_languageHooks = hooks;
    if (auto *language = page<LanguagePage>())
        language->setHooks(hooks);
}

void AdminConsoleWindow::setXvmPageNamesWindow(XvmPageNamesWindow *window)
{
    // Kept as a plain pointer; the destructor here does not delete the window.
    m_xvmPageNames = window;
    if (auto *xvm = page<XvmOptionsPage>())
        xvm->setPageNamesWindow(window);
}

void AdminConsoleWindow::startSupportCounter()
{
    Timer1->start();
}

void AdminConsoleWindow::preparePublishing(const PublishingStart &start)
{
    // Without the publishing page the request is dropped.
    if (auto *mods = page<ModsManagementPage>())
        mods->preparePublishing(start);
}

void AdminConsoleWindow::loadUploadTemplate(const QString &modNumber)
{
    if (auto *mods = page<ModsManagementPage>())
        mods->loadUploadTemplate(modNumber);
}

void AdminConsoleWindow::showConsole(std::optional<Page> target)
{
    if (m_pages.isEmpty())
        return;
    if (target) {
        // When the wanted page was not added, the console still opens, on the tab that was
        // current.
        if (AdminPage *widget = page(*target))
            m_tabs->setCurrentWidget(widget);
    }
    show();
    // Clears only the minimized bit, so a maximized console comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void AdminConsoleWindow::setStayOnTop(bool on)
{
    // Read before the flag changes, because afterwards the window is hidden in either case. A
    // console that was hidden stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides a shown window
    if (visible) {
        m_restyling = true; // the same showing goes on: the pages are not told again
        show();
        // Can be reset at once: show() delivers the show event before it returns.
        m_restyling = false;
    }
}

void AdminConsoleWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system. Without this check restoring the window
    // would make the pages load again, as the checklist does in consoleShown.
    if (event->spontaneous() || m_restyling)
        return; // restored from the task bar, or shown again for "STAY ON TOP"
    for (AdminPage *p : std::as_const(m_pages))
        p->consoleShown();
}

void AdminConsoleWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    for (AdminPage *p : std::as_const(m_pages))
        p->consoleClosed();
    if (m_closedHook)
        m_closedHook();
}

} // namespace admin
