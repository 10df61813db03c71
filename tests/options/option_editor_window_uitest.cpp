/*
 * Drives the editor window through its widgets, as a publisher would, and checks their state and
 * the template written to disk. Choosing an option loads the block of its first alternative into
 * the fields, choosing an alternative loads that one, and the save button writes the fields back.
 * Selector indexes count from 0 but options and alternatives from 1, so index 2 of the option
 * selector is option 3. Pickers and messages go through the test world's prompter, so no dialog
 * waits for an answer.
 */
#include "options/ui/option_editor_window.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The members stand in order of dependence: the context is made from the world and the window from
// the context. Destruction runs the other way round, so the window goes first.
struct WindowWorld
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    QString publish = world.root() + "/publish";
    std::unique_ptr<options::OptionEditorWindow> window;

    WindowWorld()
    {
        world.useLibrary(*context);
        QDir().mkpath(publish + "/res_mods");
        // Made here and not in a member initialiser, which would run before the library is in use
        // and the publish folder exists.
        window = std::make_unique<options::OptionEditorWindow>(*context);
    }
    bool open(const QString &n) { return window->openFor({n, "Mod " + n, publish + "/res_mods"}); }
    QStringList templateOf(const QString &n) const
    {
        return support::TextFile::read(context->DataDir + "Admin/Templates/" + n + ".opt3").lines;
    }
};

} // namespace

// Widgets are enabled in stages: without a mod the whole page is off, with a mod the page is on
// but the block's fields are not, and an option turns those on.
TEST(OptionEditorWindow, OneOptionPageWithNothingChosenUntilAnOptionIs)
{
    WindowWorld w;
    options::OptionEditorWindow &window = *w.window;
    EXPECT_EQ(window.objectName(), "TForm13");
    EXPECT_TRUE(window.windowTitle().startsWith("Mod OPTIONS - v3 ( 20 Options  per Mod"));
    ASSERT_EQ(window.pages->count(), 1);
    EXPECT_EQ(window.pages->tabText(0), "OPT V3");
    EXPECT_EQ(window.optionSelector->count(), 20);
    EXPECT_EQ(window.preselection->itemText(0), "NON DEFAULT");
    EXPECT_FALSE(window.pages->widget(0)->isEnabled()); // no mod yet

    ASSERT_TRUE(w.open("517"));
    EXPECT_TRUE(window.pages->widget(0)->isEnabled());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.youEditLabel->text(), "YOU EDIT: 517.opt3    /    Mod 517");
    EXPECT_TRUE(window.enabledBox->isChecked());
    EXPECT_FALSE(window.optionTitle->isEnabled());
    EXPECT_FALSE(window.alternativeSelector->isEnabled());
    EXPECT_FALSE(window.preselection->isEnabled());

    window.optionSelector->setCurrentIndex(2);
    EXPECT_TRUE(window.optionTitle->isEnabled());
    // Alternative 1 is chosen along with the option, without a call on its selector.
    EXPECT_EQ(window.alternativeSelector->currentIndex(), 0);
    EXPECT_TRUE(window.preselection->isEnabled());
    window.alternativeSelector->setCurrentIndex(1);
    EXPECT_FALSE(window.preselection->isEnabled()); // only alternative 1 carries it
}

// Text left over from the first mod would be written into the second by the next save, so
// reopening has to clear both selectors and the fields.
TEST(OptionEditorWindow, ReopenedForAnotherModItStartsAfresh)
{
    WindowWorld w;
    options::OptionEditorWindow &window = *w.window;
    ASSERT_TRUE(w.open("517"));
    window.optionSelector->setCurrentIndex(2);
    window.optionTitle->setText("Paintball Color");
    window.alternativeName->setText("Green");
    window.row(1).target->setText("res_mods/a.xml");
    QTest::mouseClick(window.saveButton, Qt::LeftButton);
    EXPECT_EQ(w.world.prompter.texts(), QStringList({" OK saved "}));
    EXPECT_TRUE(window.saveButton->isEnabled());
    // Offset 2 is the name line of the block, here option 3, alternative 1, which selector index 2
    // brought up.
    EXPECT_EQ(w.templateOf("517").at(options::BlockStart(3, 1) + 2), "Green");

    ASSERT_TRUE(w.open("518"));
    EXPECT_EQ(window.optionSelector->currentIndex(), -1);
    EXPECT_EQ(window.alternativeSelector->currentIndex(), -1);
    EXPECT_EQ(window.optionTitle->text(), "");
    EXPECT_EQ(window.alternativeName->text(), "");
    EXPECT_EQ(window.row(1).target->text(), "");
    // With no option chosen the click saves no block; only the first line of the template may hold
    // text.
    QTest::mouseClick(window.saveButton, Qt::LeftButton);
    EXPECT_EQ(w.templateOf("518").mid(1).join(""), "");

    // Back to the first: its block loads as saved.
    ASSERT_TRUE(w.open("517"));
    window.optionSelector->setCurrentIndex(2);
    EXPECT_EQ(window.optionTitle->text(), "Paintball Color");
    EXPECT_EQ(window.alternativeName->text(), "Green");
    EXPECT_EQ(window.row(1).target->text(), "res_mods/a.xml");
}

TEST(OptionEditorWindow, WithoutPublishedFolderItStaysClosed)
{
    WindowWorld w;
    EXPECT_FALSE(w.window->openFor({"517", "Mod", ""}));
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.world.prompter.texts(), QStringList({"NO mods / res_mods Folder!"}));
}

// The action governs its own row: 1 edits text and shows the line number, 2 replaces a file, hides
// the line number and makes a click on the new value open the picker.
TEST(OptionEditorWindow, TheActionDecidesTheLineNumberAndTheFilePicker)
{
    WindowWorld w;
    options::OptionEditorWindow &window = *w.window;
    ASSERT_TRUE(w.open("517"));
    window.optionSelector->setCurrentIndex(2);
    const auto &row = window.row(2);

    row.lineNumber->setText("5");
    // Changing the action discards the line number typed under the former one, so the 5 must be
    // gone.
    row.action->setCurrentIndex(1); // "Edit a File (String Replace)"
    // isVisibleTo() asks whether the field is hidden within the window, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(row.lineNumber->isVisibleTo(&window));
    EXPECT_EQ(row.lineNumber->text(), "");
    row.lineNumber->setText("5");

    QTest::mouseClick(row.newValue, Qt::LeftButton); // not a file replacement: no picker
    EXPECT_TRUE(w.world.prompter.calls.isEmpty());

    row.action->setCurrentIndex(2);
    EXPECT_FALSE(row.lineNumber->isVisibleTo(&window));
    writeBytes(w.world.root() + "/red.xml", "red");
    w.world.prompter.queuePick(w.world.root() + "/red.xml");
    QTest::mouseClick(row.newValue, Qt::LeftButton);
    // window.row() counts from 1 like the folders: option 3, alternative 1 and row 2 give 3/1/2.
    EXPECT_EQ(row.newValue->text(), "\\BreConfig\\F2R\\3\\1\\2\\red.xml");
    EXPECT_EQ(readBytes(w.publish + "/BreConfig/F2R/3/1/2/red.xml"), "red");

    QTest::mouseClick(row.newValue, Qt::LeftButton); // cancelled
    EXPECT_EQ(row.newValue->text(), "\\BreConfig\\F2R\\3\\1\\2\\red.xml");
    EXPECT_TRUE(QFileInfo::exists(w.publish + "/BreConfig/F2R/3/1/2/red.xml"));
}

TEST(OptionEditorWindow, ThePreviewShowsTheAlternativesPicture)
{
    WindowWorld w;
    options::OptionEditorWindow &window = *w.window;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // QImage::save() makes no folders, so this one must exist first. The picture is a real one
    // because the preview has to decode it.
    QDir().mkpath(w.context->DataDir + "Admin/TemplatesIMG");
    ASSERT_TRUE(picture.save(w.context->DataDir + "Admin/TemplatesIMG/517-OPT123.jpg"));
    ASSERT_TRUE(w.open("517"));

    window.optionSelector->setCurrentIndex(11);
    // Option 12 opens on alternative 1, for which no picture exists.
    EXPECT_TRUE(window.preview->pixmap().isNull());
    window.alternativeSelector->setCurrentIndex(2);
    EXPECT_FALSE(window.preview->pixmap().isNull());
    // Alternative 4 has no picture either; the preview must be cleared, not keep showing that of
    // alternative 3.
    window.alternativeSelector->setCurrentIndex(3);
    EXPECT_TRUE(window.preview->pixmap().isNull());
}
