/*
 * Runs the SAVE step of the option engine against real files in a temporary library. A test writes
 * the target files first, then describes options in OptionWorld and calls save, which writes the
 * definition, selects alternatives by position from 0 and saves. The outcome is then read back
 * from the files' bytes, the stored copy, the install list, the log, the messages and the counters
 * of the recording views. A table of failing modifications runs through one shared test body,
 * where a second option shows whether the save went on.
 */
#include "option_fixture.h"
#include "support/text_file.h"

#include <gtest/gtest.h>

using options::OptionModification;

namespace {

// The expected result in the first test has no such bytes in front, so the save must drop the
// mark.
const QByteArray Utf8Bom = "\xEF\xBB\xBF";

// The argument order differs from the field order: the new value is the second field and the
// target the third. The line number is text, so that tests can pass something like "2a". Lines
// count from 1 and include blank ones.
OptionModification replaceLine(const QString &target, const QString &line, const QString &newValue)
{
    return {"1", newValue, target, line};
}

// Shares the field layout of replaceLine, but here the second field holds the source path, and the
// line number stays empty. The sources used below start with a backslash and are looked up in the
// mod's library folder.
OptionModification replaceFile(const QString &source, const QString &target)
{
    return {"2", source, target, ""};
}

// Takes up the first slot, so that the modification after it is handled as modification 2, which
// has its own log texts and failure rules.
const OptionModification disabled = {"0", "", "", ""};

} // namespace

TEST(OptionSave, ChosenLineIsReplacedAndTheFileRewrittenTrimmedInEightBit)
{
    OptionWorld w;
    const QString config = w.lib("res_mods/1.5.1.2/gui/config.xml");
    // UTF-8 with mark, LF line ends, blank lines and indentation around the content.
    writeBytes(config, Utf8Bom + "\n\n  <root>\n    <colour>red</colour>\n    <name>B\xC3\xA4r</name>\n  </root>\n\n");
    w.setOption(1,
        {{"Red"},
            {"Green", {replaceLine("res_mods\\vnwotversion\\gui\\config.xml", "4", "    <colour>green</colour>")}}});
    // No choice is made for this option, so its "1" has to reach the stored copy unchanged.
    w.setOption(2, {{"Off"}, {"On"}}, "1");

    ASSERT_TRUE(w.save({{1, 1}}));
    // Only the outer whitespace goes: the root line loses its indentation, the inner lines keep
    // theirs. The two UTF-8 bytes C3 A4 become the single byte E4, and each line ends in CR LF.
    EXPECT_EQ(readBytes(config), "<root>\r\n    <colour>green</colour>\r\n    <name>B\xE4r</name>\r\n  </root>\r\n");

    // The stored choices: a full copy with the chosen item number and the version filled in;
    // an option without a selection keeps the definition's preselection.
    const options::OptionDefinition stored = options::OptionDefinition::load(w.data("MyConfig/517.opt3"));
    EXPECT_EQ(stored.lines.size(), options::EditorLineCount);
    EXPECT_EQ(stored.line(options::PreselectionLine(1)), "2");
    EXPECT_EQ(stored.line(options::PreselectionLine(2)), "1");
    // Offset 2 is the third field of the modification, its target. Position 1 in the selection is
    // alternative 2, hence the 2 in the middle.
    EXPECT_EQ(stored.line(options::ModificationStart(1, 2, 1) + 2), "res_mods\\1.5.1.2\\gui\\config.xml");
    EXPECT_EQ(stored.line(options::BlockStart(1, 2) + 2), "Green");
    // The library copy of the definition stays as it was.
    EXPECT_EQ(options::OptionDefinition::load(w.data("Files/517.opt3")).line(options::ModificationStart(1, 2, 1) + 2),
        "res_mods\\vnwotversion\\gui\\config.xml");
    EXPECT_EQ(w.optionsView.closed, 1);
    // Saving alone starts no install; that takes QuietInstall, which this test does not set.
    EXPECT_EQ(w.installs, 0);
    EXPECT_TRUE(w.messages().isEmpty());
}

TEST(OptionSave, EmptyNewValueChangesNoLineButStillRewritesTheFile)
{
    OptionWorld w;
    const QString file = w.lib("mods/1.5.1.2/settings.cfg");
    // UTF-16 with mark, mixed line ends, blank and indented lines.
    const QString text = "\t \r\n  a=1\nb=\u00e9\r\n\r\n";
    // The length 2 is given explicitly for the mark. The text's size counts 16-bit units, so it is
    // doubled to get bytes; the FF FE mark fits a little-endian machine.
    writeBytes(
        file, QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    w.setOption(1, {{"Keep", {replaceLine("mods/VNWOTVERSION/settings.cfg", "2", "")}}});
    ASSERT_TRUE(w.save({{1, 0}}));
    EXPECT_EQ(readBytes(file), "a=1\r\nb=\xE9\r\n");
}

TEST(OptionSave, LaterOptionWinsWhereTwoChangeTheSameLineOrFile)
{
    OptionWorld w;
    writeBytes(w.lib("res_mods/1.5.1.2/a.txt"), "first\r\nsecond\r\nthird\r\n");
    writeBytes(w.lib("res_mods/1.5.1.2/b.dds"), "original");
    writeBytes(w.lib("BreConfig/F2R/1/1/2/one.dds"), "from option 1");
    writeBytes(w.lib("BreConfig/F2R/3/2/2/three.dds"), "from option 3");
    w.setOption(1,
        {{"One",
            {replaceLine("res_mods/VNWOTVERSION/a.txt", "2", "one"),
                replaceFile("\\BreConfig\\F2R\\1\\1\\2\\one.dds", "res_mods\\VNWOTVERSION\\b.dds")}}});
    // The unused first alternative moves "Three" to position 1, so the test also shows that the
    // modifications come from the selected alternative.
    w.setOption(3,
        {{"Unused"},
            {"Three",
                {replaceLine("res_mods/VNWOTVERSION/a.txt", "2", "three"),
                    replaceFile("\\BreConfig\\F2R\\3\\2\\2\\three.dds", "res_mods\\VNWOTVERSION\\b.dds")}}});
    // Option 3 is selected before option 1, yet its values win: the order of application follows
    // the option numbers, not the order of the clicks.
    ASSERT_TRUE(w.save({{3, 1}, {1, 0}}));
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/a.txt")), "first\r\nthree\r\nthird\r\n");
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/b.dds")), "from option 3");
}

TEST(OptionSave, FileReplacementPutsItsTargetOnTheInstallList)
{
    OptionWorld w;
    writeBytes(w.data("INF_FILES/517.inf"), "res_mods\\1.5.1.2\\gui\\a.dds\r\nres_mods\\1.5.1.2\\gui\\b.xml\r\n");
    writeBytes(w.lib("res_mods/1.5.1.2/gui/a.dds"), "red");
    writeBytes(w.lib("BreConfig/F2R/1/1/1/green.dds"), "green");
    writeBytes(w.lib("BreConfig/F2R/1/1/2/extra.dds"), "extra");
    writeBytes(w.lib("BreConfig/F2R/2/1/1/new.dds"), "new");
    // Option 1: replaces a listed file (in other letter case) and adds one beside it; option 2
    // adds a file in a folder the mod does not have yet.
    w.setOption(1,
        {{"Green",
            {replaceFile("\\BreConfig\\F2R\\1\\1\\1\\green.dds", "RES_MODS\\VNWOTVERSION\\GUI\\A.DDS"),
                replaceFile("\\BreConfig\\F2R\\1\\1\\2\\extra.dds", "res_mods\\VNWOTVERSION\\gui\\extra.dds")}}});
    // As modification 1 this creates the missing folder "new". The case MissingTargetFolder2 below
    // shows that modification 2 logs an error instead.
    w.setOption(
        2, {{"New", {replaceFile("\\BreConfig\\F2R\\2\\1\\1\\new.dds", "res_mods\\VNWOTVERSION\\new\\c.dds")}}});

    ASSERT_TRUE(w.save({{1, 0}, {2, 0}}));
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/gui/a.dds")), "green"); // the existing file, whatever its case
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/gui/extra.dds")), "extra");
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/new/c.dds")), "new");
    // The upper-case target matches the listed a.dds, so it gets no second entry. New entries go
    // to the end in option order, with the version filled in.
    EXPECT_EQ(support::TextFile::read(w.data("INF_FILES/517.inf")).lines,
        QStringList({"res_mods\\1.5.1.2\\gui\\a.dds", "res_mods\\1.5.1.2\\gui\\b.xml",
            "res_mods\\1.5.1.2\\gui\\extra.dds", "res_mods\\1.5.1.2\\new\\c.dds"}));

    // Saving again adds modification 1's targets no second time; modifications 2 to 7 append.
    ASSERT_TRUE(w.save({{1, 0}, {2, 0}}));
    EXPECT_EQ(support::TextFile::read(w.data("INF_FILES/517.inf")).lines,
        QStringList(
            {"res_mods\\1.5.1.2\\gui\\a.dds", "res_mods\\1.5.1.2\\gui\\b.xml", "res_mods\\1.5.1.2\\gui\\extra.dds",
                "res_mods\\1.5.1.2\\new\\c.dds", "res_mods\\1.5.1.2\\gui\\extra.dds"}));
    EXPECT_TRUE(w.logLines().isEmpty());
}

namespace {

// One failing modification of option 1 (as modification 1, or as modification 2 after a
// disabled one), with a good option 2 after it.
struct FailureCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char *name;
    int m;
    OptionModification modification;
    // "<path>" stands for the mod's library folder, which is known only once the world has been
    // built.
    QString logLine; // "" for none
    bool saveStops;
    // The LF line ends and the indentation tell an untouched file from a rewritten one, which
    // would read "first\r\nsecond\r\n".
    QByteArray target = "  first\nsecond\n"; // res_mods/1.5.1.2/a.txt afterwards: unchanged
};

class OptionSaveFailure : public ::testing::TestWithParam<FailureCase>
{
};

} // namespace

// Runs one table row in a fresh world. Option 2 is sound and comes after the failing option 1, so
// b.txt shows whether the save carried on or stopped.
TEST_P(OptionSaveFailure, IsLoggedOrStopsTheSaveAsItsModificationRequires)
{
    const FailureCase &c = GetParam();
    OptionWorld w;
    const QString path = w.context->DataDir + "Files/517/";
    writeBytes(w.lib("res_mods/1.5.1.2/a.txt"), "  first\nsecond\n");
    writeBytes(w.lib("res_mods/1.5.1.2/b.txt"), "one\r\n");
    // Lies one level above the mod's folder, exactly where "..\\outside.txt" leads, so a path that
    // escaped would read or change a real file.
    writeBytes(w.data("Files/outside.txt"), "outside");
    // This source exists, so the rows that use it can fail only because of their target.
    writeBytes(w.data("Files/517/BreConfig/F2R/1/1/1/x.txt"), "replacement");
    QList<OptionModification> modifications;
    if (c.m == 2)
        modifications << disabled;
    modifications << c.modification;
    w.setOption(1, {{"Failing", modifications}});
    w.setOption(2, {{"Good", {replaceLine("res_mods/VNWOTVERSION/b.txt", "1", "changed")}}});

    EXPECT_EQ(w.save({{1, 0}, {2, 0}}), !c.saveStops);
    if (c.logLine.isEmpty()) {
        EXPECT_TRUE(w.logLines().isEmpty()) << w.logLines().join('\n').toStdString();
    } else {
        // Compares the whole log, so an extra line from option 2 or from the disabled modification
        // fails the case too.
        EXPECT_EQ(w.logLines(), QStringList({QString(c.logLine).replace("<path>", path)}));
    }
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/a.txt")), c.target);
    EXPECT_EQ(readBytes(w.data("Files/outside.txt")), "outside");
    // The target "res_mods\\..\\..\\x.txt" would climb from Files/517/res_mods to Files and land
    // here.
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/x.txt")));
    EXPECT_EQ(w.stored(), !c.saveStops);
    // A stopped SAVE applies nothing after the failure and leaves the window open with its message.
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/b.txt")), c.saveStops ? "one\r\n" : "changed\r\n");
    EXPECT_EQ(w.optionsView.closed, c.saveStops ? 0 : 1);
    EXPECT_EQ(w.messages().size(), c.saveStops ? 1 : 0);
}

// The same fault can end differently by slot. As modification 1 every row is logged and the save
// goes on; as modification 2 a bad line number stops it with a message and no log line, while
// missing files are still only logged. The log texts are compared exactly, including the doubled
// backslash after 517 in the "2-7" form. a.txt has two lines, so "3" and "0" both lie outside it.
INSTANTIATE_TEST_SUITE_P(Modifications, OptionSaveFailure,
    ::testing::Values(FailureCase {"MissingReplacementFile", 1,
                          replaceFile("\\BreConfig\\missing.txt", "res_mods\\VNWOTVERSION\\a.txt"),
                          "ERROR: Options F-R: 517\\BreConfig\\missing.txt   to: 517res_mods\\1.5.1.2\\a.txt", false},
        FailureCase {"MissingReplacementFile2", 2,
            replaceFile("\\BreConfig\\missing.txt", "res_mods\\VNWOTVERSION\\a.txt"),
            "ERROR: Options F-R 2-7: 517\\\\BreConfig\\missing.txt   to: 517\\res_mods\\1.5.1.2\\a.txt  SELECTED ID "
            ":517",
            false},
        FailureCase {"MissingTargetFolder2", 2,
            replaceFile("\\BreConfig\\F2R\\1\\1\\1\\x.txt", "res_mods\\none\\a.txt"),
            "ERROR: Options F-R 2-7: 517\\\\BreConfig\\F2R\\1\\1\\1\\x.txt   to: 517\\res_mods\\none\\a.txt  SELECTED "
            "ID :517",
            false},
        FailureCase {"UnreadableTarget", 1, replaceLine("res_mods/VNWOTVERSION/none.txt", "1", "x"),
            "ERROR: Options S-R: xopen: <path>res_mods/1.5.1.2/none.txt", false},
        FailureCase {"UnreadableTarget2", 2, replaceLine("res_mods/VNWOTVERSION/none.txt", "1", "x"),
            "ERROR: Options S-R 2-7: CANT OPEN FILE: <path>res_mods/1.5.1.2/none.txt", false},
        // Nothing is written anywhere: a line that cannot be named is never guessed.
        FailureCase {"LineNumberNotWhole", 1, replaceLine("res_mods/VNWOTVERSION/a.txt", "2a", "x"),
            "ERROR: Options S-R: xNR:2a", false},
        FailureCase {"LineNumberNotWhole2", 2, replaceLine("res_mods/VNWOTVERSION/a.txt", "2a", "x"), "", true},
        FailureCase {"LineBeyondTheEnd", 1, replaceLine("res_mods/VNWOTVERSION/a.txt", "3", "x"),
            "ERROR: Options S-R: xEDITSTRING SET:x", false, "first\r\nsecond\r\n"}, // rewritten all the same
        FailureCase {"LineZero", 1, replaceLine("res_mods/VNWOTVERSION/a.txt", "0", "x"),
            "ERROR: Options S-R: xEDITSTRING SET:x", false, "first\r\nsecond\r\n"},
        FailureCase {"LineBeyondTheEnd2", 2, replaceLine("res_mods/VNWOTVERSION/a.txt", "3", "x"), "", true},
        // Paths that would leave the mod's library folder are refused like missing files.
        FailureCase {"LineTargetOutside", 1, replaceLine("..\\outside.txt", "1", "x"),
            "ERROR: Options S-R: xopen: <path>..\\outside.txt", false},
        FailureCase {"LineTargetAbsolute2", 2, replaceLine("/etc/hostname", "1", "x"),
            "ERROR: Options S-R 2-7: CANT OPEN FILE: <path>/etc/hostname", false},
        FailureCase {"FileSourceOutside", 1, replaceFile("\\..\\outside.txt", "res_mods\\VNWOTVERSION\\a.txt"),
            "ERROR: Options F-R: 517\\..\\outside.txt   to: 517res_mods\\1.5.1.2\\a.txt", false},
        FailureCase {"FileTargetOutside", 1, replaceFile("\\BreConfig\\F2R\\1\\1\\1\\x.txt", "res_mods\\..\\..\\x.txt"),
            "ERROR: Options F-R: 517\\BreConfig\\F2R\\1\\1\\1\\x.txt   to: 517res_mods\\..\\..\\x.txt", false},
        FailureCase {"FileTargetDrive", 1, replaceFile("\\BreConfig\\F2R\\1\\1\\1\\x.txt", "C:\\x.txt"),
            "ERROR: Options F-R: 517\\BreConfig\\F2R\\1\\1\\1\\x.txt   to: 517C:\\x.txt", false}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(OptionSave, RefusedWhileTheBackgroundDownloadRuns)
{
    OptionWorld w;
    writeBytes(w.lib("res_mods/1.5.1.2/a.txt"), "first\r\n");
    w.setOption(1, {{"One", {replaceLine("res_mods/VNWOTVERSION/a.txt", "1", "one")}}});
    // Together with the mod on the fetch list this stands for a download still in progress.
    w.state.UpdateFinished = false;
    w.state.FetchList = {"517"};

    EXPECT_FALSE(w.save({{1, 0}}));
    EXPECT_EQ(
        w.messages(), QStringList({"Files are downloading in Background...try again few seconds/minutes later."}));
    EXPECT_TRUE(w.optionsView.speedDisplay);
    EXPECT_FALSE(w.stored());
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/a.txt")), "first\r\n");
    EXPECT_EQ(w.state.FetchList, QStringList({"517"}));
    EXPECT_EQ(w.optionsView.closed, 0);

    // Once the download has ended the same choice goes through, and the mod waits no more.
    w.state.UpdateFinished = true;
    // Calls the engine directly instead of w.save, which would select again: the choice made
    // before the refusal must still be there.
    EXPECT_TRUE(w.engine->SaveOptionChoices());
    EXPECT_FALSE(w.optionsView.speedDisplay);
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/a.txt")), "one\r\n");
    EXPECT_TRUE(w.state.FetchList.isEmpty());
    // A successful save moves the mod from the fetch list to the ready list.
    EXPECT_EQ(w.state.ReadyList, QStringList({"517"}));
    EXPECT_EQ(w.installs, 0);
}

TEST(OptionSave, OpenedWithModOptionsItInstallsAtOnce)
{
    OptionWorld w;
    w.setOption(1, {{"One"}});
    w.state.QuietInstall = true;
    // An entry already waiting shows that the saved mod is added behind it and does not replace
    // the list.
    w.state.ReadyList = {"12"};
    ASSERT_TRUE(w.save({{1, 0}}));
    EXPECT_EQ(w.state.ReadyList, QStringList({"12", "517"}));
    EXPECT_EQ(w.installs, 1);
    EXPECT_TRUE(w.state.QuietInstall); // the install run clears it
}

TEST(OptionSave, WithoutDefinitionNothingIsStored)
{
    OptionWorld w;
    // w.save is avoided because it would write the definition first. Selecting without one must do
    // no harm, and the save then fails with one message.
    w.engine->selectChoice(1, 0);
    EXPECT_FALSE(w.engine->SaveOptionChoices());
    EXPECT_FALSE(w.stored());
    EXPECT_EQ(w.messages().size(), 1);
}
