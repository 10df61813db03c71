/*
 * Runs the language administration against a test server and checks both sides: the files on the
 * server and the local copies, signals and messages. Server work goes on after a call returns, so
 * the helpers of LanguageWorld start a step and then wait until the object is idle. A test
 * normally refreshes the list first, because choosing works by row in that list and uploading is
 * refused without it. Counting the RETR and STOR commands shows when nothing was transferred.
 */
#include "operator_world.h"

#include "admin/language_admin.h"
#include "admin/start_message_editor.h"
#include "net/ftp_connection.h"
#include "platform/platform.h"

#include <QSignalSpy>

namespace {

using admin::LanguageAdmin;
using support::Prompter;
using support::TextEncoding;

// A server with two languages and a LanguageAdmin connected to it. German has a mod-name file and
// Polish has none, which the tests on choosing rely on. The fields hold what the latest signal
// delivered.
struct LanguageWorld : OperatorWorld
{
    // The base class is constructed before this member, so the context already exists here.
    LanguageAdmin admin {*context};
    QStringList loadedGui, loadedModNames;
    QString nameField;

    LanguageWorld()
    {
        putOnServer("Langcat.txt", {"German", "Polish"});
        putOnServer("German.lang", {"//StartButton", "Spiel starten"}, TextEncoding::Utf16LE);
        putOnServer("GermanMODLS.lang", {"Battle Sound", "Kampfklang"}, TextEncoding::Utf16LE);
        putOnServer("Polish.lang", {"//StartButton", "Graj"}, TextEncoding::Utf16LE);
        QObject::connect(&admin, &LanguageAdmin::languageLoaded, [this](const QStringList &g, const QStringList &m) {
            loadedGui = g;
            loadedModNames = m;
        });
        QObject::connect(&admin, &LanguageAdmin::nameChosen, [this](const QString &name) { nameField = name; });
    }

    // The step only starts the work; results may be read once the object is idle again.
    template <class Step> void run(Step step)
    {
        step();
        waitIdle(admin);
    }
    void refresh()
    {
        run([&] { admin.RefreshLanguages(); });
    }
    // Needs a refresh before it, since the row is looked up in the refreshed list. The answer is
    // queued first because ChooseLanguage asks its question during the call.
    void choose(const QString &name, int answer)
    {
        world.prompter.queueAnswer(answer);
        run([&] { admin.ChooseLanguage(int(admin.languages().indexOf(name))); });
    }
    // Tells whether the upload was accepted, not how it ended. The wait also covers a refused
    // upload, which leaves nothing to wait for.
    bool upload(const QString &name, const QStringList &gui, const QStringList &modNames = {})
    {
        const bool started = admin.Upload(name, gui, modNames);
        waitIdle(admin);
        return started;
    }
};

} // namespace

TEST(LanguageAdmin, RefreshListsTheServerLanguagesOrSaysTheListIsMissing)
{
    LanguageWorld w;
    EXPECT_FALSE(w.upload("German", {"x"})); // refused before the first refresh
    w.refresh();
    EXPECT_EQ(w.admin.languages(), QStringList({"German", "Polish"}));
    EXPECT_TRUE(w.admin.refreshed());
    EXPECT_TRUE(QFileInfo::exists(w.data("Language/Langcat.txt")));
    EXPECT_TRUE(w.messages().isEmpty());

    // A missing list on the server is reported, but the languages already known stay.
    QFile::remove(w.onServer("Langcat.txt"));
    w.refresh();
    EXPECT_EQ(
        w.messages(), QStringList({"No Language Cat List found... will be created if you upload first language"}));
    EXPECT_EQ(w.admin.languages(), QStringList({"German", "Polish"})); // unchanged

    // Names that would be paths are left out, and said so; nothing lands outside DataDir.
    w.clearMessages();
    w.putOnServer("Langcat.txt", {"../x", "German", "C:\\evil", "a/b"});
    w.refresh();
    EXPECT_EQ(w.admin.languages(), QStringList({"German"}));
    // Three of the four names are dropped, yet there is one message for all of them, not one each.
    ASSERT_EQ(w.messages().size(), 1);
    EXPECT_TRUE(w.messages().first().contains("../x"));
}

TEST(LanguageAdmin, ChoosingALanguageLoadsItsFilesFromTheServer)
{
    LanguageWorld w;
    w.refresh();
    w.choose("German", Prompter::Yes);
    EXPECT_EQ(w.messages(), QStringList({"If you click Yes... it load the language FROM SERVER into texteditor"}));
    EXPECT_EQ(w.nameField, "German");
    EXPECT_EQ(w.loadedGui, QStringList({"//StartButton", "Spiel starten"}));
    EXPECT_EQ(w.loadedModNames, QStringList({"Battle Sound", "Kampfklang"}));
    // Loading a language also makes its mod names the ones the running program uses.
    EXPECT_EQ(w.context->language.modNames(), QStringList({"Battle Sound", "Kampfklang"}));
    EXPECT_TRUE(QFileInfo::exists(w.data("Language/GermanMODLS.lang")));

    // Without a mod-name file on the server: the editor empties and the local copy goes; the
    // program's mod-name list stays as it was.
    writeBytes(w.data("Language/PolishMODLS.lang"), "old");
    w.choose("Polish", Prompter::Yes);
    EXPECT_EQ(w.loadedGui, QStringList({"//StartButton", "Graj"}));
    EXPECT_TRUE(w.loadedModNames.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.data("Language/PolishMODLS.lang")));
    EXPECT_EQ(w.context->language.modNames(), QStringList({"Battle Sound", "Kampfklang"}));

    // No: only the name.
    const int retrievals = w.commands("RETR");
    // The number of downloads was noted before, so an answer of No must not fetch a single file.
    w.choose("German", Prompter::No);
    EXPECT_EQ(w.nameField, "German");
    EXPECT_EQ(w.commands("RETR"), retrievals);
}

TEST(LanguageAdmin, UploadSendsTheLanguageItsModNamesAndTheList)
{
    struct Case
    {
        const char *what;
        QString name;
        bool chooseFirst; // German chosen, then the name typed (which deselects)
        // An empty list means that no mod-name file is sent.
        QStringList modNames;
        QStringList expectedList;
        bool modNamesSent;
    };
    // The new names are added at the end of the list. Polish is there already and must not be
    // entered twice.
    const QList<Case> cases = {
        {"a new language, no mod names", "Dutch", false, {}, {"German", "Polish", "Dutch"}, false},
        {"typed after choosing", "French", true, {"Battle Sound", "Son"}, {"German", "Polish", "French"}, true},
        {"a listed name typed again", "Polish", false, {}, {"German", "Polish"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a server of its own, so the uploads don't add up in the list.
        LanguageWorld w;
        w.refresh();
        if (c.chooseFirst) {
            w.choose("German", Prompter::No);
            // Without this German would still be the selected language while another name is
            // uploaded.
            w.admin.deselect();
        }
        w.clearMessages();
        ASSERT_TRUE(w.upload(c.name, {"//StartButton", "Start ü"}, c.modNames));
        EXPECT_EQ(w.messages(), QStringList({"OK, uploaded !"}));
        EXPECT_EQ(w.serverLines("Langcat.txt"), c.expectedList);
        EXPECT_EQ(w.admin.languages(), c.expectedList);
        // An upload leaves the new language selected, so a later upload under another typed name
        // starts with deselect.
        EXPECT_EQ(w.admin.selectedLanguage(), c.name);
        // The editors go as UTF-16 little endian with a byte-order mark; the list keeps its 8 bits.
        const QByteArray lang = w.serverBytes(c.name + ".lang");
        EXPECT_TRUE(lang.startsWith("\xFF\xFE/\0/\0S\0"));
        EXPECT_EQ(lang, support::TextFile::encode({"//StartButton", "Start ü"}, TextEncoding::Utf16LE));
        EXPECT_EQ(w.serverBytes("Langcat.txt"), support::TextFile::encode(c.expectedList, TextEncoding::Ansi));
        EXPECT_EQ(w.onServerExists(c.name + "MODLS.lang"), c.modNamesSent);
        if (c.modNamesSent) {
            EXPECT_EQ(
                w.serverBytes(c.name + "MODLS.lang"), support::TextFile::encode(c.modNames, TextEncoding::Utf16LE));
        }
        // A local copy is kept in the Admin folder, with the ending .txt.
        EXPECT_TRUE(QFileInfo::exists(w.data("Admin/" + c.name + ".txt")));
        // German was chosen in one of the cases, but its mod names on the server must stay as they
        // were.
        EXPECT_EQ(w.serverBytes("GermanMODLS.lang"),
            support::TextFile::encode({"Battle Sound", "Kampfklang"}, TextEncoding::Utf16LE));
    }
}

TEST(LanguageAdmin, UploadRefusesNamesThatAreNoFileNamesAndKeepsOtherAdministratorsLanguages)
{
    LanguageWorld w;
    w.refresh();
    for (const QString name : {"", "../x", "a\\b", "C:x", "Polish."}) {
        // Messages are cleared for each name, so the count below belongs to that name alone, and
        // after the loop only the one for the last name is left.
        w.clearMessages();
        EXPECT_FALSE(w.upload(name, {"x"}));
        EXPECT_EQ(w.messages().size(), 1);
    }
    EXPECT_EQ(w.messages(), QStringList({"Not usable as a language name: Polish."}));
    w.clearMessages();
    EXPECT_FALSE(w.upload("", {"x"}));
    EXPECT_EQ(w.messages(), QStringList({"No Language Name!"}));
    // All these names are refused before anything is sent.
    EXPECT_EQ(w.commands("STOR"), 0);

    // Another administrator adds Czech after this page's refresh.
    w.putOnServer("Langcat.txt", {"German", "Polish", "Czech"});
    // The upload reads the server's list again before it adds the name. Writing back the list from
    // the refresh would lose Czech.
    ASSERT_TRUE(w.upload("Dutch", {"x"}));
    EXPECT_EQ(w.serverLines("Langcat.txt"), QStringList({"German", "Polish", "Czech", "Dutch"}));

    // A list read in UTF-16 is written back in UTF-16.
    w.putOnServer("Langcat.txt", {"German", "Łódź"}, TextEncoding::Utf16LE);
    w.admin.deselect();
    ASSERT_TRUE(w.upload("Greek", {"x"}));
    EXPECT_EQ(
        w.serverBytes("Langcat.txt"), support::TextFile::encode({"German", "Łódź", "Greek"}, TextEncoding::Utf16LE));

    // The first upload to a server without a list makes it.
    QFile::remove(w.onServer("Langcat.txt"));
    w.admin.deselect(); // the name is typed
    // The new list holds only the uploaded name; the languages this object still knew are not
    // written into it.
    ASSERT_TRUE(w.upload("Swedish", {"x"}));
    EXPECT_EQ(w.serverLines("Langcat.txt"), QStringList({"Swedish"}));
}

TEST(LanguageAdmin, DeleteRemovesTheListEntryAndTheLanguageButNotItsModNames)
{
    LanguageWorld w;
    w.refresh();
    // Nothing is selected after a refresh, so there is only a message and no upload of the list.
    w.run([&] { w.admin.Delete(); });
    EXPECT_EQ(w.messages(), QStringList({"nothing selected"}));
    EXPECT_EQ(w.commands("STOR"), 0);

    // Answering No loads no files but still selects the language, which is all that Delete needs.
    w.choose("German", Prompter::No);
    w.clearMessages();
    w.run([&] { w.admin.Delete(); });
    EXPECT_EQ(w.messages(), QStringList({"OK Deleted"}));
    // The name field is emptied along with the deletion.
    EXPECT_EQ(w.nameField, "");
    EXPECT_EQ(w.serverLines("Langcat.txt"), QStringList({"Polish"}));
    EXPECT_EQ(w.admin.languages(), QStringList({"Polish"}));
    EXPECT_FALSE(w.onServerExists("German.lang"));
    EXPECT_TRUE(w.onServerExists("GermanMODLS.lang"));
    EXPECT_TRUE(w.onServerExists("Polish.lang"));
}

TEST(LanguageAdmin, UserLanguagesListOnlyUserFilesAndLeaveTheConnectionInServerRoot)
{
    // Takes the place of the real shell, so the test notes what would be opened and starts no
    // program.
    struct RecordingShell : platform::Shell
    {
        QStringList opened;
        bool open(const QString &target) override
        {
            opened << target;
            return true;
        }
        bool startProgram(const QString &, const QStringList &, const QString &) override { return true; }
    };
    LanguageWorld w;
    auto shell = std::make_unique<RecordingShell>();
    // The plain pointer is taken before the move, because the context owns the shell afterwards.
    // It stays valid as long as w keeps that shell.
    RecordingShell *recording = shell.get();
    w.context->platform.shell = std::move(shell);
    // Only this entry may be listed: notes.txt has another ending, IMG is a folder, and
    // Folder.user has the right ending but is a folder as well.
    w.putOnServer("UserLanguages/Polish.user", {"//StartButton", "Graj"}, TextEncoding::Utf16LE);
    w.putOnServer("UserLanguages/notes.txt", {"x"});
    QDir().mkpath(w.onServer("UserLanguages/IMG"));
    QDir().mkpath(w.onServer("UserLanguages/Folder.user"));

    w.run([&] { w.admin.RefreshUserLanguages(); });
    EXPECT_EQ(w.admin.userLanguages(), QStringList({"Polish"}));
    net::FtpConnection &ftp = w.context->connections.connection(net::ConnectionId::Admin);
    // Listing has to enter UserLanguages and come back. Other actions on this connection name
    // their files relative to its current directory.
    EXPECT_EQ(ftp.currentDirectory(), w.context->ServerRoot);

    w.run([&] { w.admin.OpenUserLanguage(0); });
    // The file arrives byte for byte, directly in the data folder, and that local copy is what the
    // shell gets.
    EXPECT_EQ(readBytes(w.data("Polish.user")), w.serverBytes("UserLanguages/Polish.user"));
    EXPECT_EQ(recording->opened, QStringList({w.data("Polish.user")}));
    EXPECT_EQ(ftp.currentDirectory(), w.context->ServerRoot);

    // The next server action of any page finds its files in ServerRoot.
    w.refresh();
    EXPECT_EQ(w.admin.languages(), QStringList({"German", "Polish"}));
    admin::StartMessageEditor messages(*w.context);
    // Lists the user files right before another object saves. If the connection had stayed in
    // UserLanguages, startmessage.txt would land there.
    w.run([&] { w.admin.RefreshUserLanguages(); });
    ASSERT_TRUE(messages.SaveMessage(admin::StartMessageOption::Allow, "Welcome"));
    waitIdle(messages);
    EXPECT_EQ(w.serverLines("startmessage.txt").value(0), "Welcome");
    EXPECT_FALSE(w.onServerExists("UserLanguages/startmessage.txt"));
}

TEST(LanguageAdmin, MissedModNamesAreAddedOnceWithoutSingleCategories)
{
    // A line holds the name first and the category third. Battle Sound is known already, Skin A
    // belongs to the category passed as single, and the broken line has no fields, so only Old
    // Crosshair is added, with an empty line after it.
    const QStringList catalogue = {"Battle Sound,1,Sounds,01.12.2026 10:00,Optional=NEIN",
        "Old Crosshair,2,Crosshairs,01.12.2026 10:00,Optional=NEIN", "Skin A,3,Skins,01.12.2026 10:00",
        "Battle Sound,4,Sounds,01.12.2026 10:00", "broken line"};
    const QStringList once = admin::AppendMissedModNames({"Battle Sound", "Kampfklang"}, catalogue, {"Skins"});
    EXPECT_EQ(once, QStringList({"Battle Sound", "Kampfklang", "Old Crosshair", ""}));
    // A second run on its own result adds nothing, not even another empty line.
    EXPECT_EQ(admin::AppendMissedModNames(once, catalogue, {"Skins"}), once);
}
