/*
 * Checks the reading and writing of zip archives with real files in a temporary folder.
 * writeRawZip and writeDamagedZip make the input with libzip directly, so the tested code can be
 * fed names and bytes it would refuse to write itself. The tests then compare tree(), a sorted
 * listing, and contents() with what should be on disk, since a refused or damaged archive must
 * leave the target as it was. Extraction is driven both through extractArchive and through
 * StagedExtraction, which stages files in its constructor and puts them in place on commit().
 */
#include "support/archive.h"
#include "support/error.h"
#include "support/gtest_qt.h"
#include "support/test_world.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

using namespace support;

namespace {

// A name that ends in a slash becomes a folder entry, and its data is then ignored.
struct RawEntry
{
    QByteArray name;
    QByteArray data = "data";
    zip_uint32_t unixMode = 0; // 0: libzip's default attributes
};

// Writes entries exactly as given: libzip does not check names, so this builds hostile archives.
void writeRawZip(const QString &path, const QList<RawEntry> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const RawEntry &entry : entries) {
        zip_int64_t index = -1;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(archive, entry.name.constData(), 0);
        } else {
            // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
            // zip_close. The entries must therefore live until the close below, which the
            // reference parameter ensures.
            zip_source_t *source = zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.constData(), source, 0);
        }
        ASSERT_GE(index, 0) << zip_strerror(archive);
        // The upper 16 bits of the external attributes hold the Unix mode, file type included.
        // That is how 0120777 marks an entry as a symbolic link and 0010644 marks one as a fifo.
        if (entry.unixMode)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one. After a failure the caller gets the struct as zip_stat_init left it.
zip_stat_t statEntry(const QString &zipPath, const char *name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    int code = 0;
    zip_t *archive = zip_open(zipPath.toUtf8().constData(), ZIP_RDONLY, &code);
    EXPECT_NE(archive, nullptr);
    if (archive) {
        EXPECT_EQ(zip_stat(archive, name, 0, &stat), 0) << name;
        // Closes the archive without writing anything back.
        zip_discard(archive);
    }
    return stat;
}

// Each test gets a temporary folder of its own, which goes with the fixture. The helpers take
// paths relative to it.
class ArchiveTest : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    void makeFile(const QString &relative, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The marker for a file that cannot be opened keeps a missing file apart from an empty one.
    QByteArray contents(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Lists files and folders at any depth, relative to the given folder. Hidden entries count,
    // because the staging folders begin with a dot and would otherwise go unnoticed. A folder that
    // does not exist gives an empty list, and sorting makes the result independent of the order on
    // disk.
    QStringList tree(const QString &relative) const
    {
        QStringList entries;
        const QDir root(path(relative));
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(root.relativeFilePath(it.next()));
        entries.sort();
        return entries;
    }

    QTemporaryDir m_dir;
};

struct HostileCase
{
    const char *name;
    RawEntry entry;
};

// GoogleTest finds this by argument type and prints the short name where it would otherwise dump
// the raw bytes of the struct.
void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostileArchiveTest : public ArchiveTest, public ::testing::WithParamInterface<HostileCase>
{
};

// The whole archive is refused before anything is written: not even its good entries or the
// target folder appear, and nothing lands beside or above the target.
TEST_P(HostileArchiveTest, RefusesWholeArchive)
{
    const QString zip = path("hostile.zip");
    // The hostile entry comes last, so code that wrote while it checked would already have left
    // good.txt and sub behind.
    writeRawZip(zip, {{"good.txt"}, {"sub/"}, GetParam().entry});
    // Taken after the archive is written, so hostile.zip itself is in both listings.
    const QStringList before = tree("");

    EXPECT_THROW(extractArchive(zip, path("out/target")), Error);
    EXPECT_EQ(tree(""), before);
    // An absolute name would land outside the temporary folder, where tree() cannot see it.
    EXPECT_FALSE(QFileInfo::exists("/abs.txt"));
}

// ZipSlipDeep starts inside the target: sub goes down one level, the two ".." go up two, and
// evil.txt ends up beside the target. For Symlink and Fifo the name is harmless and the file type
// in the mode is the reason to refuse; the data of Symlink is the path the link would point to.
INSTANTIATE_TEST_SUITE_P(Entries, HostileArchiveTest,
    ::testing::Values(HostileCase {"ZipSlip", {"../evil.txt"}}, HostileCase {"ZipSlipDeep", {"sub/../../evil.txt"}},
        HostileCase {"ZipSlipBackslash", {"..\\x.txt"}}, HostileCase {"Absolute", {"/abs.txt"}},
        HostileCase {"DriveLetter", {"C:\\x.txt"}}, HostileCase {"DriveRelative", {"C:x.txt"}},
        HostileCase {"Unc", {"\\\\srv\\share\\x.txt"}}, HostileCase {"Empty", {""}},
        HostileCase {"Symlink", {"link", "../../../etc/passwd", 0120777}},
        HostileCase {"Fifo", {"fifo", "", 0010644}}));

// accepted tells which way the test must end: with big.bin extracted unchanged, or with an Error
// and an empty target.
struct ExpansionCase
{
    const char *name;
    QByteArray content;
    bool accepted;
};

void PrintTo(const ExpansionCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExpansionTest : public ArchiveTest, public ::testing::WithParamInterface<ExpansionCase>
{
};

// A small archive must not fill the disk: big entries that expand far beyond their packed size,
// and archives that expand beyond the total, are refused before anything is written.
TEST_P(ExpansionTest, RefusesArchivesThatExpandTooMuch)
{
    const QString zip = path("expanding.zip");
    writeRawZip(zip, {{"small.txt"}, {"big.bin", GetParam().content}});
    ExpansionLimits limits;
    // Sets the total to 3 MiB, or 3145728 bytes. small.txt adds the 4 bytes of the default data,
    // so 3 MiB of random bytes make 3145732 and go over the total by 4, while 2 MiB stay below it.
    limits.totalBytes = 3 << 20;
    try {
        // The temporary lives until the end of the statement, so its cleanup has run before the
        // target is looked at.
        StagedExtraction(zip, path("out"), {}, limits).commit();
        EXPECT_TRUE(GetParam().accepted);
        EXPECT_EQ(contents("out/big.bin"), GetParam().content);
    } catch (const Error &e) {
        EXPECT_FALSE(GetParam().accepted) << e.text().toStdString();
        // The prefix shows that the archive was refused for its size and did not fail for some
        // other reason.
        EXPECT_TRUE(e.text().startsWith("Refused archive")) << e.text().toStdString();
        EXPECT_EQ(tree("out"), QStringList());
    }
}

// Random bytes hardly compress, so only the total can refuse them. Zeros compress to almost
// nothing, yet exactly 1 MiB of them passes and one byte more is refused: the ratio counts only
// for entries above 1 MiB. The two zero cases pin that border from both sides.
INSTANTIATE_TEST_SUITE_P(Archives, ExpansionTest,
    ::testing::Values(ExpansionCase {"RandomBytes", randomBytes(2 << 20), true},
        ExpansionCase {"ZerosBelowTheRatioFloor", QByteArray(1 << 20, '\0'), true},
        ExpansionCase {"ZerosAboveTheRatioFloor", QByteArray((1 << 20) + 1, '\0'), false},
        ExpansionCase {"BeyondTheTotal", randomBytes(3 << 20), false}),
    [](const ::testing::TestParamInfo<ExpansionCase> &info) { return std::string(info.param.name); });

// An extraction that is never committed, or that a killed program left, leaves nothing behind.
TEST_F(ArchiveTest, StagingLeavesNothingBehind)
{
    const QString zip = path("a.zip");
    writeRawZip(zip, {{"a.txt"}, {"sub/b.txt"}});
    QDir().mkpath(path("out"));
    {
        StagedExtraction staged(zip, path("out"));
        // The staged files lie directly in the staging folder; had sub been staged as a folder
        // too, the count would be 4.
        EXPECT_EQ(tree("out").size(), 3) << tree("out").join(' ').toStdString(); // the staging folder, 2 files
    }
    // Leaving the block destroyed the extraction without a commit.
    EXPECT_EQ(tree("out"), QStringList());

    makeFile("out/.varnok-extract-Ab12Cd/3", "cut short");
    makeFile("out/.varnok-extract-Ef34Gh/sub/4", "cut short");
    makeFile("out/kept/.varnok-extract-Ij56Kl/5", "not at the top: someone else's");
    // The result counts staging folders, not files. Only those directly in the given folder are
    // removed, so the one below kept survives.
    EXPECT_EQ(removeStaleStaging(path("out")), 2);
    EXPECT_EQ(tree("out"), QStringList({"kept", "kept/.varnok-extract-Ij56Kl", "kept/.varnok-extract-Ij56Kl/5"}));
}

TEST_F(ArchiveTest, ExtractsFilesAndFoldersWithBackslashNames)
{
    const QString zip = path("a.zip");
    // The mode 0100644 marks a regular file and must pass, unlike the link and fifo modes refused
    // above. The folder entry empty/ must appear although no file lies in it.
    writeRawZip(zip, {{"top.txt", "top"}, {"res_mods\\0.9\\x.xml", "xml"}, {"empty/"}, {"a/b/c.txt", "c", 0100644}});
    extractArchive(zip, path("target"));
    EXPECT_EQ(tree("target"),
        QStringList({"a", "a/b", "a/b/c.txt", "empty", "res_mods", "res_mods/0.9", "res_mods/0.9/x.xml", "top.txt"}));
    EXPECT_EQ(contents("target/res_mods/0.9/x.xml"), "xml");
    EXPECT_EQ(contents("target/a/b/c.txt"), "c");
}

TEST_F(ArchiveTest, MergesIntoFoldersThatDifferOnlyInCase)
{
    makeFile("target/res_mods/old.txt", "old");
    makeFile("target/res_mods/A.TXT", "before");
    const QString zip = path("a.zip");
    writeRawZip(zip, {{"Res_Mods/a.txt", "after"}, {"Res_Mods/new.txt", "new"}});

    extractArchive(zip, path("target"));

    EXPECT_EQ(tree("target"), QStringList({"res_mods", "res_mods/A.TXT", "res_mods/new.txt", "res_mods/old.txt"}));
    EXPECT_EQ(contents("target/res_mods/A.TXT"), "after");
}

// An archive holding good.txt and a bad.txt whose compressed data is damaged.
static void writeDamagedZip(const QString &zip)
{
    // Text of counting numbers compresses, but still leaves far more than the 16 bytes that are
    // damaged below.
    QByteArray big;
    for (int i = 0; big.size() < 200000; ++i)
        big += QByteArray::number(i) + ' ';
    writeRawZip(zip, {{"good.txt", "good"}, {"bad.txt", big}});
    const zip_stat_t stat = statEntry(zip, "bad.txt");
    ASSERT_EQ(stat.comp_method, ZIP_CM_DEFLATE);

    // Flip bytes in the middle of the compressed data: the local header is 30 bytes, the
    // name and extra field follow it, then the data.
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The name occurs again in the central directory at the end of the file; the first match is
    // the one in the local header.
    const qsizetype name = bytes.indexOf("bad.txt");
    const qsizetype header = name - 30;
    ASSERT_EQ(bytes.mid(header, 4), QByteArray("PK\x03\x04"));
    // Bytes 28 and 29 of the local header hold the length of the extra field, low byte first: 1C
    // 00 would give 28.
    const int extra = quint8(bytes[header + 28]) | quint8(bytes[header + 29]) << 8;
    // The 7 is the length of "bad.txt". Half the compressed size then leads to the middle of the
    // data, well away from the headers, so the archive still opens and fails only while bad.txt is
    // unpacked.
    const qsizetype middle = name + 7 + extra + qsizetype(stat.comp_size / 2);
    for (qsizetype i = middle; i < middle + 16; ++i)
        bytes[i] = char(~bytes[i]);
    // The length has not changed, so writing from the start replaces the whole file.
    file.seek(0);
    file.write(bytes);
}

TEST_F(ArchiveTest, DamagedArchiveThrowsAndChangesNothing)
{
    // An older bad.txt in the target shows whether the failed extraction touched a file it was
    // meant to replace.
    makeFile("target/bad.txt", "old");
    const QString zip = path("damaged.zip");
    writeDamagedZip(zip);

    EXPECT_THROW(extractArchive(zip, path("target")), Error);
    EXPECT_EQ(tree("target"), QStringList {"bad.txt"}); // no good.txt, no staging folder left
    EXPECT_EQ(contents("target/bad.txt"), "old");
}

// Extractions into one shared target stage in one folder; what a refused or uncommitted one
// staged goes at once, and the folder goes with the target.
TEST_F(ArchiveTest, ExtractionsIntoASharedTargetShareOneStagingFolder)
{
    writeRawZip(path("a.zip"), {{"a.txt", "a"}, {"sub/a2.txt", "a2"}});
    writeRawZip(path("b.zip"), {{"b.txt", "b"}});
    writeDamagedZip(path("damaged.zip"));
    QDir().mkpath(path("out"));
    const auto staging = [&] {
        return QDir(path("out")).entryList({".varnok-extract-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // With any number of staging folders but one, the list names them, so a comparison fails with
    // a readable message.
    const auto staged = [&] {
        const QStringList folders = staging();
        return folders.size() == 1 ? tree("out/" + folders.first()) : QStringList({"folders: " + folders.join(' ')});
    };
    {
        // Declared before the extractions that use it, so it outlives them; its end at the close
        // of the block removes the shared staging folder.
        ExtractionTarget target(path("out"));
        StagedExtraction(path("a.zip"), target).commit();
        // The constructor throws by itself, without a commit. good.txt comes before the damaged
        // entry, and the empty listing that follows shows that nothing of it stayed staged.
        EXPECT_THROW(StagedExtraction(path("damaged.zip"), target), Error);
        EXPECT_EQ(staged(), QStringList());
        {
            StagedExtraction uncommitted(path("b.zip"), target);
            EXPECT_EQ(staged().size(), 1);
        }
        EXPECT_EQ(staged(), QStringList());
        StagedExtraction(path("b.zip"), target).commit();
    }
    EXPECT_EQ(staging(), QStringList());
    EXPECT_EQ(tree("out"), QStringList({"a.txt", "b.txt", "sub", "sub/a2.txt"}));
    EXPECT_EQ(contents("out/sub/a2.txt"), "a2");
}

TEST_F(ArchiveTest, RefusesFilesThatAreNoArchive)
{
    makeFile("text.zip", "this is no archive");
    EXPECT_THROW(extractArchive(path("text.zip"), path("target")), Error);
    EXPECT_THROW(archiveEntryNames(path("text.zip")), Error);
    EXPECT_THROW(extractArchive(path("missing.zip"), path("target")), Error);
    EXPECT_FALSE(QFileInfo::exists(path("target")));
}

TEST_F(ArchiveTest, TruncatedArchiveThrows)
{
    writeRawZip(path("a.zip"), {{"a.txt", QByteArray(10000, 'a')}});
    QFile file(path("a.zip"));
    // The end record of a zip file is at its very end, so half the file no longer has one.
    ASSERT_TRUE(file.resize(file.size() / 2));
    EXPECT_THROW(extractArchive(path("a.zip"), path("target")), Error);
    EXPECT_FALSE(QFileInfo::exists(path("target/a.txt")));
}

TEST_F(ArchiveTest, CreatedArchiveRoundTripsWithDeflate)
{
    makeFile("src/one.txt", QByteArray(5000, 'x'));
    makeFile("src/two.txt", "two");
    const QString zip = path("out.zip");
    // Backslashes in entry names are stored as slashes, and the case of the name is kept.
    createArchive(zip, {{path("src/one.txt"), "Res_Mods\\one.txt"}, {path("src/two.txt"), "two.txt"}});

    EXPECT_EQ(archiveEntryNames(zip), QStringList({"Res_Mods/one.txt", "two.txt"}));
    for (const char *name : {"Res_Mods/one.txt", "two.txt"})
        EXPECT_EQ(statEntry(zip, name).comp_method, ZIP_CM_DEFLATE) << name;
    extractArchive(zip, path("back"));
    EXPECT_EQ(contents("back/Res_Mods/one.txt"), QByteArray(5000, 'x'));
    EXPECT_EQ(contents("back/two.txt"), "two");
}

TEST_F(ArchiveTest, CreatesArchiveFromFolderWithPrefixAndEmptyFolders)
{
    makeFile("mod/gui/a.xml", "a");
    makeFile("mod/.hidden", "h");
    QDir().mkpath(path("mod/empty"));
    const QString zip = path("mod.zip");
    createArchiveFromFolder(zip, path("mod"), "res_mods\\0.9");

    // A folder gets an entry of its own only when it is empty, as gui shows by its absence. Hidden
    // files are packed too.
    EXPECT_EQ(
        archiveEntryNames(zip), QStringList({"res_mods/0.9/.hidden", "res_mods/0.9/empty/", "res_mods/0.9/gui/a.xml"}));
    extractArchive(zip, path("back"));
    EXPECT_EQ(tree("back/res_mods/0.9"), QStringList({".hidden", "empty", "gui", "gui/a.xml"}));
}

TEST_F(ArchiveTest, ReplacesAnExistingArchiveOnlyWhenCreationSucceeds)
{
    makeFile("a.txt", "a");
    const QString zip = path("out.zip");
    createArchive(zip, {{path("a.txt"), "first.txt"}});
    createArchive(zip, {{path("a.txt"), "second.txt"}});
    // The second call replaces the archive; it does not add to it.
    EXPECT_EQ(archiveEntryNames(zip), QStringList {"second.txt"});

    // A missing source file, a name that climbs out of the archive and an empty list each throw,
    // and the archive made before must survive all three.
    EXPECT_THROW(createArchive(zip, {{path("missing.txt"), "x.txt"}}), Error);
    EXPECT_THROW(createArchive(zip, {{path("a.txt"), "../x.txt"}}), Error);
    EXPECT_THROW(createArchive(zip, {}), Error);
    EXPECT_EQ(archiveEntryNames(zip), QStringList {"second.txt"});
    EXPECT_EQ(tree(""), QStringList({"a.txt", "out.zip"})); // no temporary files left
}

} // namespace
