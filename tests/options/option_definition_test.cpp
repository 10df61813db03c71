#include "options/option_definition.h"
#include "options/publish_template.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace options;

namespace {

// The expected first and last line of one block, both inclusive and counted from 0.
struct Position
{
    int o, k, first, last;
};

} // namespace

TEST(OptionDefinition, BlocksLieWhereEveryReaderAndWriterExpectsThem)
{
    // A block starts at (o - 1) * 520 + (k - 1) * 52 + 1. For 8 and 5 that is 3640 + 208 + 1 =
    // 3849, and its last line is 3849 + 51 = 3900.
    const Position positions[] = {{1, 1, 1, 52}, {1, 10, 469, 520}, {2, 1, 521, 572}, {8, 3, 3745, 3796},
        {8, 5, 3849, 3900}, {20, 10, 10349, 10400}};
    for (const Position &p : positions) {
        EXPECT_EQ(BlockStart(p.o, p.k), p.first) << p.o << "/" << p.k;
        EXPECT_EQ(BlockStart(p.o, p.k) + BlockLineCount - 1, p.last) << p.o << "/" << p.k;
    }
    // The preselection lies 31 lines into an option's first block: 3641 + 31 = 3672 for option 8.
    EXPECT_EQ(PreselectionLine(1), 32);
    EXPECT_EQ(PreselectionLine(8), 3672);
    // Modifications begin 3 lines into the block and take 4 lines each, so the seventh starts at 1
    // + 3 + 6 * 4 = 28.
    EXPECT_EQ(ModificationStart(1, 1, 1), 4);
    EXPECT_EQ(ModificationStart(1, 1, 7), 28);
    EXPECT_EQ(ModificationStart(8, 5, 2), 3849 + 7);
}

TEST(OptionDefinition, WritingOneBlockChangesItsLinesOnly)
{
    OptionDefinition definition = OptionDefinition::create();
    // Each line holds its own number, so a write that lands outside the block shows up in the
    // comparison below.
    for (qsizetype i = 0; i < definition.lines.size(); ++i)
        definition.lines[i] = QString::number(i);
    const QStringList before = definition.lines;

    OptionBlock block;
    block.title = "Crosshair colour";
    block.name = "Green";
    block.modifications[0] = {"1", "<colour>green</colour>", "res_mods\\VNWOTVERSION\\gui\\cross.xml", "7"};
    // The array counts from 0, so this is the seventh modification. It starts at 3849 + 3 + 24 =
    // 3876 and ends right before the preselection at 3880.
    block.modifications[6] = {"2", "\\BreConfig\\F2R\\8\\5\\7\\green.dds", "res_mods\\VNWOTVERSION\\cross.dds", ""};
    block.preselection = "5";
    definition.setBlock(8, 5, block);

    QTemporaryDir dir;
    definition.save(dir.filePath("517.opt3"));
    const OptionDefinition saved = OptionDefinition::load(dir.filePath("517.opt3"));
    ASSERT_EQ(saved.lines.size(), EditorLineCount);
    for (qsizetype i = 0; i < saved.lines.size(); ++i) {
        if (i < 3849 || i > 3900) {
            ASSERT_EQ(saved.lines.at(i), before.at(i)) << "line " << i; // alternative 3 (3745 to 3796) included
        }
    }
    EXPECT_EQ(saved.line(3849), "Crosshair colour");
    // The test gave no value for this line; the second line of a written block reads 1.
    EXPECT_EQ(saved.line(3850), "1");
    EXPECT_EQ(saved.line(3851), "Green");
    EXPECT_EQ(saved.line(3852), "1");
    // The fourth and last value of the first modification: 3852 + 3.
    EXPECT_EQ(saved.line(3855), "7");
    EXPECT_EQ(saved.line(3876), "2");
    EXPECT_EQ(saved.line(3877), "\\BreConfig\\F2R\\8\\5\\7\\green.dds");
    EXPECT_EQ(saved.line(3880), "5");
    // These lines held numbers before, so setBlock() has to empty the rest of the block, not just
    // skip it.
    for (int i = 3881; i <= 3900; ++i)
        EXPECT_TRUE(saved.line(i).isEmpty()) << "reserved line " << i;

    const OptionBlock read = saved.block(8, 5);
    EXPECT_EQ(read.name, "Green");
    // The kind follows from a modification's first value: "1" replaces a line, "2" a file, and an
    // untouched entry does nothing.
    EXPECT_EQ(read.modifications[0].kind(), ModificationAction::ReplaceLine);
    EXPECT_EQ(read.modifications[6].kind(), ModificationAction::ReplaceFile);
    EXPECT_EQ(read.modifications[3].kind(), ModificationAction::None);
}

TEST(OptionDefinition, ShortFilesGrowBeforeSavingAndKeepTheirEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("9.opt3");
    // A file written by hand: 40 lines, UTF-16 with byte-order mark.
    support::TextFile::write(path, QStringList(40, "x"), support::TextEncoding::Utf16LE);
    OptionDefinition definition = OptionDefinition::load(path);
    EXPECT_TRUE(definition.line(XvmFlagLine).isEmpty()); // beyond the end reads as empty
    definition.setLine(XvmFlagLine, NotXvmCompatibleFlag);
    definition.save(path);
    const support::TextFile saved = support::TextFile::read(path);
    EXPECT_EQ(saved.encoding, support::TextEncoding::Utf16LE);
    // The file grows by a fixed number of lines on top of its 40, not just as far as the flag
    // line.
    EXPECT_EQ(saved.lines.size(), 40 + GrowthLineCount);
    EXPECT_EQ(saved.lines.at(XvmFlagLine), NotXvmCompatibleFlag);

    // A flag-only file as the publishing console writes it is long enough already.
    OptionDefinition flagOnly = OptionDefinition::create(FlagOnlyLineCount);
    flagOnly.setLine(XvmFlagLine, OpenXvmFlag);
    flagOnly.save(path);
    // Every other line is empty and takes two bytes for CR LF; the flag line takes its characters
    // plus two. That leaves one byte per character and no room for a byte-order mark.
    EXPECT_EQ(readBytes(path).size(), (FlagOnlyLineCount - 1) * 2 + qsizetype(OpenXvmFlag.size()) + 2);
    EXPECT_FALSE(OptionDefinition::load(path).enabled());
}

TEST(OptionDefinition, GameVersionPlaceholderInAnyLetterCase)
{
    OptionDefinition definition = OptionDefinition::create(3);
    // The last line holds the placeholder twice, in two spellings, and both must go.
    definition.lines = {"res_mods\\VNWOTVERSION\\a.xml", "res_mods/vnwotversion/b.xml", "VnWoTvErSiOn-VNWOTVERSION"};
    definition.replaceGameVersion("1.5.1.2");
    EXPECT_EQ(definition.lines, QStringList({"res_mods\\1.5.1.2\\a.xml", "res_mods/1.5.1.2/b.xml", "1.5.1.2-1.5.1.2"}));
}

TEST(OptionDefinition, PictureAndReplacementNames)
{
    // Option and alternative follow each other without a separator: 12 and 1 give 121, 3 and 10
    // give 310.
    EXPECT_EQ(OptionPictureName("42", 12, 1), "42-OPT121.jpg");
    EXPECT_EQ(OptionPictureName("517", 3, 10), "517-OPT310.jpg");
    EXPECT_EQ(ReplacementFolder(3, 1, 2), "BreConfig\\F2R\\3\\1\\2");
    // The value stored in a definition begins with a backslash; the folder name above does not.
    EXPECT_EQ(ReplacementFileValue(3, 1, 2, "red.xml"), "\\BreConfig\\F2R\\3\\1\\2\\red.xml");
}

TEST(OptionDefinition, ChoiceListsAndPreselections)
{
    OptionDefinition definition = OptionDefinition::create();
    definition.setLine(0, EnabledState);
    // Fills one option: the title goes into its first block, each name 2 lines into the block of
    // its alternative, and the preselection into the first block only.
    const auto option = [&](int o, const QStringList &names, const QString &preselection) {
        definition.setLine(BlockStart(o, 1), "Option " + QString::number(o));
        for (int k = 1; k <= names.size(); ++k)
            definition.setLine(BlockStart(o, k) + 2, names.at(k - 1));
        definition.setLine(PreselectionLine(o), preselection);
        // Alternatives 2 to 10 carry whatever the editor held: ignored.
        definition.setLine(BlockStart(o, 2) + 31, "1");
    };
    // A preselection counts from 1 and the selected index from 0, so "3" gives 2, while "0" means
    // no choice and gives -1.
    option(1, {"Green", "Red", "Blue"}, "0");
    option(2, {"Green", "Red", "Blue"}, "3");
    option(3, {"A", "B", "C", "D"}, "12"); // beyond the last: the last
    option(4, {"A", "", "C"}, "2"); // a gap shifts the later names up
    option(5, {"A", "B"}, "two");
    option(6, {"A", "B"}, "-1");
    option(7, {}, "1");

    const OptionChoices choices = FillChoices(definition);
    EXPECT_EQ(choices[0].title, "Option 1");
    EXPECT_EQ(choices[0].items, QStringList({"Green", "Red", "Blue"}));
    EXPECT_EQ(choices[0].selected, -1);
    EXPECT_EQ(choices[1].selected, 2);
    EXPECT_EQ(choices[2].selected, 3);
    EXPECT_EQ(choices[3].items, QStringList({"A", "C"}));
    // The number is applied after the gap is closed: "2" picks index 1 of A and C, which is C, not
    // the empty second alternative.
    EXPECT_EQ(choices[3].selected, 1);
    EXPECT_EQ(choices[4].selected, -1);
    EXPECT_EQ(choices[5].selected, -1);
    EXPECT_TRUE(choices[6].items.isEmpty());
    EXPECT_EQ(choices[6].selected, -1);
    EXPECT_TRUE(choices[19].items.isEmpty());

    // Anything but "ENABLED" offers nothing.
    for (const QString state : {"DISABLED", "", "enabled"}) {
        definition.setLine(0, state);
        for (const OptionChoice &choice : FillChoices(definition))
            EXPECT_TRUE(choice.items.isEmpty()) << state.toStdString();
    }
}

TEST(OptionDefinition, XvmIsInstalledWhenItsPackageFileExistsInAnyLetterCase)
{
    TestWorld world;
    const QString game = world.root() + "/game";
    EXPECT_FALSE(XvmInstalled(game));
    // A longer name with the same beginning does not count; the file name has to match to its end.
    writeBytes(game + "/Res_Mods/mods/XFW_Packages/xvm_main/xfw_package.jsonx", "{}");
    EXPECT_FALSE(XvmInstalled(game));
    writeBytes(game + "/Res_Mods/mods/XFW_Packages/xvm_main/xfw_package.json", "{}");
    EXPECT_TRUE(XvmInstalled(game));
}

TEST(PublishTemplate, SixteenLinesReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("517.amt");
    PublishTemplate t;
    t.modName = "Better Minimap";
    t.uploader = "Brelan";
    t.developer = "unknow";
    t.modsFolder = "C:\\Mods\\minimap\\res_mods";
    t.modNumber = "517";
    t.category = "Minimaps";
    t.optional = true;
    // The empty second picture still takes a line when saved. Without it the third picture and the
    // flags after it would move up and be read as something else.
    t.previewPictures = {"C:\\a.jpg", "", "C:\\c.jpg"};
    t.opensXvmWindow = true;
    t.save(path);
    EXPECT_EQ(readBytes(path),
        "Better Minimap\r\nBrelan\r\nunknow\r\n\r\n\r\nC:\\Mods\\minimap\\res_mods\r\n\r\n517\r\nMinimaps\r\n1\r\n"
        "C:\\a.jpg\r\n\r\nC:\\c.jpg\r\nXvmWinON\r\nxvmpcomp\r\n\r\n");

    const PublishTemplate read = PublishTemplate::load(path);
    EXPECT_EQ(read.modName, t.modName);
    EXPECT_EQ(read.modsFolder, t.modsFolder);
    EXPECT_EQ(read.category, "Minimaps");
    EXPECT_TRUE(read.optional);
    EXPECT_EQ(read.previewPictures[2], "C:\\c.jpg");
    EXPECT_TRUE(read.opensXvmWindow);
    EXPECT_FALSE(read.notXvmCompatible);

    // A file that ends early is accepted: the lines it lacks read as empty text or as false.
    writeBytes(path, "Old\r\n");
    const PublishTemplate shortFile = PublishTemplate::load(path);
    EXPECT_EQ(shortFile.modName, "Old");
    EXPECT_FALSE(shortFile.optional);
    EXPECT_TRUE(shortFile.category.isEmpty());
}
