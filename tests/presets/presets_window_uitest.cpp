/*
 * Puts the real presets window in place of the recording one and drives it through its widgets.
 * The logic fills the list, the description and the button states, while the test changes the
 * selection and clicks the install button as a player would, then waits for the run and its scan.
 */
#include "preset_fixture.h"
#include "presets/ui/presets_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(PresetsWindow, ListsSortedDescribesTheChoiceAndInstallsTheNameSelected)
{
    PresetWorld w;
    ::presets::PresetsWindow window(*w.context);
    window.setLogic(w.presets.get());
    // Window and logic must know each other: setLogic() lets clicks reach the logic, and this call
    // makes the logic's answers reach the window instead of w.view.
    w.presets->setView(&window);
    w.publish("12", {{"res_mods/1.24.0.0/12.txt", "twelve"}});
    w.serve("eap.eap", {"2) XVM", "1) Starter"});
    w.servePreset("1) Starter", {"12"}, {"Starter mods"});
    w.servePreset("2) XVM", {"12"}, {"XVM and crosshair"});

    EXPECT_EQ(window.objectName(), "TForm11");
    EXPECT_EQ(window.windowTitle(), "Varnok Presets");
    EXPECT_FALSE(window.installButton->isEnabled());
    EXPECT_TRUE(window.deleteModsBox->isChecked());
    EXPECT_FALSE(window.deleteModsBox->isEnabled());
    EXPECT_TRUE(window.deleteModsBox->isHidden());
    EXPECT_EQ(window.progressBar->maximum(), 10);
    EXPECT_EQ(window.progressTimer->interval(), 500);

    ASSERT_TRUE(w.loadList());
    QStringList entries;
    for (int i = 0; i < window.presetList->count(); ++i)
        entries << window.presetList->itemText(i);
    EXPECT_EQ(entries, QStringList({"1) Starter", "2) XVM", "x) User Config"}));
    EXPECT_EQ(window.presetList->currentIndex(), -1);

    window.progressTimer->start(); // as an install run leaves it
    w.presets->presetsReady();
    EXPECT_FALSE(window.progressTimer->isActive());
    EXPECT_TRUE(window.installButton->isEnabled());
    EXPECT_EQ(window.presetList->currentText(), "1) Starter");
    EXPECT_EQ(window.description->toPlainText(), "Starter mods");

    // Changing the index in code raises the combo box's signal just as a player's choice does, so
    // the description must follow.
    window.presetList->setCurrentIndex(1); // the player's choice
    EXPECT_EQ(window.description->toPlainText(), "XVM and crosshair");

    // The spies must exist before the click, which starts the run.
    QSignalSpy finished(w.install.get(), &library::InstallEngine::installFinished);
    QSignalSpy scanned(w.install.get(), &library::InstallEngine::scanFinished);
    window.installButton->click();
    // Read right after the click, before the event loop runs again, so this is the state during
    // the run.
    EXPECT_FALSE(window.installButton->isEnabled()); // no second run meanwhile
    EXPECT_FALSE(window.presetList->isEnabled());
    ASSERT_TRUE(finished.wait(30000));
    // The scan's signal may already have come during the wait above, so its count is looked at
    // first.
    ASSERT_TRUE(scanned.count() || scanned.wait(30000));
    EXPECT_TRUE(w.logLines().contains("INFO: Start installing Preset: 2) XVM"));
    EXPECT_TRUE(window.installButton->isEnabled());
    EXPECT_TRUE(window.presetList->isEnabled());
    EXPECT_EQ(window.progressBar->value(), 10);
    EXPECT_TRUE(w.installed("12"));
}
