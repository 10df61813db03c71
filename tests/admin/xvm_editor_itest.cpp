/*
 * Works the editor of option pages against a test server: a page is loaded into a working text,
 * changed in records of 34 lines and written back. Applying a form changes the working text only,
 * apart from new pictures, and needs a later Upload, whereas deleting, blanking and moving an
 * option reach the server at once. The tests therefore compare both sides, the editor's text and
 * the server's file. XvmWorld chooses a set first, because loading without one is refused, and its
 * helpers wait for the editor to become idle after each step.
 */
#include "operator_world.h"

#include "admin/xvm_editor.h"
#include "support/scripted_prompter.h"

#include <QSignalSpy>

namespace {

using admin::XvmEditor;
using admin::XvmOptionForm;

// One setting of 34 lines: caption, input, target, search text, alternatives, set, pictures.
QStringList record(const QString &caption, const QString &picture1 = {}, const QString &picture2 = {})
{
    // Positions within a record are fixed: 0 to 3 hold caption, input, target and search text, 4
    // to 23 ten pairs of name and line, 24 the set, 25 and 26 the pictures, 27 to 29 are empty and
    // 30 to 33 reserved.
    QStringList lines {caption, "Radiogroup", "login.xc", "\"saveLastServer\":"};
    // All ten pairs are written although only two have text, because the lines after them are
    // found by position.
    for (int s = 1; s <= 10; ++s)
        lines << (s <= 2 ? caption + " alt " + QString::number(s) : QString())
              << (s <= 2 ? "\"saveLastServer\": " + QString::number(s) : QString());
    lines << "Default" << picture1 << picture2 << ""
          << ""
          << "";
    lines << "R7"
          << "R8"
          << "R9"
          << "R10";
    return lines;
}

QStringList records(const QStringList &captions)
{
    QStringList lines;
    for (const QString &caption : captions)
        lines += record(caption);
    return lines;
}

struct XvmWorld : OperatorWorld
{
    XvmEditor editor {*context};

    XvmWorld() { editor.chooseSet("Default"); }

    void load(int page = 1)
    {
        editor.choosePage(page);
        editor.Load();
        waitIdle(editor);
    }
    void choose(int index)
    {
        editor.ChooseOption(index);
        waitIdle(editor);
    }
    XvmOptionForm chosenForm() const
    {
        return xvm::XvmOptionRecord::fromLines(editor.workingText(), editor.chosenOption() * 34);
    }
    bool apply(const XvmOptionForm &form)
    {
        // The result is false when the form was refused, in which case the working text has not
        // changed.
        const bool started = editor.ApplyChanges(form);
        waitIdle(editor);
        return started;
    }
    // Takes any editor action as a callable and returns only when the editor is idle, so server
    // files can be compared right after it.
    template <class Step> void run(Step step)
    {
        step();
        waitIdle(editor);
    }
    QStringList serverCaptions(const QString &name = "xvmsettingsDefault.txt") const
    {
        return admin::XvmOptionCaptions(serverLines(name));
    }
};

// Fills the fields that the form check insists on and one alternative; the other nine stay empty,
// which is allowed.
XvmOptionForm newForm(const QString &caption)
{
    XvmOptionForm form;
    form.caption = caption;
    form.inputKind = admin::XvmInputKind;
    form.target = "login.xc";
    form.searchText = "\"saveLastServer\":";
    form.names[0] = "on";
    form.lines[0] = "\"saveLastServer\": true";
    form.configSet = "Default";
    return form;
}

} // namespace

TEST(XvmEditor, EachPageLoadsItsOwnFileAndOnlyCompleteRecordsAreListed)
{
    XvmWorld w;
    // The file name of page 1 carries no number, while page 2 has its number before the set name.
    // The local copies below Admin follow the same pattern.
    w.putOnServer("xvmsettingsDefault.txt", records({"First page"}));
    w.putOnServer("xvmsettings2Default.txt", records({"Second page", "More"}));
    w.load(1);
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"First page"}));
    EXPECT_TRUE(QFileInfo::exists(w.data("Admin/tempxvmDefault.txt")));
    w.load(2);
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"Second page", "More"}));
    // Two records of 34 lines make 68.
    EXPECT_EQ(support::TextFile::read(w.data("Admin/tempxvm2Default.txt")).lines.size(), 68);
    EXPECT_TRUE(w.messages().isEmpty());

    // 690 lines: 20 records and ten lines that make no record.
    QStringList long20;
    for (int i = 0; i < 20; ++i)
        long20 += record("Option " + QString::number(i + 1));
    long20 += QStringList(10, "tail");
    ASSERT_EQ(long20.size(), 690);
    // 20 times 34 is 680, so the last ten of the 690 lines are too few for a record and must not
    // show up as a caption.
    EXPECT_EQ(admin::XvmOptionCaptions(long20).size(), 20);
    EXPECT_EQ(admin::XvmOptionCaptions(long20).last(), "Option 20");
}

TEST(XvmEditor, AMissingOrShortPageIsReported)
{
    XvmWorld w;
    QDir().mkpath(w.data("Admin"));
    // A local copy from an earlier load must not pass for the page when the server has none, so
    // the load has to remove it.
    support::TextFile::write(w.data("Admin/tempxvm3Default.txt"), {"stale"}, support::TextEncoding::Ansi);
    w.load(3);
    EXPECT_EQ(w.messages(), QStringList({"NO XVM Setting File found on Server... "}));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/tempxvm3Default.txt")));
    EXPECT_TRUE(w.editor.workingText().isEmpty());
    EXPECT_TRUE(w.editor.uploadAllowed()); // an empty page can be built and uploaded

    w.clearMessages();
    // Twelve lines are fewer than one record of 34: no caption is listed, but the text is kept.
    w.putOnServer("xvmsettingsDefault.txt", QStringList(12, "x"));
    w.load(1);
    ASSERT_EQ(w.messages().size(), 1);
    EXPECT_TRUE(w.messages().first().contains("no complete option")) << w.messages().first().toStdString();
    EXPECT_TRUE(w.editor.optionCaptions().isEmpty());
    EXPECT_EQ(w.editor.workingText().size(), 12); // kept for editing, nothing lost
}

TEST(XvmEditor, UploadWaitsForALoadOfTheChosenPageAndNeedsASet)
{
    XvmWorld w;
    w.putOnServer("xvmsettingsDefault.txt", records({"A"}));
    w.load(1);
    EXPECT_TRUE(w.editor.uploadAllowed());
    // The working text still belongs to page 1. Allowing an upload now would write it into the
    // file of page 2, so the choice alone withdraws the permission until a load has run.
    w.editor.choosePage(2);
    EXPECT_FALSE(w.editor.uploadAllowed());
    EXPECT_TRUE(w.editor.loadAllowed());
    w.run([&] { w.editor.Upload(); });
    EXPECT_FALSE(w.onServerExists("xvmsettings2Default.txt"));
    w.load(2); // absent: an empty page
    // Drops the message about the absent page, so that only the upload's answer is compared.
    w.clearMessages();
    w.run([&] { w.editor.Upload(); });
    EXPECT_EQ(w.messages(), QStringList({"OK"}));
    EXPECT_TRUE(w.onServerExists("xvmsettings2Default.txt"));

    XvmEditor other(*w.context);
    other.choosePage(1);
    w.clearMessages();
    // The refusal comes within the call itself, so there is nothing to wait for and the editor is
    // not busy afterwards.
    other.Load();
    EXPECT_EQ(w.messages(), QStringList({"XVM Config not selected?"}));
    EXPECT_FALSE(other.busy());
}

TEST(XvmEditor, ApplyChecksTheFormBeforeAnythingChanges)
{
    struct Case
    {
        std::function<void(XvmOptionForm &)> change;
        QString message;
    };
    // Each case spoils one field of a valid form and names the one message it must cause. The last
    // one sets the eighth alternative equal to the search text, which shows that the later
    // alternatives are checked too.
    const QList<Case> cases = {
        {[](XvmOptionForm &f) { f.inputKind.clear(); }, "Missing: Edit or Radiogroup ?"},
        {[](XvmOptionForm &f) { f.target.clear(); }, "Missing: File to Edit ?"},
        {[](XvmOptionForm &f) { f.searchText.clear(); }, "Missing: Text to Edit ?"},
        {[](XvmOptionForm &f) { f.caption.clear(); }, "Missing: Name of Option ?"},
        {[](XvmOptionForm &f) { f.configSet.clear(); }, "Missing: XVM CONFIG ?"},
        {[](XvmOptionForm &f) { f.lines[7] = f.searchText; }, "Not Possible: Text to edit is SAME = Text to replace"},
    };
    XvmWorld w;
    w.putOnServer("xvmsettingsDefault.txt", records({"A"}));
    w.load(1);
    for (const Case &c : cases) {
        w.clearMessages();
        XvmOptionForm f = newForm("New");
        c.change(f);
        EXPECT_FALSE(w.apply(f));
        EXPECT_EQ(w.messages(), QStringList({c.message}));
    }
    // Still one record after six refused forms.
    EXPECT_EQ(w.editor.workingText().size(), 34);
    // Empty alternative lines are allowed.
    EXPECT_EQ(admin::CheckXvmOptionForm(newForm("New")), "");
}

TEST(XvmEditor, ANewOptionIsAppendedWithItsPictureUploadedUnderItsFileName)
{
    XvmWorld w;
    w.putOnServer("xvmsettingsDefault.txt", records({"A"}));
    w.load(1);
    const QString picture = w.world.root() + "/pics/xvm1.jpg";
    const QByteArray bytes = randomBytes(900);
    writeBytes(picture, bytes);
    // No option is chosen, so applying the form appends a record instead of changing one.
    w.editor.CleanInput();
    w.editor.replacePicture(0, picture);
    ASSERT_TRUE(w.apply(newForm("New")));
    EXPECT_EQ(w.messages(), QStringList({"ADD NEW OPTION OK"}));
    const QStringList text = w.editor.workingText();
    ASSERT_EQ(text.size(), 68);
    EXPECT_EQ(text.at(34), "New");
    EXPECT_EQ(text.at(35), "Radiogroup");
    // The new record starts at 34, so its pictures are at 59 and 60. Only the file name is stored,
    // not the local path.
    EXPECT_EQ(text.at(34 + 25), "xvm1.jpg");
    EXPECT_EQ(text.at(34 + 26), "");
    // A new record gets its reserved lines filled in, unlike an edited one, which keeps what it
    // had.
    EXPECT_EQ(text.mid(34 + 30), QStringList({"RESERVE 7", "RESERVE 8", "RESERVE 9", "RESERVE 10"}));
    // The picture goes to the server when the form is applied, before the page itself is uploaded.
    EXPECT_EQ(w.serverBytes("xvm1.jpg"), bytes);
    // The name is cut at backslashes as well, so Windows paths work on other platforms.
    EXPECT_EQ(admin::PictureFileName("C:\\pics\\xvm1.jpg"), "xvm1.jpg");
    // The page file changes only by the upload; the list shows the option after the next load.
    EXPECT_EQ(w.serverCaptions(), QStringList({"A"}));
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"A", "New"}));
    w.clearMessages();
    w.run([&] { w.editor.Upload(); });
    w.load(1);
    EXPECT_EQ(w.serverCaptions(), QStringList({"A", "New"}));
}

TEST(XvmEditor, ChangingACaptionKeepsThePicturesAndEditsTheChosenRecord)
{
    XvmWorld w;
    QStringList page = record("Sight", "sight1.jpg", "sight2.png") + record("Other");
    // Index 38 now holds the same text as the first caption. A change made by searching for the
    // text, and not by position, could hit it, and the comparison from index 34 on would show
    // that.
    page[34 + 4] = "Sight"; // a later record's alternative name equals the first caption
    w.putOnServer("xvmsettingsDefault.txt", page);
    writeBytes(w.onServer("sight1.jpg"), randomBytes(300));
    QSignalSpy shown(&w.editor, &XvmEditor::pictureShown);
    // Choosing nothing before a load must not emit pictureShown, or the count of three further
    // down would not hold.
    w.choose(-1);
    w.load(1);
    w.choose(0);
    EXPECT_EQ(readBytes(w.data("Admin/DL1PIC.jpg")), w.serverBytes("sight1.jpg"));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/DL2PIC.jpg"))); // not on the server: box stays empty
    ASSERT_EQ(shown.count(), 3); // both emptied, then picture 1
    // The signal counts the picture boxes from 0, so picture 1 reports 0.
    EXPECT_EQ(shown.last().at(0).toInt(), 0);

    XvmOptionForm form = w.chosenForm();
    form.caption = "Sight renamed";
    ASSERT_TRUE(w.apply(form));
    EXPECT_EQ(w.messages(), QStringList({"SAVE CHANGES OK"}));
    const QStringList text = w.editor.workingText();
    EXPECT_EQ(text.at(0), "Sight renamed");
    EXPECT_EQ(text.at(25), "sight1.jpg");
    EXPECT_EQ(text.at(26), "sight2.png");
    EXPECT_EQ(text.at(30), "R7"); // the reserved lines of an edited record stay
    EXPECT_EQ(text.mid(34), page.mid(34)); // the later record is untouched
    // Changing a caption sends nothing to the server: the page waits for Upload, and no picture
    // was replaced.
    EXPECT_EQ(w.commands("STOR"), 0);

    // A removed picture empties its line.
    w.editor.removePicture(1);
    ASSERT_TRUE(w.apply(w.chosenForm()));
    EXPECT_EQ(w.editor.workingText().at(26), "");
    EXPECT_EQ(w.editor.workingText().at(25), "sight1.jpg");
}

TEST(XvmEditor, TheOptionMenuDeletesBlanksAndMovesRecords)
{
    XvmWorld w;
    w.putOnServer("xvmsettingsDefault.txt", records({"A", "B", "C"}));
    w.load(1);

    // No Upload follows here, yet the server's file must already lack the record, because the menu
    // actions store the page themselves.
    w.choose(0);
    w.run([&] { w.editor.DeleteOption(); });
    EXPECT_EQ(w.serverCaptions(), QStringList({"B", "C"}));
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"B", "C"}));

    // After the deletion index 0 is B, so B is the record that gets blanked.
    w.choose(0);
    w.run([&] { w.editor.ReplaceWithFake(); });
    // Blanking overwrites all 34 lines and keeps their number, so C stays at the same position,
    // which deleting would not ensure.
    EXPECT_EQ(w.serverLines("xvmsettingsDefault.txt").mid(0, 34), QStringList(34, "FAKE"));
    EXPECT_EQ(w.serverCaptions(), QStringList({"FAKE", "C"}));

    w.putOnServer("xvmsettingsDefault.txt", records({"A", "B", "C"}));
    w.load(1);
    w.choose(0);
    XvmOptionForm refused = w.chosenForm();
    refused.target.clear();
    w.clearMessages();
    // The form is checked before the record is moved; a refusal must leave the working text and
    // the server's page as they were.
    EXPECT_FALSE(w.editor.SetToEnd(refused));
    EXPECT_EQ(w.messages(), QStringList({"Missing: File to Edit ?"}));
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(w.serverCaptions(), QStringList({"A", "B", "C"}));

    w.clearMessages();
    // The chosen record is taken out at 0 and added at the end, turning A, B, C into B, C, A.
    w.run([&] { w.editor.SetToEnd(w.chosenForm()); });
    EXPECT_EQ(w.serverCaptions(), QStringList({"B", "C", "A"}));
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"B", "C", "A"}));
    // A is now the third record and starts at 68, so 98 is its first reserved line. It reads
    // "RESERVE 7" and not "R7" because a moved record is written like a new one.
    EXPECT_EQ(w.serverLines("xvmsettingsDefault.txt").at(68 + 30), "RESERVE 7");

    // With no option chosen the menu does nothing.
    const int stores = w.commands("STOR");
    w.run([&] { w.editor.DeleteOption(); });
    EXPECT_EQ(w.commands("STOR"), stores);
}

TEST(XvmEditor, PageNamesAreFilledTo44LinesAndTheSetFilesCanBeDeleted)
{
    XvmWorld w;
    QSignalSpy loaded(&w.editor, &XvmEditor::pageNamesLoaded);
    QSignalSpy saved(&w.editor, &XvmEditor::pageNamesSaved);
    w.putOnServer("xvmcatDefault.txt", {"Main", "Sights"});
    w.run([&] { w.editor.LoadPageNames(); });
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.first().first().toStringList(), QStringList({"Main", "Sights"}));

    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine << "Page " + QString::number(i);
    // Nine names are passed and 44 lines are stored, on the server and in the local copy alike, so
    // 35 lines are filled up.
    w.run([&] { w.editor.SavePageNames(nine); });
    EXPECT_EQ(w.messages(), QStringList({"OK, uploaded"}));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(w.serverLines("xvmcatDefault.txt").size(), 44);
    EXPECT_EQ(support::TextFile::read(w.data("Admin/xvmcatDefault.txt")).lines.size(), 44);

    w.clearMessages();
    w.run([&] { w.editor.DeleteConfig(); });
    EXPECT_EQ(w.messages(), QStringList({"OK deleted on Server"}));
    EXPECT_FALSE(w.onServerExists("xvmcatDefault.txt"));
    w.clearMessages();
    w.run([&] { w.editor.DeleteConfig(); }); // nothing there: the same answer
    EXPECT_EQ(w.messages(), QStringList({"OK deleted on Server"}));

    // This name has no set in it, and it is the file whose presence tells whether DeleteAll went
    // through.
    w.putOnServer("xvmsettings.txt", {"old"});
    w.putOnServer("xvmsettingsDefault.txt", records({"A"}));
    w.load(1);
    w.clearMessages();
    w.run([&] { w.editor.DeleteAll(); }); // no option chosen: nothing
    EXPECT_TRUE(w.messages().isEmpty());
    w.choose(0);
    // Answers are queued before the call because the question is asked during it. With No the
    // server's file must remain.
    w.world.prompter.queueAnswer(support::Prompter::No);
    w.run([&] { w.editor.DeleteAll(); });
    EXPECT_TRUE(w.onServerExists("xvmsettings.txt"));
    w.world.prompter.queueAnswer(support::Prompter::Yes);
    w.run([&] { w.editor.DeleteAll(); });
    EXPECT_FALSE(w.onServerExists("xvmsettings.txt"));
    // The question itself is recorded as a message, so it appears once for No and once for Yes,
    // followed by the report of the deletion.
    EXPECT_EQ(w.messages(),
        QStringList({"Sure? DELETE ALL XVM from SERVER ??", "Sure? DELETE ALL XVM from SERVER ??",
            "Deleted! Refresh now...."}));
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"A"}));
}

TEST(XvmEditor, PictureNamesFromTheServerStayInsideTheDataFolder)
{
    XvmWorld w;
    // The picture really exists one level up, so that a fetch, if it were tried, would succeed and
    // leave a local copy to be noticed.
    writeBytes(w.server.root() + "/Brelan4/escape.jpg", randomBytes(100));
    // One name climbs with a slash and the other with a backslash, since both forms must be
    // refused.
    w.putOnServer("xvmsettingsDefault.txt", record("A", "../escape.jpg", "..\\escape.jpg"));
    w.load(1);
    w.choose(0);
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/DL1PIC.jpg")));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/DL2PIC.jpg")));
    EXPECT_EQ(w.commands("RETR"), 1); // only the page file
}

TEST(XvmEditor, ThePagesTakeTurnsOnTheConsolesConnection)
{
    XvmWorld w;
    w.putOnServer("xvmsettingsDefault.txt", records({"A"}));
    // Both editors are built on the same context and so share its connection.
    admin::XvmEditor other(*w.context);
    other.chooseSet("Default");
    other.choosePage(1);
    w.editor.choosePage(1);
    // Called directly and not through the load helper, which would wait for the end; the first
    // load must still be running when the second editor tries.
    w.editor.Load();
    ASSERT_TRUE(w.editor.busy());
    other.Load(); // the connection is in use: refused, nothing runs beside the first load
    EXPECT_FALSE(other.busy());
    EXPECT_EQ(w.messages(), QStringList({"Please wait until the running server action has finished."}));
    waitIdle(w.editor);
    EXPECT_EQ(w.editor.optionCaptions(), QStringList({"A"}));
    // The same call goes through once the first editor is idle, so the refusal leaves nothing
    // blocked.
    other.Load();
    waitIdle(other);
    EXPECT_EQ(other.optionCaptions(), QStringList({"A"}));
}
