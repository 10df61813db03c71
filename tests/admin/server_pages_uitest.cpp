/*
 * Works the console's pages as an operator does, with clicks, typed keys and scripted dialog
 * answers, and compares both the widgets and the files that arrive on a test FTP server.
 * ConsolePagesWorld wires the program's windows to one context, so a click runs through the page
 * and its tool to the server and the answer comes back to the page. The tools work on after a
 * click has returned, so finish() must stand between a click that starts an action and the check
 * of its result. Showing the console also matters: it fills pages and resets the click count.
 */
#include "publish_world.h"

#include "admin/admin_access.h"
#include "admin/category_editor.h"
#include "admin/media_archives.h"
#include "admin/server_config_generator.h"
#include "admin/start_message_editor.h"
#include "admin/ui/admin_console_window.h"
#include "admin/ui/category_management_page.h"
#include "admin/ui/media_zip_page.h"
#include "admin/ui/server_file_page.h"
#include "admin/ui/server_message_page.h"
#include "admin/ui/server_settings_page.h"
#include "admin/ui/tank_race_page.h"
#include "app/ui/startup_windows.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/server_config.h"
#include "library/catalogue.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"
#include "support/ui/choice_group.h"
#include "support/wired_windows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

namespace {

// Clicks the button instead of setting the index, so that whatever the page does on a user's
// choice runs too. FAIL() leaves only this function, not the test that called it, and needs the
// function to return void.
void choose(support::ChoiceGroup *group, const QString &caption)
{
    for (QRadioButton *button : group->findChildren<QRadioButton *>())
        if (button->text() == caption)
            return button->click();
    FAIL() << "no choice " << caption.toStdString();
}

// Call it after the click that starts the action. If the click was refused, the tool is not busy
// and the condition holds at once.
void finish(const admin::ConsoleAction &tool)
{
    support::waitUntil([&tool] { return !tool.busy(); }, 10);
}

// The program's windows wired as the program wires them, for a full administrator whose
// server is the test server.
struct ConsolePagesWorld
{
    // The order of the members matters. The references to the windows and hooks need "wired" to
    // exist before them, and as members are destroyed in reverse order, the windows go before the
    // context, the world and the server they use.
    support::FtpTestServer server;
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    WiredWindows wired;
    app::WindowSet &windows = wired.windows;
    library::MainWindowHooks &hooks = wired.hooks;
    QString serverFolder = server.root() + "/Brelan4/Varnok";

    ConsolePagesWorld()
    {
        QDir().mkpath(serverFolder);
        context = world.makeContext(builtinFor(server));
        world.useLibrary(*context);
        wired.wire(*context);
        // The rights are set directly, without signing in, so the tests start as a full
        // administrator.
        console()->logic().setAccess(admin::AdminAccess(core::AdminRole::Admin, true));
    }

    admin::AdminConsoleWindow *console() const { return windows.adminConsole; }
    template <class T> T *page() const { return console()->page<T>(); }
    QStringList serverLines(const QString &name) const
    {
        return support::TextFile::read(serverFolder + "/" + name).lines;
    }
    QStringList messages() const { return world.prompter.texts(); }

    // Closes the console first, so that opening it counts as a new showing even when it was
    // already open.
    void showConsole()
    {
        console()->close();
        hooks.openAdminConsole();
        EXPECT_TRUE(console()->isVisible());
    }
};

QStringList settingsLines()
{
    QStringList lines;
    for (int i = 0; i < 32; ++i)
        lines << (i % 2 ? "value " + QString::number(i) : "caption " + QString::number(i));
    lines[5] = "40";
    lines[7] = "3";
    return lines;
}

} // namespace

// Page 0 shows the settings the start-up read, the race version on "Tank Race"; the program
// version field opens on the tenth click of a showing; "Save" writes the fields and the race
// version into the server's list and keeps its higher counter.
TEST(ServerSettingsPage, ShowsTheStartupSettingsAndSavesThemWithTheRaceVersion)
{
    ConsolePagesWorld w;
    QStringList server = settingsLines();
    // The server's counter is ahead of the 40 that the page will show, as if somebody had
    // published since the start-up.
    server[5] = "45";
    support::TextFile::write(w.serverFolder + "/Setting_Server.txt", server, support::TextEncoding::Ansi);
    // The page is given the start-up's list and not the server's, so it shows 40 although the
    // server already holds 45.
    app::StartupWindows(*w.context, w.windows).showServerSettingsToAdmin(settingsLines());
    auto *page = w.page<admin::ServerSettingsPage>();
    auto *race = w.page<admin::TankRacePage>();
    ASSERT_TRUE(page && race);
    EXPECT_EQ(page->Edit8->text(), "value 1");
    EXPECT_EQ(page->Edit11->text(), "40");
    EXPECT_EQ(page->ComboBox2->currentText(), "3");
    EXPECT_EQ(page->Edit75->text(), "value 29");
    EXPECT_TRUE(page->Edit24->isHidden());
    EXPECT_EQ(race->adminraceversion->text(), "value 31");
    EXPECT_FALSE(race->deleteRace->isEnabled());

    w.showConsole();
    w.console()->tabs()->setCurrentWidget(page);
    for (int click = 1; click <= 9; ++click)
        QTest::mouseClick(page->Edit8, Qt::LeftButton);
    EXPECT_TRUE(page->Edit8->isReadOnly()) << "nine clicks";
    w.showConsole(); // the count starts again
    for (int click = 1; click <= 9; ++click)
        QTest::mouseClick(page->Edit8, Qt::LeftButton);
    // Had the nine clicks of the first showing been kept, this would be the eighteenth and the
    // field would have opened long ago.
    EXPECT_TRUE(page->Edit8->isReadOnly());
    QTest::mouseClick(page->Edit8, Qt::LeftButton);
    EXPECT_FALSE(page->Edit8->isReadOnly()) << "the tenth click";
    page->Button14->click();
    EXPECT_EQ(w.messages().last(),
        "This Text must be exactly the same like the Mainform Caption. Change Only after a Varnok EXE Update!");

    page->Edit8->setText("Varnok v 3.0.0");
    page->ComboBox2->setCurrentText("5");
    page->Edit21->setText("New season");
    race->adminraceversion->setText("race 9");
    page->saveButton->click();
    // The click returns while the action is still running; the disabled button keeps a second save
    // from being started meanwhile.
    EXPECT_FALSE(page->saveButton->isEnabled()) << "while the server works";
    finish(page->editor());
    // Starts from the server's list, so 45 is expected to stay: the page sent 40, the smaller
    // number.
    QStringList expected = server;
    expected[1] = "Varnok v 3.0.0";
    expected[7] = "5";
    expected[11] = "New season";
    expected[31] = "race 9";
    EXPECT_EQ(w.serverLines("Setting_Server.txt"), expected);
    EXPECT_EQ(page->Edit11->text(), "45") << "the page shows what the server holds";
    EXPECT_EQ(w.messages().last(), "OK");
    EXPECT_TRUE(page->saveButton->isEnabled());

    // The publishing page's upload takes the versions from here (step 2b).
    page->Edit10->setText("1.30.0.0");
    // Nothing was saved after this edit, so the form takes the text as it stands in the field.
    const admin::PublishForm form = w.page<admin::ModsManagementPage>()->publishForm();
    EXPECT_EQ(form.programVersion, "Varnok v 3.0.0");
    EXPECT_EQ(form.gameVersion, "1.30.0.0");
}

// Editing single categories alone leaves "Save Cat List" disabled; editing the category text
// enables it; the save reaches the server and the main window's category group.
TEST(CategoryManagementPage, SaveFollowsTheCategoryTextAndTheMainWindowShowsTheNewGroup)
{
    ConsolePagesWorld w;
    for (const QString folder : {w.serverFolder, w.context->DataDir}) {
        // Server and data folder get the same lists, so the save below finds nothing changed by
        // another operator and asks no question.
        support::TextFile::write(folder + "/Categorys_Server.txt", {"Sounds", "Maps"}, support::TextEncoding::Ansi);
        support::TextFile::write(folder + "/SC.txt", {"Maps"}, support::TextEncoding::Ansi);
    }
    // The page takes its lists from the main window's state, so they have to be loaded there
    // before the console is shown.
    library::LoadLocalCategories(*w.context, w.windows.main->state());
    w.windows.main->setCategories(w.windows.main->state().CategoryList);
    auto *page = w.page<admin::CategoryManagementPage>();
    ASSERT_NE(page, nullptr);
    // Until the console is shown the list holds only this placeholder, which the showing replaces.
    EXPECT_EQ(page->ListBox1->item(0)->text(), "View");

    w.showConsole();
    EXPECT_EQ(page->Memo2->toPlainText(), "Sounds\nMaps");
    ASSERT_EQ(page->ListBox1->count(), 1);
    EXPECT_EQ(page->ListBox1->item(0)->text(), "Maps");
    EXPECT_FALSE(page->Button1->isEnabled());

    page->Edit13->setText("Crosshairs");
    // Adding gives "Maps" and "Crosshairs"; removing row 0 then takes "Maps" away, which leaves
    // one entry again.
    page->plus->click();
    page->ListBox1->setCurrentRow(0);
    page->minus->click();
    EXPECT_EQ(page->ListBox1->count(), 1);
    EXPECT_EQ(page->ListBox1->item(0)->text(), "Crosshairs");
    EXPECT_FALSE(page->Button1->isEnabled()) << "single categories alone";
    page->Edit13->setText("a,b");
    page->plus->click();
    EXPECT_EQ(w.messages().last(), "A category name cannot hold \",\" or a quote: a,b");
    // The name is refused as it is added, so it never gets into the list.
    EXPECT_EQ(page->ListBox1->count(), 1);

    page->Memo2->setFocus();
    // The cursor goes to the end first, so that Return opens a third line and the two existing
    // names stay whole.
    page->Memo2->moveCursor(QTextCursor::End);
    QTest::keyClick(page->Memo2, Qt::Key_Return);
    QTest::keyClicks(page->Memo2, "Crosshairs");
    EXPECT_TRUE(page->Button1->isEnabled());
    page->Button1->click();
    finish(page->editor());
    EXPECT_EQ(w.serverLines("Categorys_Server.txt"), QStringList({"Sounds", "Maps", "Crosshairs"}));
    // The single categories changed earlier did not enable the button, but they are saved along
    // with the category text.
    EXPECT_EQ(w.serverLines("SC.txt"), QStringList({"Crosshairs"}));
    EXPECT_EQ(w.messages().last(), "OK");
    EXPECT_EQ(w.windows.main->categories(), QStringList({"Sounds", "Maps", "Crosshairs"}));
    EXPECT_EQ(w.windows.main->state().SingleChoiceCategories, QStringList({"Crosshairs"}));
    EXPECT_FALSE(page->Button1->isEnabled());

    // A name with a quote in the text is refused and nothing is written.
    page->Memo2->moveCursor(QTextCursor::End);
    QTest::keyClick(page->Memo2, Qt::Key_Return);
    // An apostrophe counts as a quote too, not only the double one.
    QTest::keyClicks(page->Memo2, "Tank's");
    page->Button1->click();
    EXPECT_EQ(w.messages().last(), "A category name cannot hold \",\" or a quote: Tank's");
    // The names are checked before an action starts, so no finish() is needed after the click.
    EXPECT_FALSE(page->editor().busy());
    EXPECT_EQ(w.serverLines("Categorys_Server.txt"), QStringList({"Sounds", "Maps", "Crosshairs"}));
}

// "Server File": the protection choice, the lower-case folder name, the instructions and the
// save dialog; nothing of the passwords reaches the log.
TEST(ServerFilePage, WritesTheFileTheOperatorAskedFor)
{
    ConsolePagesWorld w;
    auto *page = w.page<admin::ServerFilePage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Memo7->toPlainText().split('\n'), admin::ServerFileInstructions());
    EXPECT_EQ(
        page->Memo7->toPlainText().split('\n').at(7), "4) Start Brelan in the Admin Mode and upload your first Mods");
    EXPECT_EQ(page->RadioGroup4->itemIndex(), 0);
    EXPECT_TRUE(page->Edit22->isHidden());
    // The field is hidden but not empty: with the first choice it holds "FREE" in place of a
    // password.
    EXPECT_EQ(page->Edit22->text(), "FREE");
    EXPECT_EQ(page->Edit20->text(), w.context->builtin.adminPasswordPlaceholder);
    EXPECT_EQ(page->Edit20->echoMode(), QLineEdit::Password);
    page->Button18->click();
    EXPECT_EQ(w.messages().last(), admin::InstallFolderHelp());

    page->Edit15->setText("ftp.example.org");
    page->Edit16->setText("21");
    page->Edit17->setText("mods");
    page->Edit18->setText("Ftp-Secret-9");
    page->Edit19->setText("/varnok");
    // Typed key by key, because the capitals are turned into small letters in the field itself:
    // "MyServer" becomes "myserver".
    QTest::keyClicks(page->Edit26, "MyServer");
    EXPECT_EQ(page->Edit26->text(), "myserver");
    // The password field still holds the placeholder it was opened with, which does not count as a
    // password, so no file dialog appears yet.
    page->Button11->click();
    EXPECT_EQ(w.messages().last(), "Enter a admin PASSWORD! This important to manage the Server in Future!");

    page->Edit20->setText("Adm1n-Secret-9");
    choose(page->RadioGroup4, "User need a Password");
    EXPECT_FALSE(page->Edit22->isHidden());
    page->Edit22->setText("Players-Secret");
    page->Button11->click(); // the dialog is cancelled: nothing is written
    // No path was queued, so the dialog ends as cancelled, but the prompter has still recorded
    // what it was asked.
    const support::ScriptedPrompter::Call dialog = w.world.prompter.calls.last();
    EXPECT_EQ(dialog.type, support::ScriptedPrompter::CallType::SaveFile);
    EXPECT_EQ(dialog.filter, "*.gcf");
    EXPECT_EQ(dialog.startFolder, "default");
    const QString path = w.world.root() + "/out/default";
    QDir().mkpath(w.world.root() + "/out");
    w.world.prompter.queuePick(path);
    page->Button11->click();
    // The chosen path had no extension; the page adds ".gcf" and names the full file in its
    // message.
    EXPECT_EQ(w.messages().last(), "ok saved (" + path + ".gcf)");
    std::atomic_bool adminMode {false};
    // A log apart from the context's, so that nothing the parser writes mixes with the lines
    // searched below.
    core::RuntimeLog log {adminMode};
    // Read back with the program's own parser, so the test checks that writer and reader agree,
    // whatever the file looks like inside.
    const core::ServerConfig config = core::parseServerConfig(support::TextFile::read(path + ".gcf").lines, log);
    EXPECT_EQ(config.protection, "Players-Secret");
    EXPECT_EQ(config.adminPassword, "Adm1n-Secret-9");
    EXPECT_EQ(config.installFolderName, "myserver");
    EXPECT_FALSE(QFileInfo::exists(w.context->DataDir + "myserver"));
    // The three passwords typed above all contain "Secret", so this one search covers them all.
    for (const QString &line : w.context->log.lines())
        EXPECT_FALSE(line.contains("Secret")) << line.toStdString();
}

// "Save Message " without a choice asks for one; a blocking message then shows as such.
TEST(ServerMessagePage, AsksForAnOptionAndShowsTheServersMessage)
{
    ConsolePagesWorld w;
    auto *page = w.page<admin::ServerMessagePage>();
    ASSERT_NE(page, nullptr);
    page->Memo8->setPlainText("Server maintenance");
    page->Button19->click();
    EXPECT_EQ(w.messages().last(), "Choose one of the \"Message Options\" first: allow or block the start.");
    // Without a choice no action was started, so the message alone is the answer.
    EXPECT_FALSE(page->editor().busy());

    // Index 1 is the blocking choice, as the "BLOCK" in the file below shows.
    page->RadioGroup5->setItemIndex(1);
    page->Button19->click();
    finish(page->editor());
    EXPECT_EQ(w.serverLines("startmessage.txt"), QStringList({"Server maintenance", "BLOCK", ""}));
    // The label works as a button: a click reads the message back from the server into Memo9,
    // while Memo8 keeps the text being written.
    page->Label29->click();
    finish(page->editor());
    EXPECT_EQ(page->Label31->text(), "Start of Varnok allowed: !!! NO !!!");
    EXPECT_EQ(page->Memo9->toPlainText(), "Server maintenance\nBLOCK");
}

// "MEDIA ZIP" and "Tank Race" forward to their archives: the status line shows the answer, the
// chosen archive lands under its server name; "Delete race.zip on Server" has no action.
TEST(MediaPages, StatusAndUploadsReachTheServer)
{
    ConsolePagesWorld w;
    auto *media = w.page<admin::MediaZipPage>();
    auto *race = w.page<admin::TankRacePage>();
    ASSERT_TRUE(media && race);
    media->status->click();
    finish(media->archives());
    EXPECT_TRUE(media->status->text().startsWith("STATUS: MAP.zip NOT FOUND (Service Disabled) ! - "));

    const QByteArray archive = randomBytes(3000);
    writeBytes(w.world.root() + "/race.zip", archive);
    // Queued before the click, because the file dialog is answered while the click is handled.
    w.world.prompter.queuePick(w.world.root() + "/race.zip");
    race->uploadRace->click();
    finish(race->archives());
    EXPECT_EQ(readBytes(w.serverFolder + "/race/race.zip"), archive);
    // The last recorded call is the "OK" message, so the file dialog is the one before it.
    EXPECT_EQ(w.world.prompter.calls.at(w.world.prompter.calls.size() - 2).startFolder,
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(w.messages().last(), "OK");
    // Stays disabled even now that there is a race archive on the server.
    EXPECT_FALSE(race->deleteRace->isEnabled());

    // The same local race.zip is sent from the other page and arrives as MAP.zip: the page decides
    // the name on the server, not the chosen file.
    w.world.prompter.queuePick(w.world.root() + "/race.zip");
    media->upload->click();
    finish(media->archives());
    EXPECT_EQ(readBytes(w.serverFolder + "/MAP.zip"), archive);
    media->status->click();
    finish(media->archives());
    EXPECT_TRUE(media->status->text().startsWith("STATUS: MAP.zip exists on Server - "));
}

// The server pages fit the console's client area (1032 x 499, less the two rows of tabs).
TEST(ConsolePages, FitTheConsole)
{
    ConsolePagesWorld w;
    // The settings are filled in first, so that the pages are measured with their contents.
    app::StartupWindows(*w.context, w.windows).showServerSettingsToAdmin(settingsLines());
    for (admin::Page page : {admin::Page::ServerSettings, admin::Page::CategoryManagement, admin::Page::PromoServerLog,
             admin::Page::ServerFile, admin::Page::ServerMessage, admin::Page::MediaZip, admin::Page::TankRace}) {
        // The minimum size hint is the least room the page's layout asks for. The limits of 1020
        // and 420 leave 12 pixels of the width and 79 of the height for the frame and the two rows
        // of tabs.
        const QSize needed = w.console()->page(page)->minimumSizeHint();
        EXPECT_LE(needed.width(), 1020) << admin::pageCaption(page).toStdString();
        EXPECT_LE(needed.height(), 420) << admin::pageCaption(page).toStdString();
    }
}
