/*
 * Runs the collection editor and the skin incompatibility editor against a test server whose files
 * lie on disk, and compares those files with what the editors report. A call may return before its
 * transfer is done, so a test waits until busy() is false before it reads results. CollectionWorld
 * keeps the latest values each signal brought, while refusals and confirmations are read from the
 * prompter's recorded calls. Those calls pile up, so a test clears them before a step whose boxes
 * it wants to see alone.
 */
#include "admin/collection_editor.h"
#include "admin/skin_incompatibility_editor.h"
#include "skins/skin_fixture.h"

#include <gtest/gtest.h>

namespace {

// The collection editor on a server with one collection "Tigers" that has two pictures.
struct CollectionWorld : SkinWorld
{
    admin::CollectionEditor editor {*context};
    QStringList names;
    QString loadedName;
    QStringList loadedLines;
    // Index 0 holds picture 1. An empty string stands for a picture the server does not have.
    std::array<QString, 3> loadedPictures;
    // Keyed by picture number from 1. A deleted picture is recorded with an empty path, which
    // differs from having no entry.
    QMap<int, QString> pictures;

    // Pictures 1 and 3 exist and 2 is left out, so loading, deleting and adding can each meet a
    // gap.
    CollectionWorld()
    {
        collection("Tigers", {"Germany/Heavy/Tiger/Desert", "Germany/Heavy/Tiger/Winter"});
        writeBytes(skins("Collection/IMG/Tigers1.jpg"), jpeg(Qt::red));
        writeBytes(skins("Collection/IMG/Tigers3.jpg"), jpeg(Qt::blue));
        using E = admin::CollectionEditor;
        QObject::connect(&editor, &E::namesLoaded, [this](const QStringList &n) { names = n; });
        QObject::connect(&editor, &E::collectionLoaded,
            [this](const QString &name, const QStringList &lines, const std::array<QString, 3> &p) {
                loadedName = name, loadedLines = lines, loadedPictures = p;
            });
        QObject::connect(&editor, &E::pictureChanged, [this](int n, const QString &f) { pictures[n] = f; });
    }
    void idle() const
    {
        support::waitUntil([this] { return !editor.busy(); }, 10);
    }
    QStringList serverNames() const { return support::TextFile::read(skins("Collection/Collections.skin")).lines; }
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto &call : world.prompter.calls)
            if (call.type == support::ScriptedPrompter::CallType::Message)
                texts << call.text;
        return texts;
    }
};

} // namespace

TEST(CollectionEditor, ChoosingLoadsTheListAndThePicturesThatExist)
{
    CollectionWorld w;
    w.editor.Open();
    w.idle();
    EXPECT_EQ(w.names, QStringList({"Tigers"}));
    // Local copies are named by slot, not by collection, so a file from an earlier choice can sit
    // in slot 2. Loading Tigers must delete it, or the old picture would pass for one of Tigers.
    writeBytes(w.data("ASC2.jpg"), "an older collection's picture");
    w.editor.Choose("Tigers");
    w.idle();
    EXPECT_EQ(w.loadedName, "Tigers");
    EXPECT_EQ(w.loadedLines, QStringList({"Germany/Heavy/Tiger/Desert", "Germany/Heavy/Tiger/Winter"}));
    EXPECT_EQ(w.loadedPictures[0], w.data("ASC1.jpg"));
    EXPECT_EQ(w.loadedPictures[1], QString());
    EXPECT_FALSE(QFileInfo::exists(w.data("ASC2.jpg")));
    EXPECT_EQ(readBytes(w.data("ASC3.jpg")), jpeg(Qt::blue));
}

TEST(CollectionEditor, ARemovedNameLeavesItsListAndAddingItAgainBringsItBack)
{
    CollectionWorld w;
    w.editor.AddName("");
    w.editor.RemoveName("");
    w.editor.AddName("../x");
    // Read without idle(): the three refusals show their box before the call returns.
    EXPECT_EQ(w.boxes(),
        QStringList({"Missing Name for this Collection", "Nothing selected", "\"../x\" cannot be a collection name"}));
    w.world.prompter.calls.clear();
    w.editor.RemoveName("Tigers");
    w.idle();
    EXPECT_EQ(w.serverNames(), QStringList());
    // Removal takes the name out of Collections.skin but leaves the .sklst file, which is what
    // lets AddName bring the old list back.
    EXPECT_TRUE(QFileInfo::exists(w.skins("Collection/Tigers.sklst")));
    w.editor.AddName("Tigers");
    w.idle();
    EXPECT_EQ(w.serverNames(), QStringList({"Tigers"}));
    EXPECT_EQ(w.names, QStringList({"Tigers"}));
    EXPECT_EQ(w.boxes(), QStringList({"OK", "OK"}));
    w.editor.Choose("Tigers");
    w.idle();
    EXPECT_EQ(w.loadedLines.size(), 2) << "the old list is back";
}

TEST(CollectionEditor, SavingFewerThanTwoLinesWritesNothing)
{
    CollectionWorld w;
    const QByteArray before = readBytes(w.skins("Collection/Tigers.sklst"));
    w.editor.Save("Tigers", {"Germany/Heavy/Tiger/Desert"});
    // Not being busy right after Save shows that no transfer was started.
    EXPECT_FALSE(w.editor.busy());
    EXPECT_EQ(w.boxes(), QStringList({"< 2 Lines ?"}));
    EXPECT_EQ(readBytes(w.skins("Collection/Tigers.sklst")), before);
    EXPECT_FALSE(QFileInfo::exists(w.data("Tigers.sklst")));

    w.world.prompter.calls.clear();
    // Two lines are the smallest list accepted, and they replace the old list instead of adding to
    // it.
    w.editor.Save("Tigers", {"Germany/Heavy/Tiger/Desert", "Soviet/Heavy/IS/Red"});
    w.idle();
    EXPECT_EQ(w.boxes(), QStringList({"OK"}));
    EXPECT_EQ(support::TextFile::read(w.skins("Collection/Tigers.sklst")).lines,
        QStringList({"Germany/Heavy/Tiger/Desert", "Soviet/Heavy/IS/Red"}));
}

TEST(CollectionEditor, PicturesAreUploadedAndDeletedAndAMissingOneIsReported)
{
    CollectionWorld w;
    w.editor.RemovePicture("Tigers", 2);
    w.idle();
    w.editor.RemovePicture("Tigers", 1);
    w.idle();
    EXPECT_EQ(w.boxes(), QStringList({"Pic 2 Not found on server", "Pic 1 deleted"}));
    EXPECT_FALSE(QFileInfo::exists(w.skins("Collection/IMG/Tigers1.jpg")));
    // value(1) alone would give an empty string for a missing entry too; the default "unchanged"
    // proves that the signal came with an empty path.
    EXPECT_EQ(w.pictures.value(1, "unchanged"), QString());

    w.world.prompter.calls.clear();
    writeBytes(w.world.root() + "/new.png", jpeg(Qt::green));
    // The pick has to be queued before AddPicture, which takes its file from the dialog.
    w.world.prompter.queuePick(w.world.root() + "/new.png");
    w.editor.AddPicture("Tigers", 2);
    w.idle();
    EXPECT_EQ(w.boxes(), QStringList({"OK"}));
    // The bytes arrive unchanged under the .jpg name although the chosen file ends in .png.
    EXPECT_EQ(readBytes(w.skins("Collection/IMG/Tigers2.jpg")), jpeg(Qt::green));
    EXPECT_EQ(w.pictures.value(2), w.world.root() + "/new.png");
}

TEST(SkinIncompatibilityEditor, ListsAreUploadedAnEmptyMemoDeletesTheServersAndBadLinesAreRefused)
{
    SkinWorld w;
    admin::SkinIncompatibilityEditor editor(*w.context);
    QSignalSpy uploaded(&editor, &admin::SkinIncompatibilityEditor::uploaded);
    EXPECT_EQ(editor.WorkingCopy(), QStringList());
    const auto idle = [&] { support::waitUntil([&] { return !editor.busy(); }, 10); };

    ASSERT_TRUE(editor.Upload({"517", " 40 ", ""}));
    idle();
    EXPECT_EQ(support::TextFile::read(w.serverRoot + "/MCL.mcl").lines, QStringList({"517", "40"}));
    EXPECT_EQ(editor.WorkingCopy(), QStringList({"517", "40"}));
    EXPECT_EQ(uploaded.size(), 1);

    // One bad line refuses the whole list: the valid 517 beside it is not uploaded either, and the
    // server keeps its earlier file.
    EXPECT_FALSE(editor.Upload({"517", "../x"}));
    EXPECT_EQ(w.messages(), QStringList({"Not a mod ID: ../x"}));
    EXPECT_EQ(support::TextFile::read(w.serverRoot + "/MCL.mcl").lines, QStringList({"517", "40"}));

    ASSERT_TRUE(editor.Upload({}));
    idle();
    EXPECT_FALSE(QFileInfo::exists(w.serverRoot + "/MCL.mcl"));
    EXPECT_EQ(uploaded.size(), 2);
    ASSERT_TRUE(editor.Upload({}));
    idle();
    EXPECT_EQ(uploaded.size(), 3) << "nothing to delete is no error";
    EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::Main).isConnected())
        << "the main connection, which an install may hold, is never used";
}
