#include "core/data_store.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "support/test_world.h"

#include <QListWidget>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(MainWindow, CategoryListShowsSortedEntriesTickedWhenInstalledOrQueuedAndReportsTicks)
{
    TestWorld world;
    auto context = world.makeContext();
    ASSERT_EQ(core::PrepareDataStore(*context), core::PrepareResult::Ready);
    library::LibraryState state;
    state.LocalCatalogue = {"zeta Sight,7,Crosshairs,1-1-2020 10:00:00,Optional=NEIN",
        "Alpha Cross,3,Crosshairs,1-1-2020 10:00:00,Optional=NEIN",
        "Map One,5,Minimaps,1-1-2020 10:00:00,Optional=NEIN", "beta Dot,9,Crosshairs,1-1-2020 10:00:00,Optional=JA"};
    state.FetchList = {"9"};
    writeBytes(context->DataDir + "INF_ACTIVE/7.inf", "x\r\n");

    library::MainWindow window(*context, state);
    window.setCategories({"Crosshairs", "Minimaps"});
    window.selectCategory(0);
    QListWidget *list = window.modList;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Alpha Cross");
    EXPECT_EQ(list->item(1)->text(), "beta Dot");
    EXPECT_EQ(list->item(2)->text(), "zeta Sight");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked); // queued
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked); // installed
    EXPECT_EQ(list->currentRow(), 1); // the first ticked entry is selected

    QSignalSpy ticked(&window, &library::MainWindow::modTicked);
    QSignalSpy unticked(&window, &library::MainWindow::modUnticked);
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(ticked.count(), 1);
    EXPECT_EQ(ticked[0][0].toString(), "Crosshairs");
    EXPECT_EQ(ticked[0][1].toString(), "Alpha Cross");
    ASSERT_EQ(unticked.count(), 1);
    EXPECT_EQ(unticked[0][1].toString(), "zeta Sight");

    window.setEntryChecked("3", false); // the engine's correction is not a player's choice
    EXPECT_EQ(ticked.count(), 1);
    EXPECT_EQ(unticked.count(), 1);

    window.selectCategory(1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Map One");
}
