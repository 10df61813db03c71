/*
 * Exercises the editor of a mod's options file against a real folder tree and an FTP test server,
 * without a window. The calls build on each other: open() checks the mod and makes the replacement
 * folders, show() gives what heads the editor, selectOption() and selectAlternative() choose one
 * block, and saving, file picking and the picture calls then work on that block. Option 0 or
 * alternative 0 means that nothing is chosen. Results are judged by the template on disk, the
 * server's folder and the prompter's recorded messages, not only by what the editor returns.
 */
#include "option_editor_fixture.h"

#include <gtest/gtest.h>

using options::BlockStart;

TEST(OptionEditor, OpeningMakesTheReplacementTreeAndAFreshTemplate)
{
    EditorWorld w;
    options::OptionEditor editor(*w.context);
    EXPECT_EQ(editor.selectOption(1), ""); // nothing open yet: no option to choose
    EXPECT_EQ(editor.option(), 0);
    // save() reports false as well, since there is no mod yet whose template it could write.
    EXPECT_FALSE(editor.save(true, {}));
    ASSERT_TRUE(editor.open(w.mod));
    EXPECT_TRUE(QFileInfo(w.publish + "/BreConfig/F2R").isDir());
    EXPECT_TRUE(QFileInfo(w.publish + "/BreConfig/S2R").isDir());

    const auto shown = editor.show();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->enabled);
    EXPECT_EQ(shown->youEdit, "YOU EDIT: 517.opt3    /    Paintball");
    const QStringList lines = support::TextFile::read(w.templateOf("517")).lines;
    // One state line and 11000 lines for the blocks. They exist from the start, though empty, so a
    // block's lines can be reached by index.
    ASSERT_EQ(lines.size(), 11001);
    EXPECT_EQ(lines.first(), "ENABLED");
    EXPECT_EQ(lines.mid(1).join(""), "");
}

// open() must refuse before it touches the disk: each case gives one message and leaves no folder
// behind. A folder of spaces counts as none, and ".." is no number although it is not empty.
TEST(OptionEditor, RefusesAModWithoutNumberOrPublishedFolder)
{
    struct Case
    {
        QString modNumber, modsFolder, message;
    };
    const QList<Case> cases = {
        {"517", "", "NO mods / res_mods Folder!"},
        {"517", "   ", "NO mods / res_mods Folder!"},
        {"517", "res_mods", "NO mods / res_mods Folder!"}, // relative: the working folder's
        {"", "/x/res_mods", "No ID"},
        {"..", "/x/res_mods", "No ID"},
    };
    for (const Case &c : cases) {
        // A world per case keeps the recorded messages apart, so the list compared below holds
        // this case's alone.
        EditorWorld w;
        options::OptionEditor editor(*w.context);
        EXPECT_FALSE(editor.open({c.modNumber, "Paintball", c.modsFolder})) << c.modsFolder.toStdString();
        EXPECT_EQ(w.messages(), QStringList({c.message}));
        // The replacement tree goes beside the mods folder. For the relative "res_mods" that would
        // be the working folder, outside the publisher's tree.
        EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/BreConfig"));
        EXPECT_FALSE(QFileInfo::exists("/x"));
    }
}

// A block takes 52 lines: title, input kind and name at offsets 0 to 2, seven rows of four lines
// from offset 3, the preselection at 31 and twenty reserved lines from 32 to 51. The alternatives
// of an option follow one another, so with alternative 3 of option 8 at 3745, alternative 5 starts
// at 3745 + 2 * 52 = 3849.
TEST(OptionEditor, SavingOneBlockWritesItsLinesOnlyAndReadsBack)
{
    EditorWorld w;
    options::OptionDefinition existing = options::OptionDefinition::create();
    existing.setLine(0, "ENABLED");
    // Each line of the neighbouring block gets its own text, so a line that was overwritten or
    // shifted shows up in the comparison at the end.
    for (int line = 3745; line <= 3796; ++line) // option 8, alternative 3
        existing.setLine(line, "keep " + QString::number(line));
    // Offset 40 lies in the reserved part of the block to be saved. Saving has to empty it, not
    // merely leave it out.
    existing.setLine(3849 + 40, "reserved, cleared");
    QDir().mkpath(w.data("Admin/Templates"));
    existing.save(w.templateOf("517"));

    options::OptionEditor editor(*w.context);
    ASSERT_TRUE(editor.open(w.mod));
    ASSERT_TRUE(editor.show());
    EXPECT_EQ(editor.selectOption(8), "");
    editor.selectAlternative(5);
    options::EditorBlock fields;
    fields.title = "Paintball Color";
    fields.inputKind = 1;
    fields.name = "Green";
    // A row is stored as action, new value, target and line number. Index 1 starts at 3849 + 3 + 1
    // * 4 = 3856.
    fields.rows[1] = {1, "color=green", "res_mods/VNWOTVERSION/a.xml", "12"};
    // Row indexes count from 0 but the folders from 1, so rows[6] uses folder 7. Its lines start
    // at 3849 + 3 + 6 * 4 = 3876.
    fields.rows[6] = {2, "\\BreConfig\\F2R\\8\\5\\7\\b.dds", "res_mods/b.dds", ""};
    fields.preselection = 3;
    // The first argument is the enabled state, which becomes the file's first line: false turns
    // ENABLED into DISABLED.
    ASSERT_TRUE(editor.save(false, fields));
    EXPECT_EQ(w.messages(), QStringList({" OK saved "}));

    const QStringList lines = support::TextFile::read(w.templateOf("517")).lines;
    ASSERT_EQ(BlockStart(8, 5), 3849);
    EXPECT_EQ(lines.at(0), "DISABLED");
    EXPECT_EQ(lines.mid(3849, 3), QStringList({"Paintball Color", "1", "Green"})); // title, input kind, name
    // An untouched row is written as action 0 and three empty lines. The slice from 3852 therefore
    // holds row 0, then row 1.
    EXPECT_EQ(
        lines.mid(3852, 8), QStringList({"0", "", "", "", "1", "color=green", "res_mods/VNWOTVERSION/a.xml", "12"}));
    EXPECT_EQ(lines.mid(3876, 4), QStringList({"2", "\\BreConfig\\F2R\\8\\5\\7\\b.dds", "res_mods/b.dds", ""}));
    EXPECT_EQ(lines.at(3849 + 31), "3");
    EXPECT_EQ(lines.mid(3849 + 32, 20).join(""), "");
    for (int line = 3745; line <= 3796; ++line)
        EXPECT_EQ(lines.at(line), "keep " + QString::number(line));

    // What was saved is what the block shows again, in this editor and in a fresh one.
    options::OptionEditor again(*w.context);
    ASSERT_TRUE(again.open(w.mod));
    ASSERT_TRUE(again.show());
    again.selectOption(8);
    const options::EditorBlock read = again.selectAlternative(5);
    EXPECT_EQ(read.title, "Paintball Color");
    EXPECT_EQ(read.name, "Green");
    EXPECT_EQ(read.rows[1].action, 1);
    EXPECT_EQ(read.rows[1].lineNumber, "12");
    EXPECT_EQ(read.rows[6].newValue, "\\BreConfig\\F2R\\8\\5\\7\\b.dds");
    EXPECT_EQ(read.preselection, 3);
}

// A stored number is plain text and may hold anything, while each list has its own range. An
// action that cannot be shown becomes 0; input kind and preselection become nullopt. So 7 is
// beyond the actions and input kinds but still a preselection, and 11 is beyond all three.
TEST(OptionEditor, NumbersTheListsCannotShowFallBack)
{
    struct Case
    {
        QString stored;
        int action; // what the row shows
        std::optional<int> inputKind, preselection; // nullopt: the list keeps its choice
    };
    const QList<Case> cases = {
        {"2", 2, 2, 2},
        {"0", 0, 0, 0},
        {"x", 0, std::nullopt, std::nullopt},
        {"", 0, std::nullopt, std::nullopt},
        {"7", 0, std::nullopt, 7},
        {"11", 0, std::nullopt, std::nullopt},
        {"-1", 0, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        options::OptionDefinition definition = options::OptionDefinition::create();
        const int start = BlockStart(4, 1);
        // The same text goes to offsets 1, 3 and 31, that is input kind, first row's action and
        // preselection, so each case tests three conversions at once.
        definition.setLine(start + 1, c.stored);
        definition.setLine(start + 3, c.stored);
        definition.setLine(start + 31, c.stored);
        const options::EditorBlock fields = options::EditorFields(definition, 4, 1);
        EXPECT_EQ(fields.rows[0].action, c.action) << c.stored.toStdString();
        EXPECT_EQ(fields.inputKind, c.inputKind) << c.stored.toStdString();
        EXPECT_EQ(fields.preselection, c.preselection) << c.stored.toStdString();
    }
}

// Every field has a folder of its own, F2R/option/alternative/field, which holds a single file
// after a successful pick. The call copies the file there and returns its backslashed path for the
// field, or no value when the picker is cancelled.
TEST(OptionEditor, APickedReplacementFileReplacesTheOneBefore)
{
    EditorWorld w;
    options::OptionEditor editor(*w.context);
    ASSERT_TRUE(editor.open(w.mod));
    ASSERT_TRUE(editor.show());
    EXPECT_FALSE(editor.pickReplacementFile(2)); // nothing chosen yet: no picker
    EXPECT_TRUE(w.world.prompter.calls.isEmpty());

    editor.selectOption(3);
    editor.selectAlternative(1);
    writeBytes(w.publish + "/BreConfig/F2R/3/1/2/old.xml", "old");
    writeBytes(w.world.root() + "/picked/red.xml", "red");
    // The prompter answers pickers from a queue. Once it is empty a picker counts as cancelled,
    // which the next call but one relies on.
    w.world.prompter.queuePick(w.world.root() + "/picked/red.xml");
    EXPECT_EQ(editor.pickReplacementFile(2), QString("\\BreConfig\\F2R\\3\\1\\2\\red.xml"));
    EXPECT_EQ(readBytes(w.publish + "/BreConfig/F2R/3/1/2/red.xml"), "red");
    EXPECT_FALSE(QFileInfo::exists(w.publish + "/BreConfig/F2R/3/1/2/old.xml"));

    // A cancelled picker and a file that cannot be read leave the tree as it was.
    EXPECT_FALSE(editor.pickReplacementFile(2));
    w.world.prompter.queuePick(w.world.root() + "/picked/missing.xml");
    // When the copy fails, the picked path itself comes back instead of a BreConfig path, together
    // with an error message. red.xml must survive, so the former file may go only after the new
    // one has been read.
    EXPECT_EQ(editor.pickReplacementFile(2), w.world.root() + "/picked/missing.xml");
    EXPECT_EQ(w.world.prompter.calls.last().kind, support::Prompter::Kind::Error);
    EXPECT_EQ(readBytes(w.publish + "/BreConfig/F2R/3/1/2/red.xml"), "red");

    // The file already in the field's folder picked again changes nothing; another file from
    // inside that folder becomes the field's only file.
    const int calls = int(w.world.prompter.calls.size());
    // Source and target are the same file here; emptying the folder before reading would destroy
    // the only copy.
    w.world.prompter.queuePick(w.publish + "/BreConfig/F2R/3/1/2/red.xml");
    EXPECT_EQ(editor.pickReplacementFile(2), QString("\\BreConfig\\F2R\\3\\1\\2\\red.xml"));
    EXPECT_EQ(readBytes(w.publish + "/BreConfig/F2R/3/1/2/red.xml"), "red");
    writeBytes(w.publish + "/BreConfig/F2R/3/1/2/blue.xml", "blue");
    w.world.prompter.queuePick(w.publish + "/BreConfig/F2R/3/1/2/blue.xml");
    EXPECT_EQ(editor.pickReplacementFile(2), QString("\\BreConfig\\F2R\\3\\1\\2\\blue.xml"));
    EXPECT_EQ(QDir(w.publish + "/BreConfig/F2R/3/1/2").entryList(QDir::Files), QStringList({"blue.xml"}));
    EXPECT_EQ(readBytes(w.publish + "/BreConfig/F2R/3/1/2/blue.xml"), "blue");
    EXPECT_EQ(w.world.prompter.calls.size(), calls + 2); // two pickers, no message
}

// open() has to drop the chosen block along with the mod. If option 3, alternative 2 stayed
// chosen, the name given to save() would land in the template of 518.
TEST(OptionEditor, ReopenedForAnotherModNothingOfTheFirstIsSaved)
{
    EditorWorld w;
    options::OptionEditor editor(*w.context);
    ASSERT_TRUE(editor.open(w.mod));
    ASSERT_TRUE(editor.show());
    editor.selectOption(3);
    editor.selectAlternative(2);

    ASSERT_TRUE(editor.open({"518", "Other", w.publish + "/res_mods"}));
    ASSERT_TRUE(editor.show());
    EXPECT_EQ(editor.option(), 0);
    EXPECT_EQ(editor.alternative(), 0);
    options::EditorBlock fields;
    fields.name = "Green";
    // With no block chosen save() still returns true, but the fields go nowhere: past the state
    // line the template stays empty.
    ASSERT_TRUE(editor.save(true, fields));
    EXPECT_EQ(support::TextFile::read(w.templateOf("518")).lines.mid(1).join(""), "");
    EXPECT_EQ(support::TextFile::read(w.templateOf("517")).lines.mid(1).join(""), "");
}

// A picture's name joins mod number, option and alternative: option 12 and alternative 3 of 517
// give 517-OPT123.jpg, both locally and on the server. picturePath() is empty while there is no
// such file.
TEST(OptionEditor, PicturesAndTheDefinitionOnTheServer)
{
    EditorWorld w;
    options::OptionEditor editor(*w.context);
    ASSERT_TRUE(editor.open(w.mod));
    ASSERT_TRUE(editor.show());
    editor.selectOption(12);
    editor.selectAlternative(3);
    EXPECT_EQ(editor.picturePath(), "");

    // Random bytes are no real picture, so the comparison on the server also shows that the file
    // is sent as it is, without being decoded.
    const QByteArray jpeg = randomBytes(5000);
    writeBytes(w.world.root() + "/picked/green.jpg", jpeg);
    EXPECT_FALSE(editor.addPicture()); // cancelled picker
    w.world.prompter.queuePick(w.world.root() + "/picked/green.jpg");
    ASSERT_TRUE(editor.addPicture());
    EXPECT_EQ(editor.picturePath(), w.data("Admin/TemplatesIMG/517-OPT123.jpg"));
    EXPECT_EQ(readBytes(w.serverFolder + "/517-OPT123.jpg"), jpeg);
    EXPECT_EQ(w.serverFiles(), QStringList({"517-OPT123.jpg"})); // no temporary name left

    ASSERT_TRUE(editor.removePicture());
    EXPECT_EQ(w.messages().last(), "OK");
    EXPECT_EQ(editor.picturePath(), "");
    EXPECT_TRUE(w.serverFiles().isEmpty());
    ASSERT_TRUE(editor.removePicture()); // nothing left to remove
    // The second removal succeeds without a delete command, hence one DELE for two calls.
    EXPECT_EQ(w.server.log().count("<- DELE "), 1);

    // The file of 518 stands beside it to show that only the mod's own definition is removed.
    writeBytes(w.serverFolder + "/517.opt3", "ENABLED\r\n");
    writeBytes(w.serverFolder + "/518.opt3", "ENABLED\r\n");
    editor.removeOptionsFromServer();
    EXPECT_EQ(w.messages().last(), "ok deleted from server  517.opt3");
    EXPECT_EQ(w.serverFiles(), QStringList({"518.opt3"}));
    EXPECT_TRUE(QFileInfo::exists(w.templateOf("517"))); // the local template stays
    editor.removeOptionsFromServer();
    EXPECT_EQ(w.messages().last(), "No options on Server found  517.opt3");
}

// The server breaks off at the picture's name. removePicture() then returns false and shows no OK,
// and the reason goes to the log alone.
TEST(OptionEditor, ARemovalThatFailsOnTheServerShowsNothing)
{
    support::FtpServerOptions lost;
    lost.dropOn = "517-OPT11.jpg";
    EditorWorld w(lost);
    options::OptionEditor editor(*w.context);
    ASSERT_TRUE(editor.open(w.mod));
    ASSERT_TRUE(editor.show());
    editor.selectOption(1);
    editor.selectAlternative(1);
    writeBytes(w.serverFolder + "/517-OPT11.jpg", "on the server");
    EXPECT_FALSE(editor.removePicture());
    EXPECT_FALSE(w.messages().contains("OK"));
    EXPECT_TRUE(QFileInfo::exists(w.serverFolder + "/517-OPT11.jpg"));
    // Pending events run first, so a log line that arrives through the event loop is there before
    // the last one is read.
    processEvents();
    EXPECT_TRUE(w.context->log.lines().last().startsWith("ERROR: "));
}
