/*
 * Drives two operator pages, the XVM options and the language editor, through their real widgets
 * and checks button states, editor texts and the files that end up on the server. Each test builds
 * its own world, which owns the page and the context the page works on. Server files are put in
 * place before the choice or click that reads them. Such an action is followed by waitIdle,
 * because the results may be checked only once the page's worker has finished.
 */
#include "operator_world.h"

#include "admin/ui/language_page.h"
#include "admin/ui/xvm_options_page.h"
#include "admin/ui/xvm_page_names_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Builds one settings record of 34 lines: 6 leading ones with the caption first, 18 empty,
// "Default" with 5 empty, and 4 times "R". Records are joined without a separator, so a changed
// line count would shift each record that follows.
QStringList record(const QString &caption)
{
    QStringList lines {caption, "Radiogroup", "login.xc", "\"saveLastServer\":", "on", "\"saveLastServer\": true"};
    lines += QStringList(18, QString());
    lines << "Default"
          << ""
          << ""
          << ""
          << ""
          << "";
    lines += QStringList(4, "R");
    return lines;
}

struct XvmPageWorld : OperatorWorld
{
    admin::XvmOptionsPage page {*context};

    void choose(QComboBox *box, const QString &text)
    {
        // findText gives -1 for an unknown text, which clears the selection instead of failing, so
        // a misspelt choice shows up only in later expectations.
        box->setCurrentIndex(box->findText(text));
        waitIdle(page.editor());
    }
    void click(QPushButton *button)
    {
        // click() does nothing on a disabled button, so that is reported here. The assertion
        // leaves only this helper; the calling test runs on.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        button->click();
        waitIdle(page.editor());
    }
};

struct LanguagePageWorld : OperatorWorld
{
    // The base class is constructed first, so context already exists when the page is built from
    // it.
    admin::LanguagePage page {*context};
    int xvmOpened = 0;

    LanguagePageWorld()
    {
        putOnServer("Langcat.txt", {"German"});
        putOnServer("German.lang", {"//StartButton", "Spiel starten"}, support::TextEncoding::Utf16LE);
        admin::LanguageHooks hooks;
        hooks.templateTexts = [] { return admin::LanguageTemplateTexts {{"Sounds", "Tools"}, "Categories", "Done"}; };
        hooks.localCatalogue = [] {
            return QStringList {"Battle Sound,1,Sounds,01.12.2026 10:00", "Skin A,2,Skins,01.12.2026 10:00"};
        };
        hooks.singleCategories = [] { return QStringList {"Skins"}; };
        // The hook keeps a pointer to this world, which therefore must not be copied or moved.
        hooks.openAndCloseXvmSettings = [this] { ++xvmOpened; };
        page.setHooks(hooks);
    }
    void clickLabel(QLabel *label)
    {
        // A QLabel has no click() of its own, so a real mouse event is sent.
        QTest::mouseClick(label, Qt::LeftButton);
        waitIdle(page.admin());
    }
};

} // namespace

TEST(XvmOptionsPage, ButtonsFollowTheChoicesAndALoad)
{
    XvmPageWorld w;
    w.putOnServer("xvmsettingsDefault.txt", record("Server") + record("Clock"));
    for (QPushButton *b : {w.page.deleteConfigButton, w.page.pageNameButton, w.page.loadButton, w.page.cleanButton,
             w.page.applyButton, w.page.uploadButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_EQ(w.page.ComboBox4->count(), 9);
    EXPECT_EQ(w.page.configSetField->text(), "default");
    EXPECT_TRUE(w.page.configSetField->isHidden());

    w.choose(w.page.ComboBox8, "Default");
    EXPECT_TRUE(w.page.pageNameButton->isEnabled());
    EXPECT_TRUE(w.page.deleteConfigButton->isEnabled());
    // A configuration set alone is not enough to load; a number from ComboBox4 is needed too.
    EXPECT_FALSE(w.page.loadButton->isEnabled());
    EXPECT_EQ(w.page.configSetField->text(), "Default");
    w.choose(w.page.ComboBox4, "1");
    w.click(w.page.loadButton);
    EXPECT_TRUE(w.page.uploadButton->isEnabled());
    EXPECT_TRUE(w.page.applyButton->isEnabled());
    // Two joined records, 68 lines, must come back as two entries named by their captions.
    ASSERT_EQ(w.page.ListBox2->count(), 2);
    EXPECT_EQ(w.page.ListBox2->item(1)->text(), "Clock");

    // Item views take mouse events on their viewport, and visualItemRect is given in the
    // viewport's coordinates.
    QTest::mouseClick(w.page.ListBox2->viewport(), Qt::LeftButton, {},
        w.page.ListBox2->visualItemRect(w.page.ListBox2->item(1)).center());
    waitIdle(w.page.editor());
    EXPECT_EQ(w.page.Edit51->text(), "Clock");
    EXPECT_TRUE(w.page.userInput->isChecked());
    // "on" is the fifth line of the record.
    EXPECT_EQ(w.page.names[0]->text(), "on");

    // What was loaded belongs to choice 1, so moving to 2 without a new load must take the upload
    // away.
    w.choose(w.page.ComboBox4, "2");
    EXPECT_FALSE(w.page.uploadButton->isEnabled());
}

TEST(XvmOptionsPage, TypingFakeFillsThePlaceholders)
{
    XvmPageWorld w;
    // Typed key by key because setText would not emit textEdited.
    QTest::keyClicks(w.page.Edit51, "FAKE");
    EXPECT_EQ(w.page.Edit49->text(), "FAKEFILE");
    EXPECT_EQ(w.page.Edit50->text(), "FAKENAME");
    EXPECT_EQ(w.page.names[0]->text(), "FAKEAA");
    EXPECT_EQ(w.page.lines[0]->text(), "FAKEBB");
    EXPECT_EQ(w.page.names[1]->text(), "FAKECC");
    EXPECT_EQ(w.page.lines[1]->text(), "FAKEDD");
    EXPECT_TRUE(w.page.userInput->isChecked());
    EXPECT_EQ(w.page.Edit51->text(), "FAKE");
}

TEST(XvmOptionsPage, ThePageNameEditorLoadsAndSavesTheSetsCaptions)
{
    XvmPageWorld w;
    admin::XvmPageNamesWindow *editor = w.page.pageNamesWindow();
    EXPECT_EQ(editor->objectName(), "TForm7");
    EXPECT_EQ(editor->windowTitle(), "xvm cats");
    EXPECT_EQ(editor->size(), QSize(282, 316));
    EXPECT_EQ(editor->Label1->text(), "Max 9 cat's + 9x3 Sub Cat Labels (Line 10 = SubMenu 1)");
    // 9 main captions and 9 x 3 sub captions make 36 lines.
    ASSERT_EQ(editor->lines().size(), 36);
    EXPECT_EQ(editor->lines().mid(0, 4), QStringList({"1 test", "2 test", "3 test", "4"}));

    w.putOnServer("xvmcatDefault.txt", {"Main", "Sights"});
    w.choose(w.page.ComboBox8, "Default");
    w.click(w.page.pageNameButton);
    EXPECT_TRUE(editor->isVisible());
    // Loading replaces all 36 preset lines; none of them may remain behind the two from the
    // server.
    EXPECT_EQ(editor->lines(), QStringList({"Main", "Sights"}));
    editor->Button1->click();
    waitIdle(w.page.editor());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(w.serverLines("xvmcatDefault.txt").size(), 37); // two lines and 35 empty ones
    EXPECT_EQ(w.messages(), QStringList({"OK, uploaded"}));
}

TEST(LanguagePage, RefreshChooseTypeAndUpload)
{
    LanguagePageWorld w;
    EXPECT_FALSE(w.page.Button26->isEnabled());
    EXPECT_FALSE(w.page.Button27->isEnabled());
    EXPECT_TRUE(w.page.Button28->isEnabled());
    EXPECT_EQ(w.page.SpinEdit3->value(), 10);
    EXPECT_EQ(w.page.Memo11->font().family(), "Times New Roman");

    w.clickLabel(w.page.Label44);
    ASSERT_EQ(w.page.ListBox3->count(), 1);
    EXPECT_TRUE(w.page.Button26->isEnabled());

    // The answer has to be queued before the click that raises the question.
    w.world.prompter.queueAnswer(support::Prompter::Yes);
    QTest::mouseClick(w.page.ListBox3->viewport(), Qt::LeftButton, {},
        w.page.ListBox3->visualItemRect(w.page.ListBox3->item(0)).center());
    waitIdle(w.page.admin());
    EXPECT_EQ(w.page.Edit57->text(), "German");
    EXPECT_EQ(admin::EditorLines(w.page.Memo11), QStringList({"//StartButton", "Spiel starten"}));
    EXPECT_EQ(w.page.admin().selected(), 0);

    // Typing a name deselects the list: the upload adds a new language.
    w.page.Edit57->clear();
    QTest::keyClicks(w.page.Edit57, "Dutch");
    EXPECT_EQ(w.page.admin().selected(), -1);
    w.page.Button26->click();
    waitIdle(w.page.admin());
    EXPECT_EQ(w.serverLines("Langcat.txt"), QStringList({"German", "Dutch"}));
    // The editor still holds the German text, so the new language starts as a copy of it.
    EXPECT_EQ(w.serverLines("Dutch.lang"), QStringList({"//StartButton", "Spiel starten"}));
    EXPECT_EQ(w.page.ListBox3->count(), 2);
    EXPECT_EQ(w.page.ListBox3->currentItem()->text(), "Dutch");

    w.page.SpinEdit3->setValue(14);
    EXPECT_EQ(w.page.Memo11->font().pointSize(), 14);
    EXPECT_EQ(w.page.Memo18->font().pointSize(), 14);
}

TEST(LanguagePage, TheTemplateAndTheMissedModNamesFillTheEditors)
{
    LanguagePageWorld w;
    // Answering No must leave both the editor and the XVM settings untouched.
    w.world.prompter.queueAnswer(support::Prompter::No);
    w.page.Button28->click();
    EXPECT_TRUE(w.page.Memo11->toPlainText().isEmpty());
    EXPECT_EQ(w.xvmOpened, 0);
    w.world.prompter.queueAnswer(support::Prompter::Yes);
    w.page.Button28->click();
    const QStringList lines = admin::EditorLines(w.page.Memo11);
    // The template's categories are numbered from 1, each marker followed by its text; the
    // unnumbered marker then carries the "Categories" caption. Only the first seven lines are
    // compared.
    EXPECT_EQ(
        lines.mid(0, 7), QStringList({"//MainCat1", "Sounds", "//MainCat2", "Tools", "//MainCat", "Categories", ""}));
    EXPECT_EQ(w.xvmOpened, 1);
    EXPECT_EQ(w.messages().last(), "If you click Yes... it load the ACTUAL USED language into texteditor");

    // The second click must not list the name twice.
    w.page.Button77->click();
    w.page.Button77->click();
    // "Skin A" is absent: its category, Skins, is the one the singleCategories hook returns.
    EXPECT_EQ(admin::EditorLines(w.page.Memo18), QStringList({"Battle Sound", ""}));
}
