/*
 * Operates the settings window through its own widgets and checks the saved files, the signals and
 * the prompts that result; a last test covers closing the log window. SettingsFixture creates two
 * game folders, announces them as launcher entries, prepares the data store and shows the window.
 * Prompts go to the world's scripted prompter, so a test queues answers beforehand and reads the
 * calls afterwards. The signals that would end the program are only counted.
 */
#include "core/data_store.h"
#include "core/game_paths.h"
#include "core/ui/log_window.h"
#include "core/ui/settings_pages.h"
#include "core/ui/settings_window.h"
#include "platform/platform.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

struct SettingsFixture
{
    TestWorld world;
    QString gameA = world.makeWindowsFolder("C:\\Games\\A");
    QString gameB = world.makeWindowsFolder("C:\\Games\\B");
    // Must outlive the window, which is built on a reference to it, and therefore stands before
    // it.
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<core::SettingsWindow> window;

    SettingsFixture()
    {
        // The fixture names the two folders nowhere else, so the paths the window offers come from
        // these entries.
        world.setLauncherEntries({{"1", "C:\\Games\\A"}, {"2", "C:\\Games\\B"}});
        context = world.makeContext();
        window = std::make_unique<core::SettingsWindow>(*context);
        if (!(core::PrepareDataStore(*context) == core::PrepareResult::Ready))
            throw std::runtime_error("data store");
        window->show();
    }
};

} // namespace

TEST(SettingsWindow, OkSaveWritesTheWindowStateAsUtf16)
{
    SettingsFixture f;
    core::GeneralPage *page = f.window->general();
    EXPECT_EQ(f.window->size(), QSize(550, 379));
    EXPECT_EQ(page->gamePath->currentText(), f.gameB);
    EXPECT_EQ(page->gamePath->count(), 2);
    // isVisibleTo() asks whether the control itself is hidden below the window, so the answer does
    // not depend on which tab is in front.
    EXPECT_TRUE(page->removePath->isVisibleTo(f.window.get()));

    page->extendedLog->setChecked(true);
    // The fourth of the options, which is why the saved block below reads 0, 0, 0, 1.
    page->multiPath[3]->setChecked(true);
    page->gamePath->setEditText(f.gameA);
    f.window->okButton()->click();

    EXPECT_FALSE(f.window->isVisible());
    const support::TextFile saved = support::TextFile::read(f.context->settings.settingsPath());
    EXPECT_EQ(saved.encoding, support::TextEncoding::Utf16LE);
    const QStringList &lines = saved.lines;
    EXPECT_EQ(lines.mid(0, 2), QStringList({"Game PATH", f.gameA}));
    // The file is a run of label lines, each followed by its values, so a setting is found by its
    // label and not by a fixed position.
    EXPECT_EQ(lines.mid(lines.indexOf("Extended Log"), 2), QStringList({"Extended Log", "yes"}));
    EXPECT_EQ(lines.mid(lines.indexOf("MultiPathOptions"), 5), QStringList({"MultiPathOptions", "0", "0", "0", "1"}));
    EXPECT_EQ(f.context->GameDir, f.gameA);
}

TEST(SettingsWindow, RemovingPathsDownToOneHidesTheMultiPathControls)
{
    SettingsFixture f;
    core::GeneralPage *page = f.window->general();
    // Index 0 is gameA, so gameB is the path that must remain and become current. With one path
    // left there is nothing to choose between.
    page->gamePath->setCurrentIndex(0);
    page->removePath->click();
    EXPECT_EQ(core::loadGamePathList(f.context->DataDir), QStringList({f.gameB}));
    EXPECT_EQ(page->gamePath->currentText(), f.gameB);
    EXPECT_FALSE(page->removePath->isVisibleTo(f.window.get()));
    EXPECT_FALSE(page->multiPath[0]->isVisibleTo(f.window.get()));
}

TEST(SettingsWindow, PickingAFolderThatIsGoneRemovesItFromTheList)
{
    SettingsFixture f;
    QDir(f.gameA).removeRecursively();
    // Emitted by hand because activated() stands for a choice by the user; changing the index from
    // code does not send it.
    emit f.window->general()->gamePath->activated(0);
    EXPECT_EQ(core::loadGamePathList(f.context->DataDir), QStringList({f.gameB}));
}

TEST(SettingsWindow, ClosingIsRefusedWhileThePathBoxNamesAMissingFolder)
{
    SettingsFixture f;
    // Typed text that is not in the list counts too: the check is on what the box says, not on the
    // selected entry.
    f.window->general()->gamePath->setEditText("/no/such/game");
    f.window->close();
    EXPECT_TRUE(f.window->isVisible());
    // last() on an empty list is undefined, so a missing prompt has to stop the test here.
    ASSERT_FALSE(f.world.prompter.calls.isEmpty());
    EXPECT_EQ(f.world.prompter.calls.last().text, "/no/such/game     doesnt exists! Wrong WoT Path?");
}

TEST(SettingsWindow, AfterAFailedGameFolderCheckClosingEndsTheProgram)
{
    SettingsFixture f;
    QSignalSpy endProgram(f.window.get(), &core::SettingsWindow::endProgramRequested);
    f.window->markRestartNeeded(true);
    f.window->cancelButton()->click();
    // Cancel does not merely close the window here, it asks for the program to end.
    EXPECT_EQ(endProgram.count(), 1);

    f.window->okButton()->click();
    // The spy adds up, so OK has contributed one request of its own, this time with the restart
    // message.
    EXPECT_EQ(endProgram.count(), 2);
    EXPECT_EQ(f.world.prompter.calls.last().text, "Please restart Varnok!");
}

TEST(SettingsWindow, SelectManuallyAddsThePickedFolderAndSavesTheList)
{
    SettingsFixture f;
    const QString picked = f.world.makeWindowsFolder("C:\\Games\\Picked");
    // The answer has to be queued before the click, because the folder dialog is answered while
    // the click is being handled.
    f.world.prompter.queuePick(picked);
    f.window->general()->selectManually->click();
    EXPECT_EQ(f.world.prompter.calls.last().caption, "Ordner auswählen");
    EXPECT_EQ(f.world.prompter.calls.last().startFolder, f.world.prefix() + "/drive_c");
    EXPECT_EQ(f.window->general()->gamePath->currentText(), picked);
    // The new folder goes to the end, and the list is already on disk although OK was never
    // pressed.
    EXPECT_EQ(core::loadGamePathList(f.context->DataDir), QStringList({f.gameA, f.gameB, picked}));
}

TEST(SettingsWindow, TesterPanelOpensOnlyForTheTesterPassword)
{
    SettingsFixture f;
    core::TesterPage *tester = f.window->tester();
    tester->password->setText("wrong");
    EXPECT_TRUE(tester->panel->isHidden());
    // Setting the text is enough to open the panel; no Enter or button is involved.
    tester->password->setText(f.context->builtin.testerPassword);
    EXPECT_FALSE(tester->panel->isHidden());
}

// The export and import show their dialogs while the window is not on top, and it is on top again
// afterwards.
TEST(SettingsWindow, TheTesterPanelAsksForTheExportAndImportAwayFromTheTop)
{
    SettingsFixture f;
    core::SettingsWindow *window = f.window.get();
    window->setStayOnTop(true);
    QList<std::pair<bool, bool>> imports; // delete first, on top while asked
    int exports = 0;
    QObject::connect(window, &core::SettingsWindow::exportConfigRequested, [&] {
        // The handler runs inside click(), so it sees the window flags as they are at the moment
        // of asking.
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ++exports;
    });
    QObject::connect(window, &core::SettingsWindow::importConfigRequested, [&](bool deleteFirst) {
        imports.append({deleteFirst, window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
    });
    core::TesterPage *tester = window->tester();
    tester->exportConfig->click();
    // The box starts out checked, so the first import asks to delete first and the second, after
    // unchecking, does not. That gives {true, false} and {false, false}.
    EXPECT_TRUE(tester->deleteFirst->isChecked());
    tester->importConfig->click();
    tester->deleteFirst->setChecked(false);
    tester->importConfig->click();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(imports, (QList<std::pair<bool, bool>>({{true, false}, {false, false}})));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// A game log that is missing, or that no program can show, says why instead of doing nothing.
TEST(SettingsWindow, AGameLogThatCannotBeOpenedSaysWhy)
{
    // Fails every request, like a system with no program for the file type.
    struct RefusingShell : platform::Shell
    {
        bool open(const QString &) override { return false; }
        bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }
    };
    SettingsFixture f;
    f.context->platform.shell = std::make_unique<RefusingShell>();
    f.context->GameDir = f.gameA;
    // xvm.log was never created, so the message must name the missing file.
    f.window->info()->xvmLog->click();
    ASSERT_FALSE(f.world.prompter.texts().isEmpty());
    EXPECT_TRUE(f.world.prompter.texts().last().endsWith("xvm.log")) << f.world.prompter.texts().last().toStdString();
    // This log exists, so the attempt gets as far as the shell, whose refusal calls for a
    // different message.
    writeBytes(f.gameA + "/python.log", "log");
    f.window->info()->pythonLog->click();
    EXPECT_TRUE(
        f.world.prompter.texts().last().startsWith("The log cannot be opened: no program on this system shows it."))
        << f.world.prompter.texts().last().toStdString();
}

TEST(LogWindow, ClosingHidesItUnlessTheStartupConnectionFailed)
{
    TestWorld world;
    auto context = world.makeContext();
    core::LogWindow window(*context);
    QSignalSpy terminate(&window, &core::LogWindow::terminateRequested);
    context->log.LogLine("first");
    // Both calls go to the context's log, not to the window, so this also checks that the window
    // follows that log.
    context->log.requestShow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.text(), "first");

    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(terminate.count(), 0);

    // The same close() now has to request termination, while the earlier one only hid the window.
    // The count going from 0 to 1 shows that the flag makes the difference.
    context->flags.ConnectionFailedFlag = true;
    window.show();
    window.close();
    EXPECT_EQ(terminate.count(), 1);
}
