/*
 * Checks the library code that needs no server: splitting catalogue lines into records, lookups in
 * LibraryState, disabled categories, seeding the local catalogue, and deleting, unpacking and
 * listing files. Lookup tests fill the state's lists by hand, while file tests write real files
 * below a temporary folder and compare bytes or names afterwards. LibraryFolderTest supplies that
 * folder and a zip writer that stores names unchanged, so backslashes and paths leading outside
 * reach ExtractModArchive as given. Tests of refused calls take the tree beforehand and expect the
 * same tree after.
 */
#include "library/catalogue.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "support/error.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

using namespace library;

namespace {

// A catalogue line with two expectations: the fields it splits into, and the record read from
// them. An empty record means parse refuses the line, even though it still splits.
struct RecordCase
{
    const char *name;
    QString line;
    QStringList fields;
    std::optional<ModRecord> record;
};

void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

class ModRecordTest : public ::testing::TestWithParam<RecordCase>
{
};

// Leaves the flag false by default, as a record has it when its line lacks "Optional=JA".
ModRecord record(
    const QString &name, const QString &number, const QString &category, const QString &stamp, bool optional = false)
{
    return {name, number, category, stamp, optional};
}

} // namespace

TEST_P(ModRecordTest, SplitsAndReadsTheLine)
{
    const RecordCase &c = GetParam();
    EXPECT_EQ(ParseModRecord(c.line), c.fields);
    const std::optional<ModRecord> parsed = ModRecord::parse(c.line);
    // Stops the test on a mismatch, so below this line c.record holds a value whenever parsed
    // does.
    ASSERT_EQ(parsed.has_value(), c.record.has_value());
    if (!parsed)
        return;
    EXPECT_EQ(parsed->DisplayName, c.record->DisplayName);
    EXPECT_EQ(parsed->ModNumber, c.record->ModNumber);
    EXPECT_EQ(parsed->Category, c.record->Category);
    EXPECT_EQ(parsed->UploadStamp, c.record->UploadStamp);
    EXPECT_EQ(parsed->optional, c.record->optional);
}

// Empty fields are dropped, not kept: ",,Sights,,9" starts with "Sights" and "9". So a line with
// an empty number shifts "Crosshairs" into the number's place and is refused. Blanks stay, which
// makes " 9" no number. Either quote character opens a quoted part, even in the middle of a field,
// and a doubled one inside it is literal. The apostrophe in "Jimbo's Mod" is never closed, so it
// vanishes and the rest of the line, commas included, becomes a single field.
INSTANTIATE_TEST_SUITE_P(Lines, ModRecordTest,
    ::testing::Values(RecordCase {"Optional", "Better Minimap,517,Crosshairs,28-1-2019 17:08:21,Optional=JA",
                          {"Better Minimap", "517", "Crosshairs", "28-1-2019 17:08:21", "Optional=JA"},
                          record("Better Minimap", "517", "Crosshairs", "28-1-2019 17:08:21", true)},
        RecordCase {"Normal", "Sights,9,Crosshairs,1.2.2019 8:00:00,Optional=NEIN",
            {"Sights", "9", "Crosshairs", "1.2.2019 8:00:00", "Optional=NEIN"},
            record("Sights", "9", "Crosshairs", "1.2.2019 8:00:00")},
        RecordCase {"FourFields", "Sights,9,Crosshairs,stamp", {"Sights", "9", "Crosshairs", "stamp"},
            record("Sights", "9", "Crosshairs", "stamp")},
        RecordCase {"FlagFurtherOn", "Sights,9,Crosshairs,stamp,extra,Optional=JA",
            {"Sights", "9", "Crosshairs", "stamp", "extra", "Optional=JA"},
            record("Sights", "9", "Crosshairs", "stamp", true)},
        RecordCase {
            "BlanksKept", " Sights , 9,Crosshairs,stamp ", {" Sights ", " 9", "Crosshairs", "stamp "}, std::nullopt},
        RecordCase {"DoubledCommas", ",,Sights,,9,,,Crosshairs,stamp,,", {"Sights", "9", "Crosshairs", "stamp"},
            record("Sights", "9", "Crosshairs", "stamp")},
        RecordCase {"QuotedComma", "\"Big, Bold\",9,Crosshairs,stamp", {"Big, Bold", "9", "Crosshairs", "stamp"},
            record("Big, Bold", "9", "Crosshairs", "stamp")},
        RecordCase {"DoubledQuoteIsLiteral", "'It''s',9,Crosshairs,stamp", {"It's", "9", "Crosshairs", "stamp"},
            record("It's", "9", "Crosshairs", "stamp")},
        RecordCase {"UnclosedQuoteSwallowsTheLine", "Jimbo's Mod,9,Crosshairs,stamp", {"Jimbos Mod,9,Crosshairs,stamp"},
            std::nullopt},
        RecordCase {"TooFewFields", "Sights,9,Crosshairs", {"Sights", "9", "Crosshairs"}, std::nullopt},
        RecordCase {"EmptyNumberField", "Sights,,Crosshairs,stamp,Optional=NEIN",
            {"Sights", "Crosshairs", "stamp", "Optional=NEIN"}, std::nullopt},
        RecordCase {
            "PathAsNumber", "Sights,..\\x,Crosshairs,stamp", {"Sights", "..\\x", "Crosshairs", "stamp"}, std::nullopt},
        RecordCase {
            "SignedNumber", "Sights,-9,Crosshairs,stamp", {"Sights", "-9", "Crosshairs", "stamp"}, std::nullopt},
        RecordCase {"Empty", "", {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModRecord, KeyAndNumbers)
{
    // The key joins number and category with a comma, the same form as the lines of MissedMods.txt
    // below.
    EXPECT_EQ(ModRecord::parse("A,517,Crosshairs,s")->ModKey(), "517,Crosshairs");
    EXPECT_TRUE(isModNumber("517"));
    EXPECT_TRUE(isModNumber("0"));
    // The last two are the digit five in Arabic-Indic and in fullwidth form. Unicode counts them
    // as digits, but a mod number takes ASCII digits alone.
    for (const QString &text : {QString(), QString("5 1"), QString("5.1"), QString("\u0665"), QString("\uff15")})
        EXPECT_FALSE(isModNumber(text)) << text.toStdString();
}

TEST(CatalogueLookup, FindsByNumberAndCategory)
{
    LibraryState state;
    // The unreadable first line must be skipped, and 5170 stands ahead of 517 so that a comparison
    // by prefix would find the wrong mod.
    state.ServerCatalogue = {
        "Broken line", "Sights,5170,Crosshairs,s", "Better Minimap,517,Minimaps,s,Optional=JA", "Other,600,Minimaps,s"};
    EXPECT_EQ(FindModCategory(state, "517"), "Minimaps");
    EXPECT_EQ(FindModCategory(state, "51"), "");
    EXPECT_EQ(FindModDisplayName(state, "517"), "Better Minimap");
    // An unknown number gives an empty name, whatever the translation list holds.
    EXPECT_EQ(FindModDisplayName(state, "999", {"x", "y"}), "");

    // Pairs of English and translated names; the line after the first match is the translation.
    const QStringList german = {"Other", "Anderes", "Better Minimap", "Bessere Minikarte", "Better Minimap", "Falsch"};
    // "Better Minimap" first stands at index 2, so index 3 is taken; the later pair with "Falsch"
    // is not reached.
    EXPECT_EQ(FindModDisplayName(state, "517", german), "Bessere Minikarte");
    EXPECT_EQ(FindModDisplayName(state, "600", german), "Anderes");
    // Without a pair for "Sights" the name from the catalogue is used.
    EXPECT_EQ(FindModDisplayName(state, "5170", german), "Sights");
    // Here the name is the last line and no translation follows, so the lookup must fall back to
    // the name and not read past the end.
    EXPECT_EQ(FindModDisplayName(state, "517", {"Sights", "Visiere", "Better Minimap"}), "Better Minimap");

    // The same name in two categories: the category decides.
    state.LocalCatalogue = {"Better Minimap,517,Minimaps,s", "Better Minimap,42,Crosshairs,s"};
    // The number found is also stored in CurrentMod. A lookup that finds nothing clears it, so the
    // mod selected before doesn't stay current.
    EXPECT_EQ(SelectedModNumber(state, "Crosshairs", "Better Minimap"), "42");
    EXPECT_EQ(state.CurrentMod, "42");
    EXPECT_EQ(SelectedModNumber(state, "Skins", "Better Minimap"), "");
    EXPECT_EQ(state.CurrentMod, "");
}

TEST(DisabledCategories, RemovesListedNamesThatAreStillOnTheServer)
{
    TestWorld world;
    auto context = world.makeContext();
    context->DataDir = world.root() + "/data/";
    QDir().mkpath(context->DataDir);
    LibraryState state;
    state.CategoryList = {"Crosshairs", "Skins", "Minimaps", "Sounds"};

    // Without dCats.txt nothing is disabled and the list stays whole.
    EXPECT_EQ(ApplyDisabledCategories(*context, state), QStringList());
    EXPECT_EQ(state.CategoryList.size(), 4);

    // Written as UTF-16 to show that the file's encoding is detected; the next check makes sure
    // the byte-order mark is really there.
    support::TextFile::write(
        context->dataFile("dCats.txt"), {"Sounds", "Gone Category", "Skins"}, support::TextEncoding::Utf16LE);
    ASSERT_TRUE(readBytes(context->dataFile("dCats.txt")).startsWith("\xff\xfe"));
    // The removed names come back in the order of CategoryList, not of the file, and "Gone
    // Category" is left out because the list doesn't hold it.
    EXPECT_EQ(ApplyDisabledCategories(*context, state), QStringList({"Skins", "Sounds"}));
    EXPECT_EQ(state.CategoryList, QStringList({"Crosshairs", "Minimaps"}));
}

// Three starts in a row: a seeded catalogue, an existing one under another letter case, and none
// at all.
TEST(LocalCatalogue, FirstRunSeedsFromTheServerCatalogue)
{
    TestWorld world;
    auto context = world.makeContext();
    context->DataDir = world.root() + "/data/";
    // Begins with a UTF-8 byte-order mark, which the seeded file must keep: the seed is a copy of
    // the bytes, not lines written anew.
    const QByteArray server = "\xef\xbb\xbf"
                              "Better Minimap,517,Crosshairs,28-1-2019 17:08:21,Optional=JA\r\n"
                              "Sights,9,Crosshairs,s,Optional=NEIN\r\n";
    writeBytes(context->dataFile("Modlist_Server.txt"), server);
    LibraryState state;

    LoadLocalCatalogue(*context, state);
    EXPECT_EQ(readBytes(context->dataFile("Modlist_Local.txt")), server);
    EXPECT_EQ(state.LocalCatalogue.size(), 2);
    EXPECT_EQ(state.LocalCatalogue.at(1), "Sights,9,Crosshairs,s,Optional=NEIN");

    // A later run reads the file as it is, whatever the case of its name, and writes nothing.
    QFile::remove(context->dataFile("Modlist_Local.txt"));
    writeBytes(context->dataFile("Modlist_LOCAL.txt"), "Old,1,Skins,s\r\n");
    LoadLocalCatalogue(*context, state);
    EXPECT_EQ(state.LocalCatalogue, QStringList({"Old,1,Skins,s"}));
    // On a case-sensitive file system a second file under the usual spelling would mean that the
    // existing one was missed and seeded again.
    EXPECT_FALSE(QFileInfo::exists(context->dataFile("Modlist_Local.txt")));

    // Neither file (a first start whose server catalogue was damaged): no mods, nothing written.
    QFile::remove(context->dataFile("Modlist_LOCAL.txt"));
    QFile::remove(context->dataFile("Modlist_Server.txt"));
    LoadLocalCatalogue(*context, state);
    EXPECT_TRUE(state.LocalCatalogue.isEmpty());
    EXPECT_TRUE(QDir(context->DataDir).isEmpty());
}

namespace {

// Gives each test its own temporary folder, with the library in "data" below it, so files that end
// up beside the library can be seen as well.
class LibraryFolderTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The closing slash is needed, because path() simply appends the relative name.
    QString dataDir() const { return m_dir.path() + "/data/"; }
    QString path(const QString &relative) const { return dataDir() + relative; }
    void make(const QString &relative, const QByteArray &content = "x") const { writeBytes(path(relative), content); }
    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }

    // Everything below the temporary folder, as relative paths.
    QStringList tree() const
    {
        // Lists files only, so an empty folder goes unnoticed. Sorting makes two trees comparable,
        // since the iterator promises no order.
        QStringList all;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all.append(QDir(m_dir.path()).relativeFilePath(it.next()));
        all.sort();
        return all;
    }

    // Writes entries with their names exactly as given, as Windows tools store them.
    void writeRawZip(const QString &zipPath, const QList<QByteArray> &names) const
    {
        int code = 0;
        zip_t *archive = zip_open(zipPath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        for (const QByteArray &name : names) {
            // The content of an entry is its own name, which lets a test see which entry a file
            // came from. The last argument 0 leaves the buffer with the caller, so names must live
            // until zip_close, which does the reading.
            zip_source_t *source = zip_source_buffer(archive, name.constData(), name.size(), 0);
            ASSERT_GE(zip_file_add(archive, name.constData(), source, 0), 0) << zip_strerror(archive);
        }
        ASSERT_EQ(zip_close(archive), 0);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LibraryFolderTest, DeleteLibraryCopyLeavesPicturesTextsAndPlayerConfig)
{
    // Everything that belongs to the downloaded copy of mod 517, spread over six folders.
    const QStringList deleted = {"Files/517/res_mods/1.0/gui/a.xml", "Files/517/mods/x.wotmod", "ZIP/517.zip",
        "INF_INFO/517.inf", "INF_FILES/517.inf", "inf_active/517.inf", "Files/517.opt3"};
    // What must survive: pictures, texts, the player's own choices and Files/517.inc, and also the
    // files of mod 5170, whose number starts with the same digits.
    const QStringList kept = {"Files/517.inc", "MyConfig/517.opt3", "IMG/517-0.jpg", "IMG/517.mp3", "TXT/517Info.txt",
        "TXT/517Comments.txt", "Files/5170/a.xml", "ZIP/5170.zip", "INF_INFO/5170.inf", "Files/5170.opt3"};
    for (const QString &file : deleted + kept)
        make(file);

    DeleteLibraryCopy(dataDir(), "517");
    for (const QString &file : deleted)
        EXPECT_FALSE(exists(file)) << file.toStdString();
    EXPECT_FALSE(exists("Files/517"));
    for (const QString &file : kept)
        EXPECT_TRUE(exists(file)) << file.toStdString();

    DeleteLibraryCopy(dataDir(), "517"); // nothing left to delete is no error
}

// The number becomes part of paths that are deleted, so an empty one, a wildcard or one with path
// parts has to be refused before the first deletion; comparing the whole tree shows that nothing
// went.
TEST_F(LibraryFolderTest, DeleteLibraryCopyRefusesWhatIsNoModNumber)
{
    make("Files/517/a.xml");
    make("Files.opt3");
    writeBytes(m_dir.path() + "/outside.zip", "x");
    const QStringList before = tree();
    for (const QString &number : {QString(), QString(".."), QString("../outside"), QString("*"), QString("517/..")})
        EXPECT_THROW(DeleteLibraryCopy(dataDir(), number), support::Error) << number.toStdString();
    EXPECT_EQ(tree(), before);
}

TEST_F(LibraryFolderTest, ExtractsWindowsArchiveIntoFoldersOfAnyCase)
{
    // The folder exists as "files" while the archive says "Files". Extraction must go into the
    // existing one and not create a second beside it.
    make("files/517/res_mods/1.0/gui/old.xml", "old");
    make("files/517/res_mods/1.0/gui/a.xml", "stale");
    const QString zip = m_dir.path() + "/517.zip";
    writeRawZip(zip,
        {"Files\\517\\res_mods\\1.0\\gui\\a.xml", "Files\\517\\res_mods\\1.0\\gui\\b.xml", "INF_INFO\\517.inf",
            "Files\\517.opt3"});

    ExtractModArchive(zip, dataDir(), "517");
    // INF_INFO didn't exist and takes its spelling from the archive. The old.xml that the archive
    // lacks stays, so unpacking adds and overwrites but doesn't empty the folder.
    EXPECT_EQ(tree(),
        QStringList({"517.zip", "data/INF_INFO/517.inf", "data/files/517.opt3", "data/files/517/res_mods/1.0/gui/a.xml",
            "data/files/517/res_mods/1.0/gui/b.xml", "data/files/517/res_mods/1.0/gui/old.xml"}));
    // The bytes are the entry's name, which proves that "stale" was overwritten.
    EXPECT_EQ(readBytes(path("files/517/res_mods/1.0/gui/a.xml")), "Files\\517\\res_mods\\1.0\\gui\\a.xml");
}

TEST_F(LibraryFolderTest, HostileOrDamagedArchiveWritesNothing)
{
    make("Files/517/a.xml", "mine");
    const QStringList before = tree();
    const QString zip = m_dir.path() + "/data/ZIP/517.zip";
    // Made after the tree was taken, which is harmless because tree() doesn't list empty folders.
    QDir().mkpath(QFileInfo(zip).path());
    // A parent folder with either separator, an absolute Unix path and a drive letter: one such
    // entry beside a valid one refuses the archive.
    for (const QByteArray &hostile : {QByteArray("../evil.txt"), QByteArray("Files\\..\\..\\evil.txt"),
             QByteArray("/tmp/evil.txt"), QByteArray("C:\\evil.txt")}) {
        writeRawZip(zip, {"Files\\517\\a.xml", hostile});
        EXPECT_THROW(ExtractModArchive(zip, dataDir(), "517"), support::Error) << hostile.constData();
        // The archive lies inside the compared tree, so it has to go before the comparison.
        QFile::remove(zip);
        EXPECT_EQ(tree(), before) << hostile.constData();
    }
    // Starts with the signature of a zip entry, but no archive directory follows, so opening it
    // must fail as support::Error too.
    writeBytes(zip, "PK\x03\x04 not really an archive");
    EXPECT_THROW(ExtractModArchive(zip, dataDir(), "517"), support::Error);
}

// A mod's archive brings that mod's files only; anything else (the player's settings, the role
// file, another mod's lists) refuses the whole archive, named in the error.
TEST_F(LibraryFolderTest, ModArchiveBringsOnlyItsOwnFiles)
{
    make("Settings.txt", "mine");
    make("INF_FILES/518.inf", "res_mods\\518.xml");
    const QStringList before = tree();
    const QString zip = m_dir.path() + "/517.zip";
    // Near misses matter most here: 5170 begins with 517, Files\517.inc bears the right number but
    // isn't a file a mod may bring, and INF_INFO\517.inf\x uses an allowed file name as a folder.
    for (const QByteArray &foreign :
        {QByteArray("Settings.txt"), QByteArray("Admin.txt"), QByteArray("INF_FILES\\518.inf"),
            QByteArray("Files\\518\\res_mods\\x.xml"), QByteArray("Files\\5170\\x.xml"), QByteArray("Files\\517.inc"),
            QByteArray("ZIP\\517.zip"), QByteArray("INF_INFO\\517.inf\\x"), QByteArray("Language\\German.lang")}) {
        // The foreign entry comes last. INF_INFO/517.inf is not in the tree yet, so if entries
        // were written before all names were checked, it would show up in the comparison.
        writeRawZip(zip, {"Files\\517\\res_mods\\a.xml", "INF_INFO\\517.inf", foreign});
        try {
            ExtractModArchive(zip, dataDir(), "517");
            ADD_FAILURE() << "accepted " << foreign.constData();
        } catch (const support::Error &e) {
            // The text is the entry's name as the archive stores it, backslashes included.
            EXPECT_EQ(e.text(), QString::fromUtf8(foreign));
        }
        QFile::remove(zip);
        EXPECT_EQ(tree(), before) << foreign.constData();
    }
    // The publisher's whole layout, in any letter case and with folder entries.
    writeRawZip(zip,
        {"files/", "Files\\517\\", "FILES\\517\\BreConfig\\b.xml", "Files\\517.OPT3", "inf_info/517.inf",
            "INF_FILES\\517.inf", "INF_FILES/"});
    EXPECT_NO_THROW(ExtractModArchive(zip, dataDir(), "517"));
}

TEST_F(LibraryFolderTest, RemoveMissedModsOfCategoryDropsOnlyThatCategory)
{
    // With no file there is nothing to remove; the call must neither fail nor create an empty one.
    RemoveMissedModsOfCategory(dataDir(), "Crosshairs");
    EXPECT_FALSE(exists("MissedMods.txt"));

    // "Crosshairs Plus" begins with the category being removed, so the category has to be compared
    // whole.
    make("MissedMods.txt", "517,Crosshairs\r\n600,Minimaps\r\n9,Crosshairs\r\n7,Crosshairs Plus\r\n");
    RemoveMissedModsOfCategory(dataDir(), "Crosshairs");
    EXPECT_EQ(readBytes(path("MissedMods.txt")), "600,Minimaps\r\n7,Crosshairs Plus\r\n");
}

TEST_F(LibraryFolderTest, LocalFileSize)
{
    make("ZIP/517.zip", "12345");
    make("ZIP/empty.zip", "");
    EXPECT_EQ(LocalFileSize(path("ZIP/517.zip")), 5);
    // An empty file gives 0, while a missing file or a folder gives -1, so a caller can tell
    // "nothing in it" from "not there".
    EXPECT_EQ(LocalFileSize(path("ZIP/empty.zip")), 0);
    EXPECT_EQ(LocalFileSize(path("ZIP/518.zip")), -1);
    EXPECT_EQ(LocalFileSize(path("ZIP")), -1);
}

TEST_F(LibraryFolderTest, ListFilesMatchesTheMaskHereAndEverythingBelow)
{
    for (const char *file : {"a.txt", "B.TXT", "c.dat", "noext", ".hidden.txt", "sub/d.dat", "sub/deep/e.txt"})
        make(QString("list/") + file);
    // A folder whose name fits the mask must not be listed as a file.
    QDir().mkpath(path("list/folder.txt"));
    const QString folder = path("list");

    QStringList list = {"kept"};
    ListFiles(folder, false, "*.txt", list, false);
    // Results are added after what the list already holds. The mask and the order both ignore
    // letter case, so B.TXT fits "*.txt" and stands after a.txt.
    EXPECT_EQ(list, QStringList({"kept", ".hidden.txt", "a.txt", "B.TXT"}));

    list.clear();
    // As on Windows, "*.*" takes names without a dot too, hence "noext".
    ListFiles(folder, false, "*.*", list, false);
    EXPECT_EQ(list, QStringList({".hidden.txt", "a.txt", "B.TXT", "c.dat", "noext"}));

    list.clear();
    ListFiles(folder, true, "*.txt", list, true);
    // The mask applies to the folder itself alone: c.dat is left out, yet sub/d.dat is listed
    // although it doesn't fit "*.txt".
    EXPECT_EQ(list,
        QStringList({folder + "/.hidden.txt", folder + "/a.txt", folder + "/B.TXT", folder + "/sub/d.dat",
            folder + "/sub/deep/e.txt"}));

    list.clear();
    // A missing folder is no error and adds nothing.
    ListFiles(path("missing"), true, "*", list, true);
    EXPECT_TRUE(list.isEmpty());
}
