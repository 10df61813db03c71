/*
 * Runs the case-insensitive path lookup and the merges against real folders in a temporary
 * directory. Many tests create names that differ only in case, so they need a file system that
 * keeps such names apart. A typical test builds source and target trees, runs one operation, then
 * compares the whole target tree and some contents, so that a stray second folder in another
 * spelling shows up as well as a wrong file. The later tests pass a FolderCache from merge to
 * merge, change the disk in between, and finally share one cache between threads.
 */
#include "support/error.h"
#include "support/gtest_qt.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace support;

namespace {

class WinPathTest : public ::testing::Test
{
protected:
    // An empty relative path gives the temporary directory itself, which the refusal tests use as
    // their base folder.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Opening with WriteOnly truncates, so a second call for the same name replaces the content.
    // The ASSERT leaves just this helper: the failure is recorded, but the calling test runs on.
    void makeFile(const QString &relative, const QByteArray &content = "x")
    {
        // QFile::open does not create folders, so the parents have to exist first.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The marker for a file that cannot be opened keeps a missing file distinct from an empty one
    // in a failed comparison.
    QByteArray contents(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file and folder below relative, sorted, for comparing whole trees.
    QStringList tree(const QString &relative) const
    {
        QStringList entries;
        const QDir root(path(relative));
        // Hidden is included so that dot files left behind by a merge make the comparison fail
        // too.
        QDirIterator it(
            root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(root.relativeFilePath(it.next()));
        // The iterator promises no order. QStringList::sort compares code units, so upper-case
        // names come before lower-case ones in the expected lists, for example "Top.txt" before
        // "data".
        entries.sort();
        return entries;
    }

    // A new fixture object is made for each test, so each starts with an empty directory, which is
    // deleted with the object.
    QTemporaryDir m_dir;
};

TEST_F(WinPathTest, ResolvesEachPartToItsExistingSpelling)
{
    // Res_Mods and Gui exist and lend their spelling to the result; new/File.txt does not exist
    // and keeps the spelling asked for. The input mixes both separators, and the result uses
    // forward slashes. An empty relative path returns the base folder.
    QDir().mkpath(path("Game/Res_Mods/Gui"));
    EXPECT_EQ(
        resolveCaseInsensitive(path("Game"), "res_mods\\GUI/new/File.txt"), path("Game/Res_Mods/Gui/new/File.txt"));
    EXPECT_EQ(resolveCaseInsensitive(path("Game"), "Res_Mods"), path("Game/Res_Mods"));
    EXPECT_EQ(resolveCaseInsensitive(path("Game"), ""), path("Game"));
}

TEST_F(WinPathTest, PrefersExactSpellingThenFirstInSortedOrder)
{
    // With all three spellings on disk, an exact match has to win. A request such as "mODS"
    // matches none exactly and falls back to the first in sorted order, which keeps the choice
    // independent of the order in which the file system lists the folders.
    for (const char *name : {"mods", "MODS", "Mods"})
        QDir().mkpath(path(QStringLiteral("g/") + name));
    EXPECT_EQ(resolveCaseInsensitive(path("g"), "Mods/x"), path("g/Mods/x"));
    EXPECT_EQ(resolveCaseInsensitive(path("g"), "mods/x"), path("g/mods/x"));
    // "MODS" < "Mods" < "mods" in code-unit order.
    EXPECT_EQ(resolveCaseInsensitive(path("g"), "mODS/x"), path("g/MODS/x"));
}

TEST_F(WinPathTest, ResolveRefusesUnsafeRelativePaths)
{
    // Neither a path that climbs out of the base folder nor one with a drive may be resolved; both
    // must throw instead of returning a path.
    EXPECT_THROW(resolveCaseInsensitive(path(""), "../x"), Error);
    EXPECT_THROW(resolveCaseInsensitive(path(""), "C:\\x"), Error);
}

TEST_F(WinPathTest, MakePathReusesFoldersOfAnyCase)
{
    // RES_MODS has to be taken as the existing Res_Mods, while a and b are created below it. The
    // returned path carries the spelling on disk, and the tree comparison shows that no second
    // RES_MODS appeared beside it.
    QDir().mkpath(path("g/Res_Mods"));
    EXPECT_EQ(makePathCaseInsensitive(path("g"), "RES_MODS/a/b"), path("g/Res_Mods/a/b"));
    EXPECT_TRUE(QFileInfo(path("g/Res_Mods/a/b")).isDir());
    EXPECT_EQ(tree("g"), QStringList({"Res_Mods", "Res_Mods/a", "Res_Mods/a/b"}));
}

TEST_F(WinPathTest, MakePathFailsWhereAFileIsInTheWay)
{
    // "data" matches the file Data when case is ignored, so no folder can be made there. Creating
    // a separate folder "data" next to the file would be wrong as well.
    makeFile("g/Data");
    EXPECT_THROW(makePathCaseInsensitive(path("g"), "data/x"), Error);
}

TEST_F(WinPathTest, MergeCopyMergesIntoFoldersAndOverwritesFilesInPlace)
{
    // The source spells the folders Mods/X and the file a.txt, the target mods/x and A.TXT. The
    // target's spelling has to win for names it already has, while Sub and top.txt are new and
    // keep the source's. keep.txt, which the source lacks, must survive.
    makeFile("target/mods/x/A.TXT", "old");
    makeFile("target/mods/x/keep.txt", "keep");
    makeFile("source/Mods/X/a.txt", "new");
    makeFile("source/Mods/X/Sub/b.txt", "b");
    makeFile("source/top.txt", "top");

    mergeCopy(path("source"), path("target"));

    EXPECT_EQ(tree("target"),
        QStringList(
            {"mods", "mods/x", "mods/x/A.TXT", "mods/x/Sub", "mods/x/Sub/b.txt", "mods/x/keep.txt", "top.txt"}));
    EXPECT_EQ(contents("target/mods/x/A.TXT"), "new");
    EXPECT_EQ(contents("target/mods/x/keep.txt"), "keep");
    EXPECT_EQ(contents("target/mods/x/Sub/b.txt"), "b");
    EXPECT_EQ(contents("source/Mods/X/a.txt"), "new"); // a copy leaves the source alone
}

TEST_F(WinPathTest, MergeCopyCreatesAMissingTarget)
{
    // Neither "new" nor "new/target" exists yet, so the merge has to create the target together
    // with its parent.
    makeFile("source/a/b.txt", "b");
    mergeCopy(path("source"), path("new/target"));
    EXPECT_EQ(contents("new/target/a/b.txt"), "b");
}

TEST_F(WinPathTest, SourceFoldersThatDifferOnlyInCaseLandInOneFolder)
{
    // The target has no folder of this name, so the merge itself must settle on one spelling for
    // both source folders. The expected one is NEW, which sorts before New in code-unit order.
    makeFile("source/New/a.txt", "a");
    makeFile("source/NEW/b.txt", "b");
    mergeCopy(path("source"), path("target"));
    EXPECT_EQ(tree("target"), QStringList({"NEW", "NEW/a.txt", "NEW/b.txt"}));
}

TEST_F(WinPathTest, MergeCopyChangesNothingWhenAFileMeetsAFolder)
{
    // a.txt could be copied without trouble; the conflict lies in data against Data. Finding the
    // old content in a.txt afterwards shows that the conflict was detected before the first file
    // was replaced.
    makeFile("target/a.txt", "old");
    makeFile("target/Data/x.txt", "x");
    makeFile("source/a.txt", "new");
    makeFile("source/data", "a file where the target has a folder");

    EXPECT_THROW(mergeCopy(path("source"), path("target")), Error);
    EXPECT_EQ(contents("target/a.txt"), "old");
    EXPECT_EQ(tree("target"), QStringList({"Data", "Data/x.txt", "a.txt"}));
}

TEST_F(WinPathTest, MergeCopyRefusesLinksInTheSource)
{
    makeFile("secret.txt", "secret");
    // The link is the sole entry of the source, so no makeFile call has created this folder yet.
    // The link points to a file outside the source, whose content must not reach the target.
    QDir().mkpath(path("source"));
    ASSERT_TRUE(QFile::link(path("secret.txt"), path("source/link.txt")));
    EXPECT_THROW(mergeCopy(path("source"), path("target")), Error);
    EXPECT_FALSE(QFileInfo::exists(path("target/link.txt")));
}

TEST_F(WinPathTest, MergeMoveRenamesFilesIntoPlace)
{
    // The moved file takes the target's spelling, A.txt, but the source's content. Unlike after a
    // copy, the source file must be gone.
    makeFile("target/Mods/A.txt", "old");
    makeFile("source/mods/a.txt", "new");
    mergeMove(path("source"), path("target"));
    EXPECT_EQ(tree("target"), QStringList({"Mods", "Mods/A.txt"}));
    EXPECT_EQ(contents("target/Mods/A.txt"), "new");
    EXPECT_FALSE(QFileInfo::exists(path("source/mods/a.txt")));
}

TEST_F(WinPathTest, MergeMoveFilesPlacesEachFileAtItsPathInFoldersOfAnyCase)
{
    makeFile("target/Res_Mods/old.txt", "old");
    makeFile("staged/1", "one");
    makeFile("staged/2", "two");
    // The pairs hold a source file and its path below the target. A null source asks for a folder,
    // here empty/sub. "RES_MODS/OLD.TXT" replaces old.txt under its existing name, and the staged
    // names 1 and 2 leave no trace in the target.
    mergeMoveFiles(
        {{path("staged/1"), "res_mods\\gui\\a.xml"}, {path("staged/2"), "RES_MODS/OLD.TXT"}, {QString(), "empty/sub"}},
        path("target"));
    EXPECT_EQ(tree("target"),
        QStringList({"Res_Mods", "Res_Mods/gui", "Res_Mods/gui/a.xml", "Res_Mods/old.txt", "empty", "empty/sub"}));
    EXPECT_EQ(contents("target/Res_Mods/gui/a.xml"), "one");
    EXPECT_EQ(contents("target/Res_Mods/old.txt"), "two");
    EXPECT_EQ(tree("staged"), QStringList());
}

TEST_F(WinPathTest, MergeMoveFilesChangesNothingOnAConflictOrAnUnsafePath)
{
    makeFile("target/data", "a file where a folder is needed");
    makeFile("staged/1", "one");
    // A valid move to ok.txt comes first in each list, so a missing ok.txt proves that the whole
    // list is checked before anything moves. The rounds also depend on this: they all use
    // staged/1, which has to be still there for the next one.
    for (const char *bad : {"Data/x.txt", "../x.txt", "C:\\x.txt"}) {
        EXPECT_THROW(mergeMoveFiles({{path("staged/1"), "ok.txt"}, {path("staged/1"), bad}}, path("target")), Error)
            << bad;
    }
    EXPECT_EQ(tree("target"), QStringList {"data"});
    EXPECT_EQ(contents("staged/1"), "one");
}

TEST_F(WinPathTest, MergesSharingAFolderCacheSeeWhatChangedBetweenThem)
{
    makeFile("target/Files/Old/keep.txt", "keep");
    FolderCache cache;
    // The merge moves staged/f away, so it is written anew for each call. All calls use the same
    // cache, which is what carries knowledge from one to the next.
    const auto merge = [&](const QString &content, const QString &relative) {
        makeFile("staged/f", content.toUtf8());
        mergeMoveFiles({{path("staged/f"), relative}}, path("target"), &cache);
    };
    merge("a", "FILES\\1\\a.txt");
    // Created by the merge before: found in its spelling without reading the folder again.
    merge("b", "files/1/B.txt");
    // Gone since the cache saw it: created again in the new spelling.
    ASSERT_TRUE(QDir(path("target/Files/1")).removeRecursively());
    merge("c", "files/ONE/c.txt");
    merge("d", "files/1/d.txt");
    // A folder that became a file meanwhile is a conflict, as without a cache.
    ASSERT_TRUE(QDir(path("target/Files/Old")).removeRecursively());
    // The cache may still hold Files/Old as a folder from the earlier merges. The merge has to
    // notice the file now on disk and throw.
    makeFile("target/Files/Old", "now a file");
    makeFile("staged/f", "e");
    EXPECT_THROW(mergeMoveFiles({{path("staged/f"), "files/OLD/e.txt"}}, path("target"), &cache), Error);

    // a.txt and B.txt vanished with the first Files/1, so the folder made again for the last
    // successful merge holds d.txt alone.
    EXPECT_EQ(tree("target"),
        QStringList({"Files", "Files/1", "Files/1/d.txt", "Files/ONE", "Files/ONE/c.txt", "Files/Old"}));
    EXPECT_EQ(contents("target/Files/ONE/c.txt"), "c");
}

// A staged folder that moved whole is known to the cache as it is: later merges find it and
// what it holds in their spelling, also where the cache knew an older folder of that name.
TEST_F(WinPathTest, StagedFolderMovesKeepTheFolderCacheTrue)
{
    makeFile("target/Files/7/Res_Mods/gone.txt", "gone");
    FolderCache cache;
    makeFile("staged/f", "f");
    // This merge makes the cache learn the spelling Res_Mods below Files/7. The folder is then
    // deleted, so what the cache knows there is out of date when the staged folder arrives.
    mergeMoveFiles({{path("staged/f"), "files/7/res_mods/f.txt"}}, path("target"), &cache);
    ASSERT_TRUE(QDir(path("target/Files/7")).removeRecursively()); // a library copy deleted meanwhile

    // The staged folder spells it res_mods. After the move that spelling is the one on disk, and
    // the older Res_Mods must no longer be used.
    makeFile("root/res_mods/gui/a.xml", "a");
    makeFile("root/res_mods/b.txt", "b");
    mergeMoveStaged({{"Files/7/res_mods/gui/a.xml", false, false, path("root/res_mods/gui/a.xml")},
                        {"Files/7/res_mods/b.txt", false, false, path("root/res_mods/b.txt")}},
        {{"Files/7", path("root")}}, path("target"), &cache);
    EXPECT_FALSE(QFileInfo::exists(path("root"))); // moved whole, nothing left behind

    // Both requests differ in case from what was moved. c.xml must land in the existing gui, and
    // A.XML must replace a.xml under that name, which works only if the cache also knows what the
    // moved folder holds.
    makeFile("staged/c", "c");
    makeFile("staged/a", "a2");
    mergeMoveFiles({{path("staged/c"), "FILES/7/RES_MODS/GUI/c.xml"}, {path("staged/a"), "files/7/res_mods/gui/A.XML"}},
        path("target"), &cache);
    EXPECT_EQ(tree("target"),
        QStringList({"Files", "Files/7", "Files/7/res_mods", "Files/7/res_mods/b.txt", "Files/7/res_mods/gui",
            "Files/7/res_mods/gui/a.xml", "Files/7/res_mods/gui/c.xml"}));
    EXPECT_EQ(contents("target/Files/7/res_mods/gui/a.xml"), "a2");
}

// Only staged folders the target lacks in every case move whole (creating the folders above
// them); into the others the staged entries are merged one by one, replacing files, and a file
// meeting a folder changes nothing.
TEST_F(WinPathTest, MergeMoveStagedMovesOnlyFoldersTheTargetLacks)
{
    // Mods/7 matches this folder, so "had" is merged entry by entry. Mods/8 and Fresh/9 have no
    // match in the target, so "lacked" and "fresh" can move whole.
    makeFile("target/mods/7/A.txt", "old");
    makeFile("target/data", "a file");
    makeFile("had/a.txt", "new");
    makeFile("had/New/b.txt", "b");
    makeFile("lacked/c.txt", "c");
    makeFile("fresh/d.txt", "d");
    makeFile("top", "top");
    makeFile("conflict/y.txt", "y");
    // Top.txt belongs to no staged folder and is moved by itself from a source of another name.
    // The entry "Empty" has its first flag set and no source: it asks for a folder.
    const QList<StagedEntry> entries {{"Mods/7/a.txt", false, false, path("had/a.txt")},
        {"Mods/7/New/b.txt", false, false, path("had/New/b.txt")}, {"Mods/8/c.txt", false, false, path("lacked/c.txt")},
        {"Fresh/9/d.txt", false, false, path("fresh/d.txt")}, {"Top.txt", false, false, path("top")},
        {"Empty", true, false, QString()}};
    const QList<StagedFolder> folders {{"Mods/7", path("had")}, {"Mods/8", path("lacked")}, {"Fresh/9", path("fresh")}};
    // Data/x would need a folder where the target has the file "data". The same entries and
    // folders are used again below, so the failed call must leave the staged files in place as
    // well as the target.
    EXPECT_THROW(mergeMoveStaged(entries + QList<StagedEntry> {{"Data/x/y.txt", false, false, path("conflict/y.txt")}},
                     folders + QList<StagedFolder> {{"Data/x", path("conflict")}}, path("target")),
        Error);
    EXPECT_EQ(tree("target"), QStringList({"data", "mods", "mods/7", "mods/7/A.txt"}));

    mergeMoveStaged(entries, folders, path("target"));
    EXPECT_EQ(tree("target"),
        QStringList({"Empty", "Fresh", "Fresh/9", "Fresh/9/d.txt", "Top.txt", "data", "mods", "mods/7", "mods/7/A.txt",
            "mods/7/New", "mods/7/New/b.txt", "mods/8", "mods/8/c.txt"}));
    EXPECT_EQ(contents("target/mods/7/A.txt"), "new");
    EXPECT_EQ(contents("target/Top.txt"), "top");
    // The files of "had" were moved out singly, so its emptied folder New stays behind, whereas
    // the folders moved whole are gone.
    EXPECT_EQ(tree("had"), QStringList({"New"}));
    EXPECT_FALSE(QFileInfo::exists(path("lacked")));
    EXPECT_FALSE(QFileInfo::exists(path("fresh")));
}

// Merges on several threads share one cache: each finds the folders another one planned in
// place (in the spelling the first one chose), whatever the order they run in. Half of them
// move staged folders, which arrive whole where the target lacks them.
TEST_F(WinPathTest, MergesOnSeveralThreadsShareOneFolderCache)
{
    constexpr int Threads = 4, MergesEach = 50;
    // Odd threads write FILES and even ones files, so the threads compete for the spelling of the
    // top folder. For example, shared(3, 7) is "FILES/Shared/2/3-7.txt"; thread and merge number
    // make each file name unique.
    const auto shared = [](int t, int m) {
        return QStringLiteral("%1/Shared/%2/%3-%4.txt").arg(t % 2 ? "FILES" : "files").arg(m % 5).arg(t).arg(m);
    };
    const auto own = [](int t, int m) { return QStringLiteral("files/own%1-%2").arg(t).arg(m); };
    // Everything is staged before the first thread starts. Threads 0 and 1 get a single file per
    // merge, threads 2 and 3 a folder that repeats the target paths below it.
    for (int t = 0; t < Threads; ++t) {
        for (int m = 0; m < MergesEach; ++m) {
            const QString staged = QStringLiteral("staged/%1-%2").arg(t).arg(m);
            if (t < 2) {
                makeFile(staged, "x");
            } else {
                makeFile(staged + "/" + shared(t, m), "x");
                makeFile(staged + "/" + own(t, m) + "/f.txt", "f");
            }
        }
    }
    FolderCache cache;
    std::vector<std::thread> threads;
    std::atomic_int failures {0};
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and stays valid because the threads are joined before the test
        // ends.
        threads.emplace_back([&, t] {
            for (int m = 0; m < MergesEach; ++m) {
                const QString staged = path(QStringLiteral("staged/%1-%2").arg(t).arg(m));
                // An exception that left the thread function would end the whole test program, so
                // an Error is counted and judged after the join.
                try {
                    // New folders common to all threads, in differing spellings, and one of each merge.
                    if (t < 2)
                        mergeMoveFiles({{staged, shared(t, m)}, {QString(), own(t, m)}}, path("target"), &cache);
                    else
                        mergeMoveStaged({{shared(t, m), false, false, staged + "/" + shared(t, m)},
                                            {own(t, m) + "/f.txt", false, false, staged + "/" + own(t, m) + "/f.txt"}},
                            {{shared(t, m).section('/', 0, 1), staged + "/" + shared(t, m).section('/', 0, 1)},
                                {own(t, m), staged + "/" + own(t, m)}},
                            path("target"), &cache);
                } catch (const Error &) {
                    ++failures;
                }
            }
        });
    }
    // Joining first makes the results on disk complete, and destroying a thread that is still
    // joinable would end the program.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // Which spelling wins depends on the thread that comes first, so the test asks for exactly one
    // top folder and uses its name from here on.
    const QStringList top = QDir(path("target")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(top.size(), 1) << qPrintable(top.join(QLatin1Char(' ')));
    qsizetype files = 0;
    for (int folder = 0; folder < 5; ++folder)
        files += QDir(path(QStringLiteral("target/%1/Shared/%2").arg(top.first()).arg(folder)))
                     .entryList(QDir::Files)
                     .size();
    // The 50 merges of a thread spread evenly over 5 folders, 10 in each. With 4 threads that
    // makes 40 files per folder and 200 in all.
    EXPECT_EQ(files, Threads * MergesEach);
    // One Shared folder plus one own folder for each of the 200 merges gives 201.
    EXPECT_EQ(QDir(path("target/" + top.first())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
        1 + Threads * MergesEach);
    EXPECT_EQ(contents(QStringLiteral("target/%1/own3-7/f.txt").arg(top.first())), "f");
}

} // namespace
