#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance_world.h"
#include "support/ftp_test_server.h"
#include "support/text_file.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using maintenance::BugReportWindow;

namespace {

// The program's windows on a player's computer whose server takes bug reports.
struct BugReportProgram
{
    support::FtpTestServer server;
    MaintenanceWorld w {builtinFor(server)};
    library::LibraryState library;
    app::WindowSet windows;

    BugReportProgram()
    {
        QDir().mkpath(server.root() + "/Brelan4/Varnok");
        support::TextFile::write(
            server.root() + "/Brelan4/Varnok/pythoncat.txt", {"1", "2", "3", "4", "5"}, support::TextEncoding::Utf16LE);
        windows = app::createWindows(*w.context, library);
        app::connectWindows(windows, *w.context);
    }
    ~BugReportProgram() { qDeleteAll(windows.all); }

    BugReportWindow *window() const { return windows.bugReport; }
};

TEST(BugReportWindow, ControlsCategoriesAndLanguageKeys)
{
    BugReportProgram p;
    BugReportWindow *window = p.window();
    EXPECT_EQ(p.windows.byClassName("TForm9"), static_cast<QWidget *>(window));
    EXPECT_EQ(window->windowTitle(), "Send Log Files to Admin for technical Support.");
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(window->line1->text(), "Do you have a Technical issue? ");
    EXPECT_EQ(window->line2->text(), "Write us here your Problem / wish. So we can try analyze / fix it in Future");
    EXPECT_EQ(window->line3->text(), "");
    EXPECT_EQ(window->nameLabel->text(), "Name (or eMail for reply)");
    EXPECT_EQ(window->categoryLabel->text(), "Please select");
    EXPECT_EQ(window->descriptionLabel->text(), "Description of Problem");
    EXPECT_EQ(window->sendButton->text(), "Send Support.log now");

    QStringList categories;
    for (int i = 0; i < window->categoryBox->count(); ++i)
        categories << window->categoryBox->itemText(i);
    const QString separator(52, '-');
    EXPECT_EQ(categories,
        QStringList({"WoT doesnt start", "Problem by Battle Loading", "Problem During Battle",
            "Problem at Battle end (Back to Hangar)", "Problem in Hangar", "Problem with Varnok.exe",
            "Problem with Options of Mods", "Problems with Skins (Skin Manager)", separator,
            "Add this MOD  (Please add Download Link)", "Update this MOD (Please add Download Link)",
            "Add this SKIN (Please add Download Link)", "Update this SKIN (Please add Download Link)", separator,
            "Other", "I dont know", ""}));
    EXPECT_EQ(window->categoryBox->currentIndex(), -1);
    window->categoryBox->setCurrentIndex(8);
    EXPECT_EQ(window->form().category, 8);

    const QList<core::KeyGroup> failures
        = p.w.context->language.targets().apply({"//BugReportLine1", "Problem?", "//BugReportLine2", "Schreib uns",
            "//BugReportLine3", "Danke", "//BugReportNameorEmail", "Name", "//BugReportCategory", "Bitte wählen",
            "//BugReportDescription", "Beschreibung", "//BugReportButtonSend", "Senden"});
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(
        QStringList({window->line1->text(), window->line2->text(), window->line3->text(), window->nameLabel->text(),
            window->categoryLabel->text(), window->descriptionLabel->text(), window->sendButton->text()}),
        QStringList({"Problem?", "Schreib uns", "Danke", "Name", "Bitte wählen", "Beschreibung", "Senden"}));
}

TEST(BugReportWindow, AttachmentsAddAndRemove)
{
    BugReportProgram p;
    BugReportWindow *window = p.window();
    for (int i = 0; i < 11; ++i)
        p.w.world.prompter.queuePick(QString("/files/%1.txt").arg(i));
    for (int i = 0; i < 11; ++i)
        window->addButton->click();
    EXPECT_EQ(window->attachmentList->count(), 10);
    EXPECT_EQ(p.w.messages().last(), "At most 10 files can be attached.");
    window->attachmentList->setCurrentRow(3);
    window->removeButton->click();
    EXPECT_EQ(window->attachmentList->count(), 9);
    EXPECT_FALSE(window->form().attachments.contains("/files/3.txt"));
    window->addButton->click(); // room again: the eleventh pick
    EXPECT_EQ(window->form().attachments.last(), "/files/10.txt");
}

// Showing and closing the window start the main window's progress bar again.
TEST(BugReportWindow, ShowingAndClosingResetTheProgressBar)
{
    BugReportProgram p;
    p.windows.main->updateProgress->setValue(40);
    p.window()->show();
    EXPECT_EQ(p.windows.main->updateProgress->value(), 0);
    p.windows.main->updateProgress->setValue(70);
    p.window()->close();
    EXPECT_EQ(p.windows.main->updateProgress->value(), 0);
}

TEST(BugReportWindow, ASentReportClearsTheFormAndClosesTheWindow)
{
    BugReportProgram p;
    BugReportWindow *window = p.window();
    emit p.windows.welcome->bugReportRequested();
    ASSERT_TRUE(window->isVisible());

    window->sendButton->click();
    EXPECT_EQ(p.w.messages(), QStringList({"Please enter a Name..."}));
    window->nameEdit->setText("Max");
    window->sendButton->click();
    EXPECT_EQ(p.w.messages().last(), "Please select a Problem Category");

    writeBytes(p.w.world.root() + "/shot.png", "png");
    p.w.world.prompter.queuePick(p.w.world.root() + "/shot.png");
    window->addButton->click();
    window->categoryBox->setCurrentIndex(16); // the empty entry
    window->descriptionEdit->setPlainText("Black hangar");
    QSignalSpy finished(&window->bugReport(), &maintenance::BugReport::finished);
    window->sendButton->click();
    EXPECT_FALSE(window->sendButton->isEnabled());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(p.w.messages().last(), "OK, Thank You ! ");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->sendButton->isEnabled());
    EXPECT_EQ(window->nameEdit->text(), "Max");
    EXPECT_EQ(window->categoryBox->currentIndex(), -1);
    EXPECT_EQ(window->descriptionEdit->toPlainText(), "");
    EXPECT_EQ(window->attachmentList->count(), 0);

    // The report names the main window's caption as the version.
    const QStringList report = support::TextFile::read(p.server.root() + "/Brelan4/Varnok/Max.log").lines;
    EXPECT_TRUE(report.contains("Varnok Version " + p.windows.main->windowTitle()));
    EXPECT_TRUE(report.contains("Black hangar"));
}

} // namespace
