/*
 * Runs the loading of categories and catalogues against a live FTP test server and a temporary
 * data folder, then compares the lists in LibraryState, the log and the copies on disk. Each test
 * builds a CatalogueWorld, whose constructor leaves the main connection inside ServerRoot, puts
 * files on one side or both, and calls the loaders. A file left out on the server makes its
 * download fail. LoadServerCatalogue runs before LoadLocalCatalogue, because the first local
 * catalogue is made from the downloaded file.
 */
#include "core/app_context.h"
#include "library/catalogue.h"
#include "library/library_state.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace library;

namespace {

// A data folder and a real server whose ServerRoot the main connection has entered.
struct CatalogueWorld
{
    // The server folder has to exist before changeDirectory enters it, and the settings have to be
    // in place before connect uses them.
    CatalogueWorld()
    {
        context->DataDir = world.root() + "/VarnokData/";
        QDir().mkpath(context->DataDir);
        QDir().mkpath(serverFolder());
        net::FtpConnection &main = context->connections.main();
        main.setSettings(server.settings());
        main.connect();
        main.changeDirectory(context->ServerRoot);
    }

    QString serverFolder() const { return server.root() + context->ServerRoot; }
    // A null content leaves the file out.
    void putOnServer(const QString &name, const QByteArray &content) const
    {
        if (!content.isNull())
            writeBytes(serverFolder() + "/" + name, content);
    }
    void putLocal(const QString &name, const QByteArray &content) const
    {
        if (!content.isNull())
            writeBytes(context->dataFile(name), content);
    }

    // Declared before the context, which is made from it, and so destroyed after it.
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    support::FtpTestServer server;
};

// One combination of files on the server and in the data folder. A null QByteArray means that side
// lacks the file.
struct CategoryCase
{
    const char *name;
    QByteArray serverCategories, localCategories, serverSingleChoice, localSingleChoice;
    QStringList categories, singleChoice; // expected lists
    QStringList log;
    // When set, the two expected lists go unused: the test wants both lists as they were before
    // the call.
    bool throws = false;
};

// Lets the test framework name a failing case instead of dumping its bytes.
void PrintTo(const CategoryCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoadCategoriesTest : public ::testing::TestWithParam<CategoryCase>
{
};

} // namespace

TEST_P(LoadCategoriesTest, DownloadsOrKeepsTheEarlierCopy)
{
    const CategoryCase &c = GetParam();
    CatalogueWorld w;
    w.putOnServer("Categorys_Server.txt", c.serverCategories);
    w.putOnServer("SC.txt", c.serverSingleChoice);
    w.putLocal("Categorys_Server.txt", c.localCategories);
    w.putLocal("SC.txt", c.localSingleChoice);
    LibraryState state;
    // A marker in both lists tells a list left alone from one that was cleared or replaced.
    state.CategoryList = {"Before"};
    state.SingleChoiceCategories = {"Before"};

    if (c.throws) {
        EXPECT_THROW(LoadCategories(*w.context, state), support::Error);
        EXPECT_EQ(state.CategoryList, QStringList {"Before"});
        EXPECT_EQ(state.SingleChoiceCategories, QStringList {"Before"});
    } else {
        LoadCategories(*w.context, state);
        EXPECT_EQ(state.CategoryList, c.categories);
        EXPECT_EQ(state.SingleChoiceCategories, c.singleChoice);
    }
    EXPECT_EQ(w.context->log.lines(), c.log);
    // Also checked after a throw: in NoCategoryFileAtAll the SC.txt from the server must reach the
    // data folder although the load as a whole fails.
    if (!c.serverCategories.isNull()) {
        EXPECT_EQ(readBytes(w.context->dataFile("Categorys_Server.txt")), c.serverCategories);
    }
    if (!c.serverSingleChoice.isNull()) {
        EXPECT_EQ(readBytes(w.context->dataFile("SC.txt")), c.serverSingleChoice);
    }
}

// The two files fail independently. A missing SC.txt is logged and its earlier copy used, or an
// empty list if there is none. A missing Categorys_Server.txt falls back to its copy too, while
// SC.txt is still renewed ("Old" becomes "Skins"), but with no copy either the load throws.
INSTANTIATE_TEST_SUITE_P(Cases, LoadCategoriesTest,
    ::testing::Values(CategoryCase {"ReplacesEarlierCopies", "Crosshairs\r\nMinimaps\r\n", "Old\r\n", "Minimaps\r\n",
                          "Old\r\n", {"Crosshairs", "Minimaps"}, {"Minimaps"}, {}},
        CategoryCase {"SingleChoiceMissingKeepsCopy", "Crosshairs\r\n", QByteArray(), QByteArray(), "Skins\r\n",
            {"Crosshairs"}, {"Skins"}, {"ERROR: Download SC.txt"}},
        CategoryCase {"SingleChoiceMissingEverywhere", "Crosshairs\r\n", QByteArray(), QByteArray(), QByteArray(),
            {"Crosshairs"}, {}, {"ERROR: Download SC.txt"}},
        CategoryCase {"CategoriesMissingKeepsCopy", QByteArray(), "Old\r\nSkins\r\n", "Skins\r\n", "Old\r\n",
            {"Old", "Skins"}, {"Skins"}, {"ERROR: Download Categorys_Server.txt"}},
        CategoryCase {"NoCategoryFileAtAll", QByteArray(), QByteArray(), "Skins\r\n", QByteArray(), {}, {},
            {"ERROR: Download Categorys_Server.txt"}, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A server's list of a hundred thousand categories would make as many buttons.
TEST(Catalogues, CategoriesAreBounded)
{
    CatalogueWorld w;
    QByteArray categories;
    for (int i = 0; i < 100000; ++i)
        categories += "Category " + QByteArray::number(i) + "\r\n";
    w.putOnServer("Categorys_Server.txt", categories);
    LibraryState state;
    LoadCategories(*w.context, state);
    ASSERT_EQ(state.CategoryList.size(), library::MaxCategories);
    // Names count from 0, so the 200th and last one kept is "Category 199".
    EXPECT_EQ(state.CategoryList.last(), "Category 199");
    EXPECT_TRUE(w.context->log.lines().contains(
        "ERROR: Categorys_Server.txt has 100000 categories, only the first 200 are shown"));
}

TEST(Catalogues, FirstRunSeedsTheLocalCatalogueFromTheDownload)
{
    CatalogueWorld w;
    const QByteArray catalogue = "Better Minimap,517,Crosshairs,28-1-2019 17:08:21,Optional=JA\r\n"
                                 "Sights,9,Crosshairs,28-1-2019 17:09:00,Optional=NEIN\r\n";
    w.putOnServer("Modlist_Server.txt", catalogue);
    // An older download must be replaced, or the local catalogue would be seeded from "Stale".
    w.putLocal("Modlist_Server.txt", "Stale,1,Skins,s\r\n");
    LibraryState state;

    LoadServerCatalogue(*w.context, state);
    LoadLocalCatalogue(*w.context, state);
    EXPECT_EQ(state.ServerCatalogue,
        QStringList({"Better Minimap,517,Crosshairs,28-1-2019 17:08:21,Optional=JA",
            "Sights,9,Crosshairs,28-1-2019 17:09:00,Optional=NEIN"}));
    EXPECT_EQ(state.LocalCatalogue, state.ServerCatalogue);
    EXPECT_EQ(readBytes(w.context->dataFile("Modlist_Local.txt")), catalogue);

    // The next run keeps the local catalogue, which now tells what changed on the server.
    w.putOnServer("Modlist_Server.txt", "Sights,9,Crosshairs,28.1.2019 17:09:00,Optional=NEIN\r\n");
    // The server now lists one mod with a changed stamp, while the local catalogue keeps its two
    // old lines; overwriting it would lose the difference.
    LoadServerCatalogue(*w.context, state);
    LoadLocalCatalogue(*w.context, state);
    EXPECT_EQ(state.ServerCatalogue, QStringList({"Sights,9,Crosshairs,28.1.2019 17:09:00,Optional=NEIN"}));
    EXPECT_EQ(readBytes(w.context->dataFile("Modlist_Local.txt")), catalogue);
    EXPECT_EQ(state.LocalCatalogue.size(), 2);
}

TEST(Catalogues, MissingServerCatalogueReachesTheCallerAndKeepsTheCopy)
{
    CatalogueWorld w;
    w.putLocal("Modlist_Server.txt", "Sights,9,Crosshairs,s\r\n");
    LibraryState state;
    EXPECT_THROW(LoadServerCatalogue(*w.context, state), support::Error);
    // Unlike the categories, the earlier copy is not read in place of the failed download.
    EXPECT_TRUE(state.ServerCatalogue.isEmpty());
    EXPECT_EQ(readBytes(w.context->dataFile("Modlist_Server.txt")), "Sights,9,Crosshairs,s\r\n");
    // Hidden files are listed too, so a partial download left behind would show.
    EXPECT_EQ(QDir(w.context->DataDir).entryList(QDir::Files | QDir::Hidden), QStringList {"Modlist_Server.txt"});
}
