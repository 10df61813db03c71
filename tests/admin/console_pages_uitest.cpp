#include "admin/clean_up_lists.h"
#include "admin/preset_lists.h"
#include "admin/ui/delete_files_page.h"
#include "admin/ui/preset_page.h"
#include "admin/ui/user_support_page.h"
#include "admin/user_support.h"
#include "library/ui/picture_view.h"
#include "operator_world.h"
#include "support/ui/choice_group.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

TEST(UserSupportPage, TheListLoadsOnTheLabelAndATicketShowsItsTextAndPicture)
{
    OperatorWorld w;
    w.putOnServer("pythoncat.txt", {"h0", "h1", "h2", "h3", "h4", "Alice-1"}, support::TextEncoding::Utf16LE);
    w.putOnServer("Alice-1.log", {"Problem CAT:", "Crash", "Upload Text FROM THE USER:", "help"});
    QImage shot(30, 20, QImage::Format_RGB32);
    shot.fill(Qt::green);
    shot.save(w.onServer("Alice-1.bmp"), "BMP");

    admin::UserSupportPage page(*w.context);
    EXPECT_FALSE(page.ListBox4->isEnabled());
    EXPECT_FALSE(page.Button76->isEnabled()); // no rebuild without the library's engines
    QTest::mouseClick(page.Label46, Qt::LeftButton);
    waitIdle(page.support());
    EXPECT_TRUE(page.ListBox4->isEnabled());
    EXPECT_EQ(page.ListBox4->count(), 6);
    EXPECT_EQ(page.RadioGroup9->itemIndex(), 0); // "ON"

    page.ListBox4->setCurrentRow(2); // a head line: nothing
    EXPECT_FALSE(page.support().busy());
    page.Image10->clicked();
    EXPECT_EQ(w.messages().last(), "Select a entry");

    page.ListBox4->setCurrentRow(5);
    waitIdle(page.support());
    EXPECT_EQ(page.Memo22->toPlainText(), "Category: Crash\nTEXT from User: \nhelp");
    EXPECT_FALSE(page.Image10->isEmpty());
    EXPECT_EQ(page.chosenTicket(), "Alice-1");
}

TEST(DeleteFilesPage, ButtonsWaitForTheListsAndAVersionChoice)
{
    OperatorWorld w;
    w.putOnServer("versiondelete.txt", {"1.4.0.0"});
    admin::DeleteFilesOnUserPcPage page(*w.context);
    EXPECT_FALSE(page.Button81->isEnabled());
    EXPECT_FALSE(page.Button90->isEnabled());
    EXPECT_FALSE(page.Button91->isEnabled());
    EXPECT_TRUE(page.Memo21->isReadOnly());
    EXPECT_TRUE(page.Memo21->toPlainText().contains("(IF THE FILE LIST EMPTY... The Function is disabled for Users)"));

    page.Button80->click();
    waitIdle(page.lists());
    EXPECT_EQ(w.messages(), QStringList({"No DeleteFile on Server found"}));
    EXPECT_TRUE(page.Button81->isEnabled());
    EXPECT_TRUE(page.Button90->isEnabled());
    EXPECT_EQ(items(page.ListBox14), QStringList({"1.4.0.0"}));

    page.Edit72->setText("1.3.0.0");
    page.Button90->click();
    waitIdle(page.lists());
    EXPECT_EQ(items(page.ListBox14), QStringList({"1.4.0.0", "1.3.0.0"}));
    page.ListBox14->setCurrentRow(0);
    ASSERT_TRUE(page.Button91->isEnabled());
    page.Button91->click();
    waitIdle(page.lists());
    EXPECT_EQ(w.serverLines("versiondelete.txt"), QStringList({"1.3.0.0"}));
    EXPECT_EQ(items(page.ListBox14), QStringList({"1.3.0.0"}));

    page.Memo20->setPlainText("res_mods\\old.pyc");
    page.Button81->click();
    waitIdle(page.lists());
    EXPECT_EQ(w.serverLines("DeleteList.txt"), QStringList({"res_mods\\old.pyc"}));
}

TEST(PresetPage, ChoosingAPresetEnablesItsActions)
{
    OperatorWorld w;
    w.putOnServer("eap.eap", {"Pro", "Starter"});
    w.putOnServer("Pro.eal", {"12", "40"});
    w.putOnServer("Pro.des", {"For the pros"});
    writeBytes(w.data("Admin/AdminInfoMemo.txt"), "remember");
    admin::PresetPage page(*w.context);
    page.consoleShown();
    EXPECT_EQ(page.Memo19->toPlainText(), "remember");
    for (QWidget *off : std::initializer_list<QWidget *> {page.Button66, page.choiceFileButton, page.ComboBox9,
             page.Button71, page.Button72, page.Button73, page.Button74, page.Button75})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();

    page.Button65->click();
    waitIdle(page.lists());
    EXPECT_EQ(items(page.ListBox11), QStringList({"Pro", "Starter"}));
    page.ListBox11->setCurrentRow(0);
    waitIdle(page.lists());
    EXPECT_EQ(page.Memo16->toPlainText(), "12\n40");
    EXPECT_EQ(page.Memo17->toPlainText(), "For the pros");
    for (QWidget *on : std::initializer_list<QWidget *> {
             page.Button66, page.choiceFileButton, page.ComboBox9, page.Button71, page.Button74, page.Button75})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    EXPECT_FALSE(page.Button72->isEnabled()); // after "Load ACTIVE MODS" only
    EXPECT_FALSE(page.Button73->isEnabled()); // after an XVM set choice only

    writeBytes(w.data("INF_ACTIVE/7.inf"), "");
    page.Button71->click();
    waitIdle(page.lists());
    EXPECT_EQ(page.Memo16->toPlainText(), "7");
    EXPECT_EQ(w.serverLines("Pro.eal"), QStringList({"7"}));
    EXPECT_TRUE(page.Button72->isEnabled());

    page.Memo19->setPlainText("new notice");
    EXPECT_EQ(readBytes(w.data("Admin/AdminInfoMemo.txt")), "new notice");

    page.removeButton->click();
    waitIdle(page.lists());
    EXPECT_EQ(items(page.ListBox11), QStringList({"Starter"}));
    EXPECT_TRUE(page.Memo16->toPlainText().isEmpty());
    EXPECT_FALSE(page.Button66->isEnabled());
    EXPECT_FALSE(w.onServerExists("Pro.eal"));
}
