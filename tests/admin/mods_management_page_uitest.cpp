#include "publish_world.h"

#include "support/file_dialog_listing.h"

#include "admin/server_log_book.h"
#include "admin/ui/mods_management_page.h"
#include "library/ui/picture_view.h"
#include "options/option_definition.h"
#include "support/ui/choice_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Clicks the alternative with that caption, as the operator does.
void choose(support::ChoiceGroup *group, const QString &caption)
{
    for (QRadioButton *button : group->findChildren<QRadioButton *>())
        if (button->text() == caption)
            return button->click();
    FAIL() << "no choice " << caption.toStdString();
}

// The operator's choice of a category (the list's activated signal, which a template's filling
// never sends).
void chooseCategory(admin::ModsManagementPage &page, const QString &category)
{
    const int index = page.ComboBox1->findText(category);
    ASSERT_GE(index, 0);
    page.ComboBox1->setCurrentIndex(index);
    emit page.ComboBox1->activated(index);
}

void writePicture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path));
}

// A page on a world without a server: every rule that stays on the operator's machine.
struct PageWorld
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<admin::ModsManagementPage> page;
    QStringList hookCalls;

    PageWorld()
    {
        context = world.makeContext();
        world.useLibrary(*context);
        page = std::make_unique<admin::ModsManagementPage>(*context);
        admin::ModsManagementHooks hooks;
        hooks.xvmConfigSets = [] { return QStringList({"Default", "Modpack A"}); };
        hooks.singleCategories = [] { return QStringList({"Maps"}); };
        hooks.loadIncompatibleList = [this](const QString &n) { hookCalls << "incompatible " + n; };
        hooks.openIncompatibleEditor = [this](const QString &n) { hookCalls << "editor " + n; };
        hooks.openOptionEditor = [this](const options::EditedMod &mod) {
            hookCalls << "options " + mod.modNumber + "|" + mod.modName + "|" + mod.modsFolder;
        };
        page->setHooks(hooks);
        page->preparePublishing({{"shared.dds"}, {"Sounds", "Maps"}, {"43", "57"}});
    }

    QString opt3(const QString &n) const { return context->DataDir + "Admin/Templates/" + n + ".opt3"; }
};

TEST(ModsManagementPage, ShowsTheConsoleControlsWithTheirCaptionsAndStartState)
{
    PageWorld w;
    admin::ModsManagementPage &p = *w.page;
    EXPECT_EQ(p.Edit1->placeholderText(), "Mod Name");
    EXPECT_EQ(p.Edit7->placeholderText(), "mods or res_mods Folder");
    EXPECT_EQ(p.Edit12->placeholderText(), "MODS Folder DUAL SYSTEM! Leave blank if not used");
    EXPECT_TRUE(p.Edit9->isReadOnly());
    EXPECT_EQ(p.RadioGroup7->items(), QStringList({"update", "remove", "new mod", "fix", "none"}));
    EXPECT_EQ(p.Memo1->toPlainText(), "shared.dds");
    EXPECT_EQ(p.ComboBox3->count(), 2);
    EXPECT_EQ(p.ComboBox1->currentIndex(), -1);
    // Nothing to publish under, nothing loaded to delete, no choice for the options yet.
    for (QWidget *off : std::initializer_list<QWidget *> {p.Button3, p.SpeedButton1, p.Button6, p.RadioGroup1,
             p.CheckBox1, p.CheckBox2, p.CheckBox9, p.ComboBox10, p.Button54, p.Button55})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(p.Button2->isEnabled());

    p.Edit9->setText("57");
    p.Button94->click();
    EXPECT_EQ(w.hookCalls, QStringList({"editor 57"}));
}

// "Optional Mod ?" opens the option choices; an optional mod starts without options, a normal
// mod with no choice made.
TEST(ModsManagementPage, OptionalChoiceEnablesTheOptionChoices)
{
    struct Case
    {
        const char *choice;
        int modOptions;
    };
    for (const Case &c : {Case {"Optional Mod", 0}, Case {"Normal Mod", -1}}) {
        PageWorld w;
        admin::ModsManagementPage &p = *w.page;
        p.RadioGroup1->setItemIndex(1);
        choose(p.RadioGroup2, c.choice);
        EXPECT_TRUE(p.RadioGroup1->isEnabled()) << c.choice;
        EXPECT_TRUE(p.CheckBox1->isEnabled()) << c.choice;
        EXPECT_TRUE(p.CheckBox2->isEnabled()) << c.choice;
        EXPECT_EQ(p.RadioGroup1->itemIndex(), c.modOptions) << c.choice;
    }
}

// Each XVM box writes its marker into line 10556 of the working option definition, making a
// full empty one when missing, and unticking empties that line of an existing one only.
TEST(ModsManagementPage, XvmBoxesKeepTheirMarkerInTheOptionDefinition)
{
    struct Case
    {
        const char *name;
        bool templateExists;
        bool checkbox1; // else CheckBox2
        bool checked;
        QString line; // line 10556 afterwards; "missing": no definition
    };
    const QList<Case> cases = {
        {"NotCompatibleMakesTheDefinition", false, false, true, "NOT_XVM_COMP"},
        {"OpenXvmMakesTheDefinition", false, true, true, "OPEN_XVM"},
        {"NotCompatibleIntoExisting", true, false, true, "NOT_XVM_COMP"},
        {"UntickEmptiesTheLine", true, false, false, ""},
        {"UntickMakesNoDefinition", false, true, false, "missing"},
    };
    for (const Case &c : cases) {
        PageWorld w;
        admin::ModsManagementPage &p = *w.page;
        p.Edit9->setText("57");
        if (c.templateExists) {
            options::OptionDefinition existing = options::OptionDefinition::create();
            existing.setLine(0, options::EnabledState);
            existing.setLine(options::XvmFlagLine, "OPEN_XVM");
            QDir().mkpath(w.context->DataDir + "Admin/Templates");
            existing.save(w.opt3("57"));
        }
        choose(p.RadioGroup2, "Normal Mod");
        choose(p.RadioGroup1, "with Options");
        QCheckBox *box = c.checkbox1 ? p.CheckBox1 : p.CheckBox2;
        box->setChecked(!c.checked);
        box->click();

        if (c.line == "missing") {
            EXPECT_FALSE(QFileInfo::exists(w.opt3("57"))) << c.name;
            continue;
        }
        const options::OptionDefinition written = options::OptionDefinition::load(w.opt3("57"));
        EXPECT_EQ(written.line(options::XvmFlagLine), c.line) << c.name;
        EXPECT_EQ(written.enabled(), c.templateExists) << c.name << ": the rest stays";
        if (!c.templateExists) {
            EXPECT_EQ(written.lines.size(), options::EditorLineCount) << c.name;
        }
        // Opening the XVM window leaves the mod without options of its own.
        EXPECT_EQ(p.RadioGroup1->itemIndex(), c.checkbox1 && c.checked ? 0 : 1) << c.name;
        EXPECT_EQ(p.RadioGroup1->isEnabled(), !(c.checkbox1 && c.checked)) << c.name;
    }
}

// The reset command's boxes open one another; "its XVM" offers the XVM configuration sets and
// forgets its choice when unticked.
TEST(ModsManagementPage, ResetCommandBoxesOpenTheXvmVariant)
{
    PageWorld w;
    admin::ModsManagementPage &p = *w.page;
    p.consoleShown();
    EXPECT_EQ(p.ComboBox10->count(), 2);
    p.CheckBox8->click();
    EXPECT_TRUE(p.CheckBox9->isEnabled());
    EXPECT_TRUE(p.CheckBox8->styleSheet().contains("red"));
    p.CheckBox9->click();
    ASSERT_TRUE(p.ComboBox10->isEnabled());
    p.ComboBox10->setCurrentIndex(1);
    EXPECT_TRUE(p.publishForm().resetCommand);
    EXPECT_EQ(p.publishForm().resetXvmVariant, "Modpack A");

    p.CheckBox9->click();
    EXPECT_FALSE(p.ComboBox10->isEnabled());
    EXPECT_EQ(p.ComboBox10->currentIndex(), -1);
    EXPECT_EQ(p.publishForm().resetXvmVariant, "");
    p.CheckBox8->click();
    EXPECT_FALSE(p.CheckBox9->isEnabled());
    EXPECT_FALSE(p.CheckBox8->styleSheet().contains("red"));
    EXPECT_FALSE(p.publishForm().resetCommand);
}

TEST(ModsManagementPage, LogCategoryPrefillsTheEntryText)
{
    PageWorld w;
    admin::ModsManagementPage &p = *w.page;
    p.Edit1->setText("Battle Sound");
    p.ComboBox1->setCurrentIndex(p.ComboBox1->findText("Sounds"));
    const QList<std::pair<QString, QString>> cases = {
        {"update", "Updated: Battle Sound [Sounds]"},
        {"remove", "Removed: Battle Sound [Sounds]"},
        {"new mod", "New Mod: Battle Sound [Sounds]"},
        {"fix", "Fixed: Battle Sound [Sounds]"},
        {"none", ""},
    };
    for (const auto &[category, text] : cases) {
        p.Edit56->setText("typed before");
        choose(p.RadioGroup7, category);
        EXPECT_EQ(p.Edit56->text(), text) << category.toStdString();
    }
}

// Only a folder named mods or res_mods (any letter case) is taken; a cancelled dialog changes
// nothing.
TEST(ModsManagementPage, FolderChoiceTakesOnlyModsOrResMods)
{
    PageWorld w;
    admin::ModsManagementPage &p = *w.page;
    p.CheckBox6->setChecked(true); // no number wanted here
    chooseCategory(p, "Sounds");
    ASSERT_TRUE(p.Button3->isEnabled());
    const QString root = w.world.root();
    const QList<std::tuple<QString, QString, bool>> cases = {
        {root + "/mod/res_mods", root + "/mod/res_mods", false},
        {root + "/mod/MODS/", root + "/mod/MODS/", false},
        {"", root + "/mod/MODS/", false},
        {root + "/mod/res_mods/gui", "", true},
    };
    for (const auto &[picked, field, refused] : cases) {
        w.world.prompter.calls.clear();
        w.world.prompter.queuePick(picked);
        p.Button3->click();
        ASSERT_EQ(w.world.prompter.calls.size(), refused ? 2 : 1);
        EXPECT_EQ(w.world.prompter.calls.first().caption, "Bitte ein Verzeichnis auswählen");
        EXPECT_EQ(QDir::fromNativeSeparators(p.Edit7->text()), field) << picked.toStdString();
        if (refused) {
            EXPECT_EQ(w.world.prompter.calls.last().text, "res_mods or mods Folder not found");
        }
    }
}

// Naming the mod chooses the category when there is only one; with the number kept (CheckBox6)
// no number is reserved, and the box is cleared as after any category choice.
TEST(ModsManagementPage, TypingTheNameChoosesTheOnlyCategory)
{
    for (const QStringList &categories : {QStringList({"Sounds"}), QStringList({"Sounds", "Maps"})}) {
        PageWorld w;
        admin::ModsManagementPage &p = *w.page;
        p.preparePublishing({{}, categories, {}});
        p.Edit9->setText("12");
        p.CheckBox6->setChecked(true);
        QSignalSpy busy(&p.publisher(), &admin::ModPublisher::busyChanged);
        QTest::keyClicks(p.Edit1, "Ba");
        const bool single = categories.size() == 1;
        EXPECT_EQ(p.ComboBox1->currentIndex(), single ? 0 : -1);
        EXPECT_EQ(p.CheckBox6->isChecked(), !single);
        EXPECT_EQ(p.Button3->isEnabled(), single);
        EXPECT_EQ(p.Edit9->text(), "12");
        EXPECT_TRUE(busy.isEmpty());
    }
}

// A loaded template fills the page and keeps its own number: setting its category is no
// operator's choice, so nothing is reserved.
TEST(ModsManagementPage, TemplateFillsThePageAndKeepsItsNumber)
{
    PageWorld w;
    admin::ModsManagementPage &p = *w.page;
    const QString picture = w.world.root() + "/TemplatesIMG/57-0.jpg";
    writePicture(picture);
    admin::LoadedTemplate loaded;
    options::PublishTemplate &t = loaded.uploadTemplate;
    t.modName = "Map Pack";
    t.uploader = "operator";
    t.modsFolder = w.world.root() + "/mod/res_mods";
    t.modNumber = "57";
    t.category = "Maps";
    t.optional = true;
    t.previewPictures = {picture, w.world.root() + "/gone.jpg", QString()};
    t.opensXvmWindow = true;
    loaded.multiUseList = {"a.dds", "b.dds"};
    loaded.withOptions = true;
    QSignalSpy busy(&p.publisher(), &admin::ModPublisher::busyChanged);
    emit p.publisher().templateLoaded("57", loaded);
    processEvents();

    EXPECT_TRUE(busy.isEmpty()) << "no number reserved";
    EXPECT_EQ(p.Edit9->text(), "57");
    EXPECT_EQ(p.ComboBox1->currentText(), "Maps");
    EXPECT_EQ(p.Edit1->text(), "Map Pack");
    EXPECT_EQ(p.RadioGroup2->itemIndex(), 1);
    EXPECT_TRUE(p.CheckBox1->isChecked());
    EXPECT_EQ(p.RadioGroup1->itemIndex(), 0) << "the XVM window leaves no options";
    EXPECT_FALSE(QFileInfo::exists(w.opt3("57"))) << "only a click writes a marker";
    EXPECT_EQ(p.Memo1->toPlainText(), "a.dds\nb.dds");
    EXPECT_EQ(p.Edit62->text(), "MP3 not found !");
    EXPECT_TRUE(p.Button6->isEnabled());
    EXPECT_EQ(p.pictureFiles()[0], picture);
    EXPECT_EQ(p.pictureFiles()[1], "");
    EXPECT_FALSE(p.Image[0]->isEmpty());
    EXPECT_EQ(w.hookCalls, QStringList({"incompatible 57"}));

    // The form an upload reads, with the single categories from the main window.
    const admin::PublishForm form = p.publishForm();
    EXPECT_EQ(form.modNumber, "57");
    EXPECT_EQ(form.category, "Maps");
    EXPECT_TRUE(form.singleCategory);
    EXPECT_EQ(form.optional, std::optional<bool>(true));
    EXPECT_EQ(form.withOptions, std::optional<bool>(false));
    EXPECT_TRUE(form.opensXvmWindow);
    EXPECT_EQ(form.multiUseList, QStringList({"a.dds", "b.dds"}));
    EXPECT_FALSE(form.logCategory.has_value());

    p.SpeedButton1->click();
    EXPECT_EQ(w.hookCalls.last(), "options 57|Map Pack|" + t.modsFolder);

    // Closing the console takes "Delete this Mod" away.
    p.consoleClosed();
    EXPECT_FALSE(p.Button6->isEnabled());
}

// A picture is a click away; one that cannot be read is refused with a message.
TEST(ModsManagementPage, PicturesAreChosenByClicking)
{
    PageWorld w;
    admin::ModsManagementPage &p = *w.page;
    const QString good = w.world.root() + "/p.png";
    writePicture(good);
    writeBytes(w.world.root() + "/bad.png", "no picture");
    w.world.prompter.queuePick(good);
    w.world.prompter.queuePick(w.world.root() + "/bad.png");
    QTest::mouseClick(p.Image[2], Qt::LeftButton);
    EXPECT_EQ(p.publishForm().pictures[2], good);
    QTest::mouseClick(p.Image[0], Qt::LeftButton);
    EXPECT_EQ(p.publishForm().pictures[0], "");
    EXPECT_TRUE(p.Image[0]->isEmpty());
    EXPECT_TRUE(w.world.prompter.texts().last().startsWith("The picture cannot be read: "));
}

// The picture chooser's filter, as the file dialog applies it, shows the pictures of the mod
// being published and nothing else of its folder.
TEST(ModsManagementPage, PictureChooserListsTheModsPictures)
{
    PageWorld w;
    const QString folder = w.world.root() + "/publish";
    writePicture(folder + "/picture-0.jpg");
    writePicture(folder + "/picture-1.jpg");
    writeBytes(folder + "/res_mods/1.24.0.0/gui/flash/demo_battle_timer.xml", "<battleTimer/>");
    writeBytes(folder + "/notes.txt", "notes");
    QTest::mouseClick(w.page->Image[0], Qt::LeftButton); // cancelled: nothing is picked
    ASSERT_FALSE(w.world.prompter.calls.isEmpty());
    EXPECT_EQ(filesTheFileDialogLists(folder, w.world.prompter.calls.last().filter),
        QStringList({"picture-0.jpg", "picture-1.jpg"}));
}

// The page against a real server: the category choice reserves the number, "Upload" publishes
// (the button off meanwhile), the page is ready for the next mod; with "REUPLOAD FULL CAT" the
// chosen mod's template is loaded and published again, and the end of the list is announced;
// the sound preview goes up and "Delete this Mod" takes the mod away.
TEST(ModsManagementPage, PublishesThroughTheServerAndRepublishesACategory)
{
    PublishWorld w;
    admin::ModsManagementPage page(*w.context);
    page.publisher().setLockTiming(PublishWorld::quickLocks());
    QStringList nextMods = {"43"}; // then the end of the list
    QStringList played;
    admin::ModsManagementHooks hooks;
    hooks.chooseNextMod = [&nextMods] { return nextMods.isEmpty() ? QString() : nextMods.takeFirst(); };
    hooks.playSound = [&played](const QString &file) { played << file; };
    page.setHooks(hooks);
    const auto idle = [&page] { return QTest::qWaitFor([&page] { return !page.publisher().busy(); }, 30000); };
    page.preparePublishing({{"shared.dds"}, {"Sounds", "Maps"}, {}});

    QSignalSpy reserved(&page.publisher(), &admin::ModPublisher::numberReserved);
    chooseCategory(page, "Sounds");
    ASSERT_TRUE(reserved.wait(30000));
    EXPECT_EQ(page.Edit9->text(), "43");
    page.Edit1->setText("Battle Sound");
    page.Edit3->setText("operator");
    page.Edit7->setText(w.publish + "/res_mods");
    writePicture(w.publish + "/p0.jpg");
    w.world.prompter.queuePick(w.publish + "/p0.jpg");
    QTest::mouseClick(page.Image[0], Qt::LeftButton);
    choose(page.RadioGroup2, "Normal Mod");
    choose(page.RadioGroup7, "new mod");

    QSignalSpy finished(&page.publisher(), &admin::ModPublisher::uploadFinished);
    page.Button2->click();
    EXPECT_FALSE(page.Button2->isEnabled());
    // A category choice meanwhile would reserve another number under the running upload: the
    // list is off, and the publisher leaves the number and its multi-use list alone.
    EXPECT_FALSE(page.ComboBox1->isEnabled());
    const qsizetype reservations = reserved.size();
    page.publisher().ReserveModNumber("43");
    processEvents();
    EXPECT_EQ(reserved.size(), reservations);
    EXPECT_EQ(page.Edit9->text(), "43");
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.first().first().toBool());
    ASSERT_TRUE(idle());
    processEvents();
    EXPECT_TRUE(page.Button2->isEnabled());
    EXPECT_EQ(page.Label9->text(), "Step 16 Finish");
    EXPECT_TRUE(w.serverLines("Modlist_Server.txt").last().startsWith("Battle Sound,43,Sounds,"));
    EXPECT_EQ(w.serverLines("ServerLog.log").last(), "New Mod: Battle Sound [Sounds]");
    EXPECT_EQ(w.messages().last(), "OK, Uploaded");
    // Ready for the next mod: the uploader and the number stay.
    EXPECT_EQ(page.Edit1->text(), "");
    EXPECT_EQ(page.Edit7->text(), "");
    EXPECT_EQ(page.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(page.RadioGroup7->itemIndex(), -1);
    EXPECT_EQ(page.pictureFiles()[0], "");
    EXPECT_EQ(page.Edit3->text(), "operator");
    EXPECT_FALSE(page.Button3->isEnabled());

    // A whole category again: mod 43 is loaded from its template and published quietly, then
    // the list ends.
    writeBytes(w.data("Admin/CatFinish.mp3"), "ID3");
    QSignalSpy loaded(&page.publisher(), &admin::ModPublisher::templateLoaded);
    page.loadUploadTemplate("43");
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_EQ(page.Edit1->text(), "Battle Sound");
    ASSERT_TRUE(idle());
    w.world.prompter.calls.clear();
    choose(page.RadioGroup7, "update");
    page.CheckBox4->setChecked(true);
    page.Button2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.CheckBox4->isChecked(); }, 90000)) << "the chain ended";
    EXPECT_EQ(finished.size(), 3); // the chosen mod, then the next one
    EXPECT_EQ(w.messages(), QStringList({"1 CAT Upload finished"}));
    EXPECT_EQ(played, QStringList({w.data("Admin/CatFinish.mp3")}));
    const QStringList serverLog = w.serverLines("ServerLog.log");
    EXPECT_EQ(serverLog.count("Updated: Battle Sound [Sounds]"), 2) << "one entry for each upload";
    EXPECT_EQ(w.serverLines("Modlist_Server.txt").filter(",43,").size(), 1);

    // The sound preview, then "Delete this Mod" without a log category: it logs the removal.
    ASSERT_TRUE(idle());
    writeBytes(w.publish + "/preview.mp3", "ID3 sound");
    w.world.prompter.queuePick(w.publish + "/preview.mp3");
    page.Button54->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.messages().contains("OK... uploaded as: 43.mp3"); }, 30000));
    EXPECT_EQ(w.serverBytes("43.mp3"), "ID3 sound");
    ASSERT_TRUE(idle());
    loaded.clear();
    page.loadUploadTemplate("43");
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(page.Edit62->text(), "MP3 Available");
    ASSERT_TRUE(idle());
    page.RadioGroup7->setItemIndex(-1);
    QStringList removed;
    hooks.removeDeletedMod = [&removed](const QString &n) { removed << n; };
    page.setHooks(hooks);
    QSignalSpy deleted(&page.publisher(), &admin::ModPublisher::deleteFinished);
    ASSERT_TRUE(page.Button6->isEnabled());
    page.Button6->click();
    ASSERT_TRUE(deleted.wait(30000));
    EXPECT_TRUE(deleted.first().first().toBool());
    EXPECT_EQ(page.Edit56->text(), "Removed: Battle Sound [Sounds]");
    EXPECT_EQ(removed, QStringList({"43"}));
    EXPECT_FALSE(page.Button6->isEnabled());
    EXPECT_TRUE(w.serverLines("Modlist_Server.txt").filter(",43,").isEmpty());
    EXPECT_FALSE(w.serverFiles().contains("43.mp3"));
    EXPECT_EQ(w.serverLines("ServerLog.log").last(), "Removed: Battle Sound [Sounds]");
}

} // namespace
