#include "option_fixture.h"
#include "options/ui/options_window.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using options::OptionsWindow;

namespace {

// A definition with the given number of alternatives for options 1, 2, ... (0: no option)
// and preselections.
options::OptionChoices choicesWith(const QList<int> &counts, const QMap<int, QString> &preselections = {})
{
    options::OptionDefinition definition = options::OptionDefinition::create();
    definition.setLine(0, options::EnabledState);
    // Options count from 1, the list from 0. An option with count 0 still gets a title but no
    // alternatives, so a title alone must not make its group appear.
    for (int o = 1; o <= counts.size(); ++o) {
        definition.setLine(options::BlockStart(o, 1), "Option " + QString::number(o));
        for (int k = 1; k <= counts.at(o - 1); ++k)
            definition.setLine(options::BlockStart(o, k) + 2, QString("Alternative %1.%2").arg(o).arg(k));
        // Preselections are item numbers from 1, with "0" for none: "3" ends up as item index 2,
        // "0" as -1.
        definition.setLine(options::PreselectionLine(o), preselections.value(o, "0"));
    }
    return options::FillChoices(definition);
}

// Searches only the option's own group, by exact text. It returns null when nothing matches, and
// the tests click the result at once, so the text has to be one the group shows.
QRadioButton *button(OptionsWindow &window, int o, const QString &text)
{
    for (QRadioButton *radio : window.group(o)->findChildren<QRadioButton *>())
        if (radio->text() == text)
            return radio;
    return nullptr;
}

// A panel's height: the one the item count sets, unless its choices need more.
int fitting(QWidget *panel, int height)
{
    EXPECT_GE(panel->height(), panel->sizeHint().height()) << "a group's choices are cut";
    return std::max(height, panel->sizeHint().height());
}

// The tests recognise a picture by its size, so each needs its own. The fill matters because a new
// QImage starts with undefined pixels.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

} // namespace

TEST(OptionsWindow, ThreeOptionsShowTwoPanelsOnTheFirstPageAndNoFurtherTabs)
{
    TestWorld world;
    auto context = world.makeContext();
    OptionsWindow window(*context);
    EXPECT_EQ(window.objectName(), "TForm14");
    EXPECT_EQ(window.windowTitle(), "Options");
    EXPECT_EQ(window.group(20)->objectName(), "RadioGroup20");
    EXPECT_EQ(window.saveButton->text(), "SAVE");
    EXPECT_EQ(window.pages->tabText(0), "Option Page I");
    EXPECT_EQ(window.pages->tabText(2), "Option Page III");

    window.showOptions(choicesWith({2, 3, 2}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pages->currentIndex(), 0);
    EXPECT_EQ(window.group(1)->title(), "Option 1");
    EXPECT_EQ(window.group(2)->items(), QStringList({"Alternative 2.1", "Alternative 2.2", "Alternative 2.3"}));
    EXPECT_FALSE(window.panel(1)->isHidden());
    EXPECT_FALSE(window.panel(2)->isHidden());
    EXPECT_FALSE(window.group(3)->isHidden());
    EXPECT_TRUE(window.group(4)->isHidden());
    for (int i = 3; i <= OptionsWindow::PanelCount; ++i)
        EXPECT_TRUE(window.panel(i)->isHidden()) << "panel " << i;
    EXPECT_TRUE(window.pages->isTabVisible(0));
    EXPECT_FALSE(window.pages->isTabVisible(1));
    EXPECT_FALSE(window.pages->isTabVisible(2));
    // No picture yet: no room for one. SAVE with its margins and 30, then each visible panel of
    // page 1 and 50; a panel is as tall as the larger item count sets, or as its choices need.
    EXPECT_TRUE(window.picture->isHidden());
    EXPECT_EQ(window.panel(1)->height(), fitting(window.panel(1), 120));
    EXPECT_EQ(window.panel(2)->height(), fitting(window.panel(2), 70));
    EXPECT_EQ(window.height(), 25 + 12 + 30 + (window.panel(1)->height() + 50) + (window.panel(2)->height() + 50));
    // No selection without a preselection.
    EXPECT_EQ(window.group(1)->itemIndex(), -1);
}

TEST(OptionsWindow, PanelsFollowTheLargerItemCountOfTheirGroups)
{
    TestWorld world;
    auto context = world.makeContext();
    OptionsWindow window(*context);
    // Options 1 and 2 share panel 1; options 9 to 16 fill page 2, page 3 stays empty.
    window.showOptions(choicesWith({2, 7, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, {{1, "12"}, {2, "3"}}));
    EXPECT_EQ(window.panel(1)->height(), fitting(window.panel(1), 170));
    EXPECT_TRUE(window.pages->isTabVisible(1));
    EXPECT_FALSE(window.pages->isTabVisible(2));
    EXPECT_EQ(window.group(1)->itemIndex(), 1); // "12" with two alternatives: the last
    EXPECT_EQ(window.group(2)->itemIndex(), 2);
    EXPECT_EQ(window.panel(6)->height(), fitting(window.panel(6), 160)); // panels 6 to 10 keep their height

    window.showOptions(choicesWith({0, 0, 0, 4}, {{4, "12"}}));
    EXPECT_EQ(window.group(4)->itemIndex(), 3); // "12" with four alternatives: the fourth
    EXPECT_FALSE(window.panel(1)->isHidden()); // always shown, even empty

    // Option 5 alone on panel 3; 0 or 1 items keep the height the panel had.
    const std::pair<int, int> heights[] = {
        {2, 70}, {3, 120}, {4, 120}, {5, 140}, {6, 140}, {7, 170}, {8, 170}, {9, 180}, {10, 180}, {1, 180}, {0, 180}};
    for (const auto &[count, height] : heights) {
        window.showOptions(choicesWith({0, 0, 0, 0, count}));
        EXPECT_EQ(window.panel(3)->height(), fitting(window.panel(3), height)) << count << " items";
        EXPECT_EQ(window.panel(3)->isHidden(), count == 0);
        EXPECT_EQ(window.group(5)->isHidden(), count == 0);
        EXPECT_TRUE(window.group(6)->isHidden());
    }
}

TEST(OptionsWindow, ChoiceShowsItsPictureAndClosingStoresNothing)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    OptionsWindow window(*w.context);
    window.setEngine(w.engine.get());
    w.engine->setView(&window);
    w.setOption(9, {{"On"}});
    w.setOption(11, {{"Green"}, {"Red"}, {"Blue"}});
    w.saveDefinition();
    s.publish("server");
    s.putInLibrary("server");
    // The first alternative's picture is in the library, the second's on the server only.
    picture(400, 250).save(w.data("IMG/517-OPT111.jpg"), "JPG");
    picture(300, 200).save(s.serverFolder + "/517-OPT112.jpg", "JPG");
    writeBytes(s.serverFolder + "/517-OPT113.jpg", "not a picture");

    ASSERT_EQ(w.engine->PrepareModOptions(), options::Preparation::Shown);
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.pages->isTabVisible(1));
    processEvents(); // the window connects once it is shown
    EXPECT_TRUE(w.context->connections.main().isConnected());
    EXPECT_FALSE(w.mainView.mainEnabled);
    ASSERT_TRUE(s.waitForRefresh());

    EXPECT_TRUE(window.picture->isHidden());
    const int withoutPicture = window.height();
    button(window, 11, "Green")->click();
    EXPECT_EQ(window.picture->pixmap().size(), QSize(400, 250));
    EXPECT_FALSE(window.picture->isHidden());
    EXPECT_GT(window.height(), withoutPicture); // room for it (as far as the screen allows)
    button(window, 11, "Red")->click();
    EXPECT_EQ(readBytes(w.data("IMG/517-OPT112.jpg")), readBytes(s.serverFolder + "/517-OPT112.jpg"));
    EXPECT_EQ(window.picture->pixmap().size(), QSize(300, 200));
    button(window, 11, "Blue")->click(); // unreadable: the previous picture stays
    EXPECT_EQ(window.picture->pixmap().size(), QSize(300, 200));
    EXPECT_EQ(w.engine->choices()[10].selected, 2);

    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.picture->pixmap().isNull());
    EXPECT_FALSE(w.stored());
    EXPECT_TRUE(w.mainView.mainEnabled);
    EXPECT_FALSE(w.context->connections.main().isConnected());
    EXPECT_EQ(s.libraryText(), "server\r\nsecond\r\n");
}

TEST(OptionsWindow, SaveAppliesTheSelectionAndCloses)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    OptionsWindow window(*w.context);
    window.setEngine(w.engine.get());
    w.engine->setView(&window);
    // Preselection "1" names the first alternative, which the window shows as index 0.
    s.defineOptions("1");
    s.publish("server");
    s.putInLibrary("server");
    ASSERT_EQ(w.engine->PrepareModOptions(), options::Preparation::Shown);
    EXPECT_EQ(window.group(1)->itemIndex(), 0);

    // While the background download runs SAVE refuses and shows the download's speed.
    window.saveButton->click();
    EXPECT_EQ(
        w.messages(), QStringList({"Files are downloading in Background...try again few seconds/minutes later."}));
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(s.waitForRefresh());

    button(window, 1, "Two")->click();
    window.saveButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.speedLabel->text().isEmpty());
    EXPECT_EQ(s.libraryText(), "two\r\nsecond\r\n");
    // The clicked position 1 is stored as item number 2, replacing the preselection "1" from the
    // definition.
    EXPECT_EQ(options::OptionDefinition::load(w.data("MyConfig/517.opt3")).line(options::PreselectionLine(1)), "2");
}
