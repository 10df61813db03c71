#include "admin/ui/admin_console_window.h"
#include "admin/ui/admin_file_tools_page.h"
#include "admin/ui/admin_page.h"
#include "admin/ui/coordinates_window.h"
#include "admin/ui/icon_preview_window.h"
#include "admin/ui/mods_management_page.h"
#include "admin/ui/server_settings_page.h"
#include "admin/ui/skins_page.h"
#include "admin/ui/user_support_page.h"
#include "admin/user_support.h"
#include "app/startup.h"
#include "app/ui/startup_windows.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/ui/password_prompt.h"
#include "library/library_state.h"
#include "library/ui/incompatible_list_editor.h"
#include "library/ui/main_window.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"
#include "skins/ui/skin_manager_window.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/wired_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString AdminPassword = QStringLiteral("Adm1n-Secret-77");

// Every window of the program wired as the program wires them, with the ways into the console.
struct ConsoleWorld
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    WiredWindows wired;
    app::WindowSet &windows = wired.windows;
    library::MainWindowHooks &hooks = wired.hooks;

    ConsoleWorld()
    {
        core::BuiltinSettings builtin;
        builtin.adminPassword = AdminPassword;
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        wired.wire(*context);
    }

    admin::AdminConsoleWindow *console() const { return windows.adminConsole; }

    QStringList tabs() const
    {
        QStringList captions;
        for (int i = 0; i < console()->tabs()->count(); ++i)
            captions.append(console()->tabs()->tabText(i));
        return captions;
    }
    // The console's page in front, or "hidden".
    QString shownPage() const
    {
        return console()->isVisible() ? console()->tabs()->tabText(console()->tabs()->currentIndex())
                                      : QStringLiteral("hidden");
    }

    // Decides the role as the start-up does, typing the password into the real prompt when asked.
    void decideRole(const QByteArray &adminFile, bool typePassword)
    {
        writeBytes(context->DataDir + "Admin.txt", adminFile);
        core::PasswordPrompt *prompt = windows.passwordPrompt;
        if (adminFile.startsWith("Admin\r")) {
            QTimer::singleShot(50, prompt, [prompt, typePassword] {
                if (typePassword)
                    QTest::keyClicks(prompt->edit(), AdminPassword);
                else
                    prompt->cancelButton()->click();
            });
        }
        app::StartupWindows view(*context, windows);
        app::Startup startup(*context, view);
        ASSERT_TRUE(startup.DecideAdminMode());
    }
};

struct RoleCase
{
    const char *name;
    QByteArray adminFile; // "" = no Admin.txt
    bool typePassword;
    bool extendedLog; // the settings window's "enable extended Log" raised AdminMode afterwards
    QStringList tabs;
    // Where each way in leads: the admin label's menu, its click, the report counter, "Language
    // Editor", "Switch to Admin Page".
    QStringList reached;
};

QStringList allTabs()
{
    QStringList captions;
    for (int i = 0; i < admin::PageCount; ++i)
        captions.append(admin::pageCaption(admin::Page(i)));
    return captions;
}

class ConsoleRoles : public testing::TestWithParam<RoleCase>
{
};

// Each role sees its pages and nothing else, and reaches them only by its own ways in; the
// logging switch that raises AdminMode opens nothing.
TEST_P(ConsoleRoles, VisibleTabsAndWaysInFollowTheRole)
{
    const RoleCase &c = GetParam();
    ConsoleWorld w;
    w.windows.main->setCategories({"Sound", "Maps"});
    if (!c.adminFile.isEmpty())
        w.decideRole(c.adminFile, c.typePassword);
    if (c.extendedLog)
        w.context->flags.AdminMode = true;

    EXPECT_EQ(w.tabs(), c.tabs);
    EXPECT_EQ(w.console()->tabButtons().size(), c.tabs.size());
    EXPECT_EQ(w.console()->Timer1->isActive(), c.tabs.size() == admin::PageCount);
    EXPECT_EQ(w.windows.main->titleLabel->isVisibleTo(w.windows.main), c.tabs.size() == admin::PageCount);

    const std::function<void()> waysIn[] = {
        [&] { w.hooks.openAdminConsole(); }, [&] { w.hooks.loadUploadTemplate("512"); },
        [&] { w.hooks.openUserSupport(); }, [&] { w.hooks.openLanguageEditor(); },
        [&] { w.windows.skinManager->adminButton->click(); }, // shown or not, it leads nowhere else
    };
    QStringList reached;
    for (const auto &wayIn : waysIn) {
        w.console()->tabs()->setCurrentIndex(0);
        wayIn();
        reached.append(w.shownPage());
        w.console()->close();
    }
    EXPECT_EQ(reached, c.reached);

    w.wired.skinManager->Open();
    EXPECT_EQ(w.windows.skinManager->adminButton->isVisibleTo(w.windows.skinManager),
        c.reached.last() != QStringLiteral("hidden"));
}

const QString Hidden = QStringLiteral("hidden");

INSTANTIATE_TEST_SUITE_P(Roles, ConsoleRoles,
    testing::Values(RoleCase {"FullAdministrator", "Admin\r\n", true, false, allTabs(),
                        {"SERVER Settings", "Mods Manag.", "USER SUPPORT", "Language", "Skins"}},
        RoleCase {
            "SkinAdministrator", "SkinAdmin\r\n", false, false, {"Skins"}, {Hidden, Hidden, Hidden, Hidden, "Skins"}},
        RoleCase {"LanguageAdministrator", "LanguageAdmin\r\n", false, false, {"Language"},
            {Hidden, Hidden, Hidden, "Language", Hidden}},
        RoleCase {"RestrictedWithExtendedLog", "Admin\r\n", false, true, {"Server File"},
            {Hidden, Hidden, Hidden, Hidden, "Server File"}},
        RoleCase {"PlayerWithExtendedLog", "", false, true, {}, {Hidden, Hidden, Hidden, Hidden, Hidden}},
        RoleCase {"OtherFirstLine", "admin\r\n", false, false, {}, {Hidden, Hidden, Hidden, Hidden, Hidden}}),
    [](const auto &info) { return std::string(info.param.name); });

// The console's pages, in tab rows that switch the pages.
TEST(AdminConsole, TabRowsSwitchPages)
{
    ConsoleWorld w;
    w.decideRole("Admin\r\n", true);
    admin::AdminConsoleWindow *console = w.console();
    EXPECT_EQ(console->objectName(), "TForm4");
    EXPECT_EQ(console->windowTitle(), "Admin Form");
    EXPECT_EQ(console->size(), QSize(1032, 499));
    EXPECT_EQ(console->Timer1->interval(), 60000);
    ASSERT_EQ(console->tabs()->count(), admin::PageCount);
    w.hooks.openAdminConsole();
    ASSERT_TRUE(console->isVisible());
    QTest::mouseClick(static_cast<QToolButton *>(console->tabButtons()[13]), Qt::LeftButton);
    EXPECT_EQ(console->tabs()->tabText(console->tabs()->currentIndex()), "Preset");
    EXPECT_GT(console->tabButtons()[9]->y(), console->tabButtons()[0]->y()) << "the tabs wrap into rows";
}

// "open Admin Settings" hands the publishing page the multi-use list, the main window's
// categories and the upload templates; the start-up's server settings stay for page 0.
TEST(AdminConsole, OpenAdminSettingsPreparesThePublishingPage)
{
    ConsoleWorld w;
    w.decideRole("Admin\r\n", true);
    QDir(w.context->DataDir).mkpath("Admin/Templates");
    support::TextFile::write(w.context->DataDir + "Admin/deff.txt", {"res_mods/shared.xml", "mods/shared.wotmod"},
        support::TextEncoding::Ansi);
    writeBytes(w.context->DataDir + "Admin/Templates/512.amt", "x");
    writeBytes(w.context->DataDir + "Admin/Templates/77.amt", "x");
    writeBytes(w.context->DataDir + "Admin/Templates/77.opt3", "x");
    w.windows.main->setCategories({"Sound", "Maps"});
    app::StartupWindows(*w.context, w.windows).showServerSettingsToAdmin({"v", "1.0"});

    w.hooks.openAdminConsole();
    auto *mods = w.console()->page<admin::ModsManagementPage>();
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(mods->publishingStart().multiUseList, QStringList({"res_mods/shared.xml", "mods/shared.wotmod"}));
    EXPECT_EQ(mods->publishingStart().categories, QStringList({"Sound", "Maps"}));
    EXPECT_EQ(mods->publishingStart().templates, QStringList({"512", "77"}));
    EXPECT_EQ(mods->Memo1->toPlainText(), "res_mods/shared.xml\nmods/shared.wotmod");
    EXPECT_EQ(mods->ComboBox1->count(), 2);
    EXPECT_EQ(mods->ComboBox3->itemText(1), "77");
    EXPECT_EQ(w.console()->page<admin::ServerSettingsPage>()->serverSettings(), QStringList({"v", "1.0"}));

    // A missing list is no error.
    QFile::remove(w.context->DataDir + "Admin/deff.txt");
    w.hooks.openAdminConsole();
    EXPECT_TRUE(mods->publishingStart().multiUseList.isEmpty());

    // The click on the admin label names the mod; a label without a mod number does nothing.
    w.console()->close();
    w.hooks.loadUploadTemplate("Admin");
    EXPECT_FALSE(w.console()->isVisible());
    w.hooks.loadUploadTemplate("77");
    EXPECT_EQ(mods->templateMod(), "77");
}

// The admin label is a way into the publishing page of its own: its lists are filled as "open
// Admin Settings" fills them, so the template's mod can be uploaded at once.
TEST(AdminConsole, TheAdminLabelFillsThePublishingPagesLists)
{
    ConsoleWorld w;
    w.decideRole("Admin\r\n", true);
    writeBytes(w.context->DataDir + "Admin/Templates/77.amt", "x");
    w.windows.main->setCategories({"Sound", "Maps"});
    w.hooks.loadUploadTemplate("77");
    auto *mods = w.console()->page<admin::ModsManagementPage>();
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(mods->templateMod(), "77");
    EXPECT_EQ(mods->publishingStart().categories, QStringList({"Sound", "Maps"}));
    EXPECT_EQ(mods->ComboBox1->count(), 2);
    EXPECT_EQ(mods->ComboBox3->itemText(0), "77");
}

// The publishing page reaches the other windows through the hooks the console is given:
// "Incompatible" opens the incompatible-list editor on the page's number.
TEST(AdminConsole, PublishingPageOpensTheIncompatibleListEditorOnItsNumber)
{
    ConsoleWorld w;
    w.decideRole("Admin\r\n", true);
    auto *mods = w.console()->page<admin::ModsManagementPage>();
    QDir(w.context->DataDir).mkpath("Admin/Templates");
    writeBytes(w.context->DataDir + "Admin/Templates/77.inc", "12\r\n31\r\n");
    mods->Edit9->setText("77");
    mods->Button94->click();
    EXPECT_TRUE(w.windows.incompatibleEditor->isVisible());
    EXPECT_EQ(w.windows.incompatibleEditor->modNumber(), "77");
    EXPECT_EQ(w.windows.incompatibleEditor->numbers->toPlainText(), "12\n31");
    // Unsaved work on the same mod stays when it is opened again.
    w.windows.incompatibleEditor->numbers->setPlainText("12");
    mods->Button94->click();
    EXPECT_EQ(w.windows.incompatibleEditor->numbers->toPlainText(), "12");
}

// "STAY ON TOP" keeps the console above other windows while checked.
TEST(AdminConsole, StayOnTopFollowsTheCheckBox)
{
    ConsoleWorld w;
    w.decideRole("SkinAdmin\r\n", false);
    emit w.windows.skinManager->adminPageRequested();
    QCheckBox *stayOnTop = w.console()->page<admin::SkinsPage>()->stayOnTop;
    EXPECT_EQ(stayOnTop->text(), "STAY ON TOP");
    stayOnTop->setChecked(true);
    EXPECT_TRUE(w.console()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.console()->isVisible());
    stayOnTop->setChecked(false);
    EXPECT_FALSE(w.console()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.console()->isVisible());
}

// Closing the console lets go of the skin manager's connection, unless the skin manager is in use.
TEST(AdminConsole, ClosingReleasesTheSkinConnectionWhileTheSkinManagerIsClosed)
{
    support::FtpTestServer server;
    ConsoleWorld w;
    w.decideRole("SkinAdmin\r\n", false);
    net::FtpConnection &skins = w.context->connections.connection(net::ConnectionId::Skins);
    skins.setSettings(server.settings());
    for (bool skinManagerShown : {true, false}) {
        skins.connect();
        w.windows.skinManager->setVisible(skinManagerShown);
        emit w.windows.skinManager->adminPageRequested();
        ASSERT_TRUE(w.console()->isVisible());
        w.console()->close();
        EXPECT_EQ(skins.isConnected(), skinManagerShown);
    }
}

// Neither the admin password nor the role reaches the runtime log, its echo on standard error
// or the log history, whatever the role and whichever way into the console is taken.
TEST(AdminConsole, NeitherPasswordNorRoleIsLogged)
{
    for (const QString role : {"Admin", "SkinAdmin", "LanguageAdmin"}) {
        ConsoleWorld w;
        w.context->log.setEchoToStderr(true);
        testing::internal::CaptureStderr();
        w.decideRole(role.toUtf8() + "\r\n", true);
        w.context->flags.AdminMode = true; // every admin-only line is written
        w.hooks.openAdminConsole();
        w.hooks.loadUploadTemplate("5");
        w.hooks.openUserSupport();
        w.hooks.openLanguageEditor();
        emit w.windows.skinManager->adminPageRequested();
        w.console()->close();
        w.context->log.LogLine("INFO: a line, so that the log is not empty");
        processEvents();
        const QString echoed = QString::fromStdString(testing::internal::GetCapturedStderr());
        w.context->log.appendToHistory(w.context->dataFile("vnloghistory.log"));
        const QString history = QString::fromUtf8(readBytes(w.context->dataFile("vnloghistory.log")));
        ASSERT_TRUE(history.contains("a line, so that")) << "the history was written";

        const QRegularExpression roleWord("\\b" + role + "\\b");
        for (const QString &text : {w.context->log.lines().join('\n'), echoed, history}) {
            EXPECT_FALSE(text.contains(AdminPassword)) << text.toStdString();
            EXPECT_FALSE(text.contains(roleWord)) << role.toStdString() << ": " << text.toStdString();
        }
    }
}

} // namespace

// Timer1's counter reaches the main window's label and the ticket list of "USER SUPPORT"; the
// file tools' and the publishing page's buttons open the coordinates tool and the icon preview.
TEST(AdminConsole, TheReportCounterAndTheToolWindowsAreWired)
{
    ConsoleWorld w;
    w.decideRole("Admin\r\n", true);
    admin::AdminConsoleWindow *console = w.console();
    QLabel *counter = w.windows.main->counterLabel;
    emit console->reportCounter().counterShown();
    EXPECT_FALSE(counter->isHidden());
    const QStringList list = {"h", "h", "h", "h", "h", "Alice-1", "Bob-2"};
    emit console->reportCounter().counted(QString("2"), true, list);
    EXPECT_EQ(counter->text(), "2");
    auto *support = console->page<admin::UserSupportPage>();
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->ListBox4->count(), 7);
    EXPECT_TRUE(support->ListBox4->isEnabled());
    emit console->reportCounter().counted(std::nullopt, true, list);
    EXPECT_EQ(counter->text(), "2"); // fewer than five lines leave it

    console->page<admin::AdminFileToolsPage>()->Button86->click();
    EXPECT_TRUE(w.windows.byClassName("TForm20")->isVisible());
    EXPECT_NE(qobject_cast<admin::CoordinatesWindow *>(w.windows.byClassName("TForm20")), nullptr);
    console->page<admin::ModsManagementPage>()->iconPreviewButton->click();
    EXPECT_TRUE(w.windows.byClassName("TForm1")->isVisible());
    EXPECT_NE(qobject_cast<admin::IconPreviewWindow *>(w.windows.byClassName("TForm1")), nullptr);
}
