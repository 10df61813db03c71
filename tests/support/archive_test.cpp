/*
 * Checks how archives are unpacked and created, using real zip files in a temporary folder.
 * writeRawZip builds inputs, including ones with names no ordinary packer would write;
 * extractArchive or a StagedExtraction unpacks them, and tree and contents show the result on
 * disk. An extraction first writes into a hidden staging folder inside the target and moves the
 * entries into place on commit, so a refused, damaged or abandoned one leaves the target's files
 * as they were. Several extractions may share one ExtractionTarget, whose staging folder lasts
 * until that object is destroyed.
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

#include <sys/inotify.h>
#include <unistd.h>

using namespace support;

namespace {

// One archive entry. A name ending in a slash makes a folder, and a file given by name alone gets
// the content "data".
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
            // The last argument 0 leaves the buffer with the caller: libzip does not free it and
            // reads it as late as zip_close, so the entries must outlive that call.
            zip_source_t *source = zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.constData(), source, 0);
        }
        ASSERT_GE(index, 0) << zip_strerror(archive);
        // The Unix mode, file type included, belongs in the upper 16 bits of the external
        // attributes.
        if (entry.unixMode)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Reads one entry's metadata. The archive is closed before returning, so callers may use the
// numbers, such as comp_size, but not the name pointer, which belongs to the archive.
zip_stat_t statEntry(const QString &zipPath, const char *name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    int code = 0;
    zip_t *archive = zip_open(zipPath.toUtf8().constData(), ZIP_RDONLY, &code);
    EXPECT_NE(archive, nullptr);
    if (archive) {
        EXPECT_EQ(zip_stat(archive, name, 0, &stat), 0) << name;
        zip_discard(archive);
    }
    return stat;
}

// Gives each test a temporary folder of its own, removed with the fixture; the helpers take paths
// relative to it.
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

    QByteArray contents(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Lists everything below a folder, hidden entries included, because staging folders start with
    // a dot. The sort is by character code, so expected lists put capitals first: INF_INFO comes
    // before a.txt. A missing folder gives an empty list.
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

// GoogleTest finds this overload by argument type and shows the case name in place of raw bytes.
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
    // The good file and folder precede the hostile entry, so an extraction that checked names as
    // it went would already have written them.
    writeRawZip(zip, {{"good.txt"}, {"sub/"}, GetParam().entry});
    const QStringList before = tree("");

    // The target lies two levels down, so ../evil.txt would land in out, still inside the tree
    // compared next.
    EXPECT_THROW(extractArchive(zip, path("out/target")), Error);
    EXPECT_EQ(tree(""), before);
    EXPECT_FALSE(QFileInfo::exists("/abs.txt"));
}

// The modes are octal with the file type in front: 0120000 is a symlink, 0010000 a FIFO. The
// symlink's data is the path it points to. Names with backslashes or drive letters are ordinary
// file names on Linux, yet they are refused too, as they would be paths on Windows.
INSTANTIATE_TEST_SUITE_P(Entries, HostileArchiveTest,
    ::testing::Values(HostileCase {"ZipSlip", {"../evil.txt"}}, HostileCase {"ZipSlipDeep", {"sub/../../evil.txt"}},
        HostileCase {"ZipSlipBackslash", {"..\\x.txt"}}, HostileCase {"Absolute", {"/abs.txt"}},
        HostileCase {"DriveLetter", {"C:\\x.txt"}}, HostileCase {"DriveRelative", {"C:x.txt"}},
        HostileCase {"Unc", {"\\\\srv\\share\\x.txt"}}, HostileCase {"Empty", {""}},
        HostileCase {"Symlink", {"link", "../../../etc/passwd", 0120777}},
        HostileCase {"Fifo", {"fifo", "", 0010644}}));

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
    limits.totalBytes = 3 << 20;
    try {
        StagedExtraction(zip, path("out"), {}, limits).commit();
        EXPECT_TRUE(GetParam().accepted);
        EXPECT_EQ(contents("out/big.bin"), GetParam().content);
    } catch (const Error &e) {
        EXPECT_FALSE(GetParam().accepted) << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith("Refused archive")) << e.text().toStdString();
        EXPECT_EQ(tree("out"), QStringList());
    }
}

// Random bytes hardly shrink, so 2 MiB pass the ratio check and stay below the total. Zeros shrink
// to almost nothing, yet exactly 1 MiB is accepted and one byte more is refused. The last case is
// 3 MiB of random bytes plus the 4 bytes of small.txt: 3145732, just over the total of 3145728.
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
    writeRawZip(zip, {{"a.txt"}, {"sub/b.txt"}, {"Files/1/x/c.txt"}});
    QDir().mkpath(path("out"));
    {
        StagedExtraction staged(zip, path("out"));
        const QStringList staging = tree("out");
        ASSERT_FALSE(staging.isEmpty());
        EXPECT_TRUE(staging.first().startsWith(".varnok-extract-")) << staging.first().toStdString();
        // Staged items are numbered. a.txt and sub/b.txt become the single files 1 and 2, while
        // the second-level folder Files/1 is staged whole as 3, with x/c.txt below it, so that it
        // can move in one step.
        EXPECT_EQ(tree("out/" + staging.first()), QStringList({"1", "2", "3", "3/x", "3/x/c.txt"}));
    }
    EXPECT_EQ(tree("out"), QStringList());

    makeFile("out/.varnok-extract-Ab12Cd/3", "cut short");
    makeFile("out/.varnok-extract-Ef34Gh/sub/4", "cut short");
    makeFile("out/kept/.varnok-extract-Ij56Kl/5", "not at the top: someone else's");
    // The result counts the folders removed. The two directly in out go; the one below kept has a
    // matching name but stays.
    EXPECT_EQ(removeStaleStaging(path("out")), 2);
    EXPECT_EQ(tree("out"), QStringList({"kept", "kept/.varnok-extract-Ij56Kl", "kept/.varnok-extract-Ij56Kl/5"}));
}

struct TreeCase
{
    const char *name;
    QList<std::pair<QString, QByteArray>> existing; // files in the target before
    QList<RawEntry> archive;
    QStringList tree; // the target after
    QList<std::pair<QString, QByteArray>> contents;
};

void PrintTo(const TreeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExtractedTreeTest : public ArchiveTest, public ::testing::WithParamInterface<TreeCase>
{
};

// The target ends up as Windows would have it, whether the extraction has a target of its own
// or shares one (and its folder cache) with others.
TEST_P(ExtractedTreeTest, LandsAsOnWindows)
{
    writeRawZip(path("a.zip"), GetParam().archive);
    for (const QString target : {"own", "shared"}) {
        for (const auto &[file, content] : GetParam().existing)
            makeFile(target + "/" + file, content);
    }
    extractArchive(path("a.zip"), path("own"));
    {
        // The inner scope destroys the shared target before the trees are compared; until then its
        // staging folder would still be listed.
        ExtractionTarget shared(path("shared"));
        StagedExtraction(path("a.zip"), shared).commit();
    }
    for (const QString target : {"own", "shared"}) {
        EXPECT_EQ(tree(target), GetParam().tree) << target.toStdString();
        for (const auto &[file, content] : GetParam().contents)
            EXPECT_EQ(contents(target + "/" + file), content) << target.toStdString() << " " << file.toStdString();
    }
}

// An existing spelling wins: Res_Mods/a.txt overwrites res_mods/A.TXT and keeps that name. In an
// empty target the first spelling in the archive wins: New/a, NEW/b and new/Sub/c share the folder
// New. When two entries name one file, the later content stays under the earlier name, so
// dir/A.txt ends as "second". Backslashes separate folders, and empty folders are created.
INSTANTIATE_TEST_SUITE_P(Archives, ExtractedTreeTest,
    ::testing::Values(
        TreeCase {"IntoAnEmptyTarget", {},
            {{"top.txt", "top"}, {"res_mods\\0.9\\x.xml", "xml"}, {"empty/"}, {"a/b/c.txt", "c", 0100644}},
            {"a", "a/b", "a/b/c.txt", "empty", "res_mods", "res_mods/0.9", "res_mods/0.9/x.xml", "top.txt"},
            {{"res_mods/0.9/x.xml", "xml"}, {"a/b/c.txt", "c"}}},
        TreeCase {"IntoFoldersThatDifferOnlyInCase", {{"res_mods/old.txt", "old"}, {"res_mods/A.TXT", "before"}},
            {{"Res_Mods/a.txt", "after"}, {"Res_Mods/new.txt", "new"}},
            {"res_mods", "res_mods/A.TXT", "res_mods/new.txt", "res_mods/old.txt"}, {{"res_mods/A.TXT", "after"}}},
        TreeCase {"NewFoldersBelowCaseVariants", {{"files/7/Res_Mods/old.dds", "old"}, {"Empty/keep", "k"}},
            {{"Files/7/res_mods/x.dds", "x"}, {"Files/7/res_mods/gui/y.xml", "y"}, {"Files/8/z.txt", "z"}, {"empty/"},
                {"empty/sub/"}},
            {"Empty", "Empty/keep", "Empty/sub", "files", "files/7", "files/7/Res_Mods", "files/7/Res_Mods/gui",
                "files/7/Res_Mods/gui/y.xml", "files/7/Res_Mods/old.dds", "files/7/Res_Mods/x.dds", "files/8",
                "files/8/z.txt"},
            {{"files/7/Res_Mods/x.dds", "x"}, {"files/7/Res_Mods/gui/y.xml", "y"}, {"files/8/z.txt", "z"}}},
        TreeCase {"CaseVariantsInTheArchiveShareOneFolder", {},
            {{"New/a", "a"}, {"NEW/b", "b"}, {"new/Sub/c", "c"}, {"NEW/SUB/d", "d"}},
            {"New", "New/Sub", "New/Sub/c", "New/Sub/d", "New/a", "New/b"}, {{"New/b", "b"}, {"New/Sub/d", "d"}}},
        TreeCase {"ALaterFileReplacesAnEarlierOneInAnotherCase", {},
            {{"dir/A.txt", "first"}, {"DIR/a.TXT", "second"}, {"dir/"}}, {"dir", "dir/A.txt"},
            {{"dir/A.txt", "second"}}},
        TreeCase {"FoldersOfOneTwoAndMoreParts", {{"Mods/7/old.txt", "old"}},
            {{"Mods/9/"}, {"mods/9/deep/empty/"}, {"MODS/9/x.txt", "x"}, {"Mods/7/new.txt", "new"},
                {"INF_INFO/9.inf", "i"}, {"top/"}, {"Mods/8/"}},
            {"INF_INFO", "INF_INFO/9.inf", "Mods", "Mods/7", "Mods/7/new.txt", "Mods/7/old.txt", "Mods/8", "Mods/9",
                "Mods/9/deep", "Mods/9/deep/empty", "Mods/9/x.txt", "top"},
            {{"Mods/9/x.txt", "x"}, {"INF_INFO/9.inf", "i"}, {"Mods/7/new.txt", "new"}}}),
    [](const ::testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

// A file where the other side has a folder changes nothing: within the archive it is refused
// before anything is staged, against the target before anything is moved.
TEST_F(ArchiveTest, AFileMeetingAFolderChangesNothing)
{
    // Each of these files blocks a folder that an archive needs in another spelling: data against
    // Data, mods/7 against Mods/7.
    makeFile("target/data", "a file where a folder is needed");
    makeFile("target/mods/7", "a file where a folder is needed");
    writeRawZip(path("target.zip"), {{"ok.txt"}, {"Data/x.txt"}});
    writeRawZip(path("below.zip"), {{"ok.txt"}, {"Files/1/a.txt"}, {"Mods/7/a.txt"}});
    // This archive contradicts itself: a is a file, and A/b.txt needs it as a folder.
    writeRawZip(path("self.zip"), {{"ok.txt"}, {"a"}, {"A/b.txt"}});
    const auto staging = [&] {
        return QDir(path("target")).entryList({".varnok-extract-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    {
        ExtractionTarget target(path("target"));
        EXPECT_THROW(StagedExtraction(path("target.zip"), target).commit(), Error);
        EXPECT_THROW(StagedExtraction(path("below.zip"), target).commit(), Error);
        // There is no commit here: the clash lies within the archive, so the constructor itself
        // has to throw.
        EXPECT_THROW(StagedExtraction(path("self.zip"), target), Error);
        ASSERT_EQ(staging().size(), 1);
        EXPECT_EQ(tree("target/" + staging().first()), QStringList());
    }
    // Neither ok.txt nor Files/1 arrived, though both could have been moved without a clash.
    EXPECT_EQ(tree("target"), QStringList({"data", "mods", "mods/7"}));
}

// What arrives in some folders, in the order it arrives: "moved <path>" or "created <path>".
class Arrivals
{
public:
    // Non-blocking, so read() ends once the queue is empty and does not wait for more events.
    Arrivals()
        : m_fd(inotify_init1(IN_NONBLOCK))
    { }
    ~Arrivals() { close(m_fd); }

    // Watches one existing folder, not those below it; what lands in a subfolder needs a watch of
    // its own. The root's prefix is empty, which leaves its names bare.
    void watch(const QString &root, const QString &folder)
    {
        const int wd
            = inotify_add_watch(m_fd, QDir(root).filePath(folder).toUtf8().constData(), IN_MOVED_TO | IN_CREATE);
        ASSERT_GE(wd, 0);
        m_folders[wd] = folder.isEmpty() ? folder : folder + "/";
    }

    QStringList read()
    {
        QStringList arrived;
        // Events are read in place through a cast, so the buffer needs their alignment.
        alignas(inotify_event) char buffer[1 << 16];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                arrived.append(QString((event->mask & IN_MOVED_TO) ? "moved " : "created ") + m_folders[event->wd]
                    + QString::fromUtf8(event->name));
                // Records vary in length: len counts the name with its padding zeros, so the next
                // event starts after both parts.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return arrived;
    }

private:
    int m_fd;
    QHash<int, QString> m_folders;
};

// Entries matched by placeLast arrive after all others, never carried early by a folder that
// moves whole: a folder holding one is created and filled entry by entry. Second-level folders
// the target lacks arrive in one rename each.
TEST_F(ArchiveTest, EntriesPlacedLastArriveAfterAllOthers)
{
    makeFile("target/Files/7/res_mods/old.dds", "old");
    makeFile("target/INF_FILES/6.inf", "6");
    writeRawZip(path("a.zip"),
        {{"INF_FILES/7.inf", "list"}, {"Lists/7.txt", "7"}, {"Files/7/res_mods/x.dds"},
            {"Files/7/res_mods/gui/a/y.dds"}, {"Readme.txt"}, {"Files/8/z.dds"}, {"Files/9/sub/a.dds"},
            {"Files/9/done.txt"}});
    Arrivals arrivals;
    {
        StagedExtraction staged(path("a.zip"), path("target"));
        staged.placeLast([](const QString &entry) {
            return entry.startsWith("INF_FILES/") || entry.startsWith("Lists/") || entry == "Files/9/done.txt";
        });
        // Watching starts after staging, so the creation of the staging folder is not recorded.
        // Lists and Files/9 cannot be watched, as they do not exist yet.
        for (const QString folder : {"", "Files", "Files/7/res_mods", "INF_FILES"})
            arrivals.watch(path("target"), folder);
        staged.commit();
    }
    // Files/8 is new and holds nothing to place last, so it moves whole. Files/9 holds done.txt,
    // so it is created and then filled. Files/7/res_mods exists, so gui is created in it and x.dds
    // moves alone. Of the entries placed last just INF_FILES/7.inf falls in a watched folder, and
    // it comes after Readme.txt, the last ordinary arrival.
    EXPECT_EQ(arrivals.read(),
        QStringList({"created Files/7/res_mods/gui", "moved Files/8", "created Files/9", "created Lists",
            "moved Files/7/res_mods/x.dds", "moved Readme.txt", "moved INF_FILES/7.inf"}));
    EXPECT_EQ(tree("target"),
        QStringList({"Files", "Files/7", "Files/7/res_mods", "Files/7/res_mods/gui", "Files/7/res_mods/gui/a",
            "Files/7/res_mods/gui/a/y.dds", "Files/7/res_mods/old.dds", "Files/7/res_mods/x.dds", "Files/8",
            "Files/8/z.dds", "Files/9", "Files/9/done.txt", "Files/9/sub", "Files/9/sub/a.dds", "INF_FILES",
            "INF_FILES/6.inf", "INF_FILES/7.inf", "Lists", "Lists/7.txt", "Readme.txt"}));
    EXPECT_EQ(contents("target/INF_FILES/7.inf"), "list");
}

// An archive holding good.txt and a bad.txt whose compressed data is damaged.
static void writeDamagedZip(const QString &zip)
{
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
    // The first match is the name in the local header, as local headers stand before the central
    // directory.
    const qsizetype name = bytes.indexOf("bad.txt");
    const qsizetype header = name - 30;
    ASSERT_EQ(bytes.mid(header, 4), QByteArray("PK\x03\x04"));
    // The extra field's length is a little-endian 16-bit number at offset 28 of the local header.
    const int extra = quint8(bytes[header + 28]) | quint8(bytes[header + 29]) << 8;
    // 7 is the length of bad.txt. With no extra field and 1000 compressed bytes, for example, the
    // flips would start 507 bytes after the beginning of the name.
    const qsizetype middle = name + 7 + extra + qsizetype(stat.comp_size / 2);
    for (qsizetype i = middle; i < middle + 16; ++i)
        bytes[i] = char(~bytes[i]);
    file.seek(0);
    file.write(bytes);
}

TEST_F(ArchiveTest, DamagedArchiveThrowsAndChangesNothing)
{
    makeFile("target/bad.txt", "old");
    const QString zip = path("damaged.zip");
    writeDamagedZip(zip);

    // good.txt stands before the damaged entry and is intact, so staging is what keeps it out of
    // the target.
    EXPECT_THROW(extractArchive(zip, path("target")), Error);
    EXPECT_EQ(tree("target"), QStringList {"bad.txt"}); // no good.txt, no staging folder left
    EXPECT_EQ(contents("target/bad.txt"), "old");
}

// Extractions into one shared target stage in one folder; what a refused or uncommitted one
// staged goes at once. Committed into folders the target lacks, they leave nothing there; one
// merged into a folder the target has leaves its emptied folders, which go with the staging
// folder, and the folder with the target.
TEST_F(ArchiveTest, ExtractionsIntoASharedTargetShareOneStagingFolder)
{
    writeRawZip(path("a.zip"),
        {{"a.txt", "a"}, {"sub/a2.txt", "a2"}, {"Files/1/res_mods/x.dds", "x"}, {"INF_INFO/1.inf", "1"}});
    writeRawZip(path("b.zip"), {{"b.txt", "b"}});
    writeRawZip(path("c.zip"), {{"Files/1/res_mods/y.dds", "y"}});
    writeDamagedZip(path("damaged.zip"));
    QDir().mkpath(path("out"));
    const auto staging = [&] {
        return QDir(path("out")).entryList({".varnok-extract-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // The content of the single staging folder. With none or several of them the result is a text
    // beginning with "folders: ", which fails the comparison and names them.
    const auto staged = [&] {
        const QStringList folders = staging();
        return folders.size() == 1 ? tree("out/" + folders.first()) : QStringList({"folders: " + folders.join(' ')});
    };
    {
        ExtractionTarget target(path("out"));
        StagedExtraction(path("a.zip"), target).commit();
        EXPECT_EQ(staged(), QStringList());
        EXPECT_THROW(StagedExtraction(path("damaged.zip"), target), Error);
        EXPECT_EQ(staged(), QStringList());
        {
            StagedExtraction uncommitted(path("b.zip"), target);
            // Numbers are not used again: a.zip took 1 to 4 for a.txt, sub/a2.txt, Files/1 and
            // INF_INFO/1.inf, the damaged archive 5 and 6, so b.txt is staged as 7.
            EXPECT_EQ(staged(), QStringList {"7"});
        }
        EXPECT_EQ(staged(), QStringList());
        StagedExtraction(path("b.zip"), target).commit();
        EXPECT_EQ(staged(), QStringList());
        StagedExtraction(path("c.zip"), target).commit();
        // The second b.zip took 8. Files/1/res_mods exists by now, so y.dds is moved out alone and
        // the folders that held it remain under 9.
        EXPECT_EQ(staged(), QStringList({"9", "9/res_mods"}));
    }
    EXPECT_EQ(staging(), QStringList());
    EXPECT_EQ(tree("out"),
        QStringList({"Files", "Files/1", "Files/1/res_mods", "Files/1/res_mods/x.dds", "Files/1/res_mods/y.dds",
            "INF_INFO", "INF_INFO/1.inf", "a.txt", "b.txt", "sub", "sub/a2.txt"}));
    EXPECT_EQ(contents("out/sub/a2.txt"), "a2");
    EXPECT_EQ(contents("out/Files/1/res_mods/y.dds"), "y");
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
    // A zip's directory stands at its end, so the remaining half has lost it.
    ASSERT_TRUE(file.resize(file.size() / 2));
    EXPECT_THROW(extractArchive(path("a.zip"), path("target")), Error);
    EXPECT_FALSE(QFileInfo::exists(path("target/a.txt")));
}

TEST_F(ArchiveTest, CreatedArchiveRoundTripsWithDeflate)
{
    makeFile("src/one.txt", QByteArray(5000, 'x'));
    makeFile("src/two.txt", "two");
    const QString zip = path("out.zip");
    createArchive(zip, {{path("src/one.txt"), "Res_Mods\\one.txt"}, {path("src/two.txt"), "two.txt"}});

    EXPECT_EQ(archiveEntryNames(zip), QStringList({"Res_Mods/one.txt", "two.txt"}));
    // Even the three bytes of two.txt are deflated, although storing them would be shorter.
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

    // The empty folder gets an entry of its own, or it would be lost; gui needs none, because
    // gui/a.xml brings it along.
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
    EXPECT_EQ(archiveEntryNames(zip), QStringList {"second.txt"});

    // Three ways to fail: a missing source, an entry name that climbs out, and an empty list. The
    // earlier archive has to survive each.
    EXPECT_THROW(createArchive(zip, {{path("missing.txt"), "x.txt"}}), Error);
    EXPECT_THROW(createArchive(zip, {{path("a.txt"), "../x.txt"}}), Error);
    EXPECT_THROW(createArchive(zip, {}), Error);
    EXPECT_EQ(archiveEntryNames(zip), QStringList {"second.txt"});
    EXPECT_EQ(tree(""), QStringList({"a.txt", "out.zip"})); // no temporary files left
}

} // namespace
