/*
 * Edits one option and a page name through the console's editor, uploads both, then loads the same
 * set through the player's side and compares what its view shows. Each editor step is followed by
 * waitIdle(), because the next one builds on its result.
 */
#include "admin/xvm_editor.h"
#include "support/threads.h"
#include "xvm_fixture.h"

#include <gtest/gtest.h>

namespace {

void waitIdle(const admin::XvmEditor &editor)
{
    EXPECT_TRUE(support::waitUntil([&] { return !editor.busy(); }, 10));
    // Handles what is still queued once busy() has turned false.
    processEvents();
}

} // namespace

// What the console's editor uploads is what the players' XVM settings window loads.
TEST(XvmEditorPublished, ThePlayersWindowShowsTheEditedPage)
{
    XvmWorld w;
    w.installSet();
    w.serveCatalogue({Setting {"Old caption"}});

    admin::XvmEditor editor(*w.context);
    editor.chooseSet("Default");
    editor.choosePage(1);
    editor.Load();
    waitIdle(editor);
    ASSERT_EQ(editor.optionCaptions().size(), 20);

    editor.ChooseOption(0);
    waitIdle(editor);
    // Starting from the loaded record keeps the fields not set below as they were.
    admin::XvmOptionForm form = xvm::XvmOptionRecord::fromLines(editor.workingText(), 0);
    form.caption = "Remember the server";
    form.inputKind = admin::XvmInputKind;
    form.configSet = "Default";
    form.names[2] = "Maybe";
    form.lines[2] = "\"saveLastServer\": null";
    ASSERT_TRUE(editor.ApplyChanges(form));
    waitIdle(editor);
    editor.Upload();
    waitIdle(editor);
    QStringList names = categoryLines();
    names[0] = "Login";
    editor.SavePageNames(names);
    waitIdle(editor);
    // The exact list also fails on an additional message.
    EXPECT_EQ(w.messages(), QStringList({"SAVE CHANGES OK", "OK", "OK, uploaded"}));

    ASSERT_TRUE(w.xvm->LoadXvmSettings("Default"));
    // The view counts from 1: option 0 is group 1, and names[0] is tab 1.
    EXPECT_EQ(w.view.groups[1].caption, "Remember the server");
    EXPECT_EQ(w.view.groups[1].alternatives, QStringList({"ON", "OFF", "Maybe"}));
    EXPECT_EQ(w.view.tabs.value(1), "Login");
    EXPECT_FALSE(w.view.groups.contains(2)); // the "FAKE" slots stay hidden
}
