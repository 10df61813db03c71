/*
 * Drives the admin windows and pages through their own widgets: a test fills fields, clicks
 * buttons or triggers actions, then compares texts, sizes, colours and signals. Answers to file
 * and folder dialogs are queued in the world's prompter before the click that asks for them. The
 * checklist test builds its page twice on one context to see what was kept, and the icon tests
 * share a helper that makes a folder of generated pictures.
 */
#include "admin/icon_preview.h"
#include "admin/ui/admin_checklist_page.h"
#include "admin/ui/admin_file_tools_page.h"
#include "admin/ui/coordinates_window.h"
#include "admin/ui/icon_preview_window.h"
#include "admin/ui/stat_page.h"
#include "support/test_world.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// An icon folder: every icon the preview shows, each of its own width.
QString iconFolder(const TestWorld &world)
{
    const QString folder = world.root() + "/icons";
    QDir().mkpath(folder);
    // Box i gets a picture 40 + i wide, so a box's size also tells which picture it took: box 0 is
    // 40 wide and box 29 is 69.
    int width = 40;
    for (const admin::IconBox &box : admin::IconBoxes()) {
        QImage icon(width++, 20, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        icon.save(folder + "/" + box.file);
    }
    return folder;
}

} // namespace

TEST(IconPreview, ThirtyBoxesStandAtTheirOffsetsOnABlackPanel)
{
    TestWorld world;
    auto context = world.makeContext();
    admin::IconPreviewWindow preview(*context);
    EXPECT_EQ(preview.objectName(), "TForm1");
    EXPECT_EQ(preview.windowTitle(), "Icon Preview");
    EXPECT_EQ(preview.size(), QSize(988, 494));
    // Edit23 holds the panel's width and Edit21 its height; both start with the size the panel
    // has.
    EXPECT_EQ(preview.Edit23->text(), "572");
    EXPECT_EQ(preview.Edit21->text(), "358");
    EXPECT_TRUE(preview.Edit1->text().isEmpty());
    EXPECT_EQ(preview.panel->size(), QSize(572, 358));
    EXPECT_EQ(preview.panel->palette().color(QPalette::Window), QColor(Qt::black));

    ASSERT_EQ(preview.boxes.size(), 30);
    // The boxes are stored column by column, six to a column. Box 8 is in column 1, row 2, at
    // (136, 138). Box 25, in column 4, row 1, is the one exception to the grid: its top is 96
    // instead of 98.
    const int left[] = {26, 136, 246, 356, 466};
    const int top[] = {52, 98, 138, 186, 234, 282};
    for (int i = 0; i < 30; ++i) {
        const int column = i / 6, row = i % 6;
        const QPoint expected(left[column], column == 4 && row == 1 ? 96 : top[row]);
        EXPECT_EQ(preview.boxes[i]->geometry(), QRect(expected, QSize(80, 24))) << i;
    }
    EXPECT_EQ(preview.boxes[0]->objectName(), "germany-G25_PzII_Luchs.png");
    EXPECT_EQ(preview.boxes[29]->objectName(), "uk-GB48_FV215b_183.png");

    const QString folder = iconFolder(world);
    // Typing a size changes nothing by itself; loadIcons applies it after the pictures.
    preview.Edit21->setText("300");
    preview.Edit23->setText("500");
    ASSERT_TRUE(preview.loadIcons(folder));
    EXPECT_EQ(preview.boxes[0]->size(), QSize(40, 20)); // each box takes its picture's size
    EXPECT_EQ(preview.boxes[29]->size(), QSize(69, 20));
    // Only the size follows the picture, the position stays.
    EXPECT_EQ(preview.boxes[29]->pos(), QPoint(466, 282));
    EXPECT_EQ(preview.panel->size(), QSize(500, 300));

    // The colour goes to the panel and also to the background of Edit1.
    preview.setPanelColour(Qt::darkGreen);
    EXPECT_EQ(preview.panel->palette().color(QPalette::Window), QColor(Qt::darkGreen));
    EXPECT_EQ(preview.Edit1->palette().color(QPalette::Base), QColor(Qt::darkGreen));
}

TEST(IconPreview, AMissingIconOrABadSizeEndsTheAction)
{
    TestWorld world;
    auto context = world.makeContext();
    admin::IconPreviewWindow preview(*context);
    const QString folder = iconFolder(world);
    QFile::remove(folder + "/usa-A07_T20.png"); // the eighth box
    // A new height is typed so that a size applied in spite of the missing picture would show in
    // the panel.
    preview.Edit21->setText("200");
    EXPECT_FALSE(preview.loadIcons(folder));
    // The user gets a single message, and loading stops at the first picture that is missing.
    EXPECT_EQ(world.prompter.calls.size(), 1);
    EXPECT_FALSE(preview.boxes[6]->pixmap().isNull()); // loaded before the missing one
    EXPECT_TRUE(preview.boxes[7]->pixmap().isNull());
    EXPECT_EQ(preview.panel->size(), QSize(572, 358)); // not applied

    // No folder chosen: only the size, the height first.
    preview.Edit23->setText("wide");
    // Edit21 still holds 200. The height is applied before the width is read, so the bad width
    // leaves the panel at 572 x 200.
    EXPECT_FALSE(preview.loadIcons(QString()));
    EXPECT_EQ(world.prompter.texts().last(), "'wide' is not a valid integer value");
    EXPECT_EQ(preview.panel->size(), QSize(572, 200));
}

TEST(CoordinatesTool, ABorderlessTopmostPictureShowsWhereTheMouseIs)
{
    TestWorld world;
    auto context = world.makeContext();
    admin::CoordinatesWindow tool(*context);
    EXPECT_EQ(tool.objectName(), "TForm20");
    EXPECT_TRUE(tool.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(tool.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(tool.xLabel->text(), "Right Click for options");
    EXPECT_EQ(tool.yLabel->text(), "Right Click for Options");
    QStringList menu;
    for (const QAction *action : tool.actions())
        menu << action->text();
    EXPECT_EQ(menu, QStringList({"Load Background Picture", "Close Windows"}));

    tool.show();
    // The window maximises itself; the test only calls show.
    EXPECT_TRUE(tool.windowState() & Qt::WindowMaximized);
    const QPoint at(30, 40);
    QTest::mouseClick(tool.picture, Qt::LeftButton, {}, at);
    // The labels give screen coordinates, not those inside the picture, so the clicked point is
    // converted before it is compared.
    const QPoint screen = tool.picture->mapToGlobal(at);
    EXPECT_EQ(tool.xLabel->text(), "X: " + QString::number(screen.x()));
    EXPECT_EQ(tool.yLabel->text(), "Y: " + QString::number(screen.y()));

    QImage shot(64, 48, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    shot.save(world.root() + "/shot.png");
    // The pick has to be queued first, because the action asks for the file while it runs.
    world.prompter.queuePick(world.root() + "/shot.png");
    tool.actions().first()->trigger();
    EXPECT_EQ(tool.picture->pixmap().size(), QSize(64, 48));
    tool.actions().last()->trigger();
    EXPECT_FALSE(tool.isVisible());
}

TEST(AdminChecklistPage, TheListsAreLoadedWhenShownAndKeepTheirMoves)
{
    TestWorld world;
    auto context = world.makeContext();
    world.useLibrary(*context);
    {
        // The block ends the first page before the second is built, so the second can't take its
        // rows from the first one's widgets.
        admin::AdminChecklistPage page(*context);
        // The page fills its lists when it is told that the console is shown, so this comes before
        // any use of them.
        page.consoleShown();
        for (const QString &task : {"upload maps", "check tickets", "  "}) {
            page.Edit76->setText(task);
            page.addButton->click();
        }
        EXPECT_EQ(items(page.ListBox17), QStringList({"upload maps", "check tickets"}));
        EXPECT_EQ(page.Edit76->text(), "  "); // nothing added, the field stays
        // The button works on the selected row, so the row is set first.
        page.ListBox17->setCurrentRow(0);
        page.doneButton->click();
        EXPECT_EQ(items(page.ListBox18), QStringList({"upload maps"}));
    }
    admin::AdminChecklistPage restarted(*context);
    restarted.consoleShown();
    EXPECT_EQ(items(restarted.ListBox17), QStringList({"check tickets"}));
    EXPECT_EQ(items(restarted.ListBox18), QStringList({"upload maps"}));
    restarted.ListBox17->setCurrentRow(0);
    restarted.deleteSelectedUndone();
    // Only "upload maps" is left by now, in the done list, and it moves back to the undone one.
    restarted.allUndoneButton->click();
    EXPECT_EQ(items(restarted.ListBox17), QStringList({"upload maps"}));
    EXPECT_TRUE(items(restarted.ListBox18).isEmpty());
}

TEST(StatPage, TheResultListIsTheSameEachTime)
{
    TestWorld world;
    auto context = world.makeContext();
    admin::StatPage page(*context);
    page.Memo15->setPlainText("12\n12\n7");
    // The second click must replace the rows of the first, not add to them.
    for (int i = 0; i < 2; ++i) {
        page.Button58->click();
        EXPECT_EQ(items(page.ListBox9), QStringList({"001 x Installed ModNr:7", "002 x Installed ModNr:12"}));
    }
}

TEST(AdminFileToolsPage, TheRootListsItsCategoriesAndTheCoordinatesToolIsAskedFor)
{
    TestWorld world;
    auto context = world.makeContext();
    admin::AdminFileToolsPage page(*context);
    // Only the first level counts as categories, so a and b are not listed. The folders are made
    // in reverse order to show that the list is sorted.
    for (const QString &folder : {"Sounds/a", "Crosshairs/b"})
        QDir().mkpath(world.root() + "/archive/" + folder);
    writeBytes(world.root() + "/archive/readme.txt", "");
    world.prompter.queuePick(world.root() + "/archive");
    page.Button84->click();
    EXPECT_EQ(world.prompter.calls.last().caption, "Ordner auswählen");
    EXPECT_EQ(page.Edit70->text(), world.root() + "/archive");
    EXPECT_EQ(items(page.ListBox13), QStringList({"Crosshairs", "Sounds"}));

    // The page doesn't open the tool itself. It sends a signal with the object name of the window
    // it wants, the one CoordinatesWindow carries.
    QSignalSpy requested(&page, &admin::AdminPage::windowRequested);
    page.Button86->click();
    // Stops the test here if no signal came, since first() needs a non-empty list.
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.first().first().toString(), "TForm20");
}
