#include "core/activities.h"
#include "support/scripted_prompter.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>

// Whatever runs answers for itself; an activity whose owner is gone runs nothing any more, and a
// refusal is shown once per asking.
TEST(Activities, BusyWhileAnyRegisteredActivityRunsAndNotAfterItsOwnerWent)
{
    core::Activities activities;
    support::ScriptedPrompter prompter;
    bool syncRunning = false;
    auto skinManager = std::make_unique<QObject>();
    activities.add(nullptr, [&] { return syncRunning; });
    activities.add(skinManager.get(), [] { return true; });
    EXPECT_TRUE(activities.busy());
    EXPECT_TRUE(activities.refuse(prompter));
    EXPECT_EQ(prompter.texts(), QStringList({"Please wait until the update or installation has finished."}));

    skinManager.reset();
    EXPECT_FALSE(activities.busy());
    EXPECT_FALSE(activities.refuse(prompter));
    syncRunning = true;
    EXPECT_TRUE(activities.busy());
    EXPECT_EQ(prompter.texts().size(), 1);
}
