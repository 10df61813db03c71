/*
 * Runs core::Language against an FTP test server, from the list on the server to the texts,
 * signals, log lines and settings that a choice leaves behind. Each test puts its language files
 * into the server folder first, because refreshing the list already downloads them. It then picks
 * a language through the fixture, which refreshes the list and passes on the position found there.
 * Signal spies have to exist before the pick, as the tests read them as soon as it returns.
 */
#include "core/language.h"
#include "library/library_state.h"
#include "library/mod_list.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A server with languages in the default server folder, and a player's data folder.
struct LanguageServer
{
    // The order of these members matters: serverFolder is initialised from server.root(), and
    // context, declared after server and world, is destroyed before both.
    support::FtpTestServer server;
    TestWorld world;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    // Points into context and owns nothing.
    core::Language *language = nullptr;

    explicit LanguageServer(support::FtpServerOptions options = {})
        : server(options)
    {
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(server);
        context = world.makeContext(builtin);
        // PrepareDataStore does not run in these tests, so the fixture sets the data folder and
        // creates it itself.
        context->DataDir = world.dataHome() + "/Varnok/";
        QDir().mkpath(context->DataDir);
        language = &context->language;
        // German is listed from the start, but its file is not there until a test writes it.
        serverLines("Langcat.txt", {"English", "German"});
    }

    void serverLines(const QString &name, const QStringList &lines,
        support::TextEncoding encoding = support::TextEncoding::Ansi) const
    {
        support::TextFile::write(serverFolder + "/" + name, lines, encoding);
    }
    QString local(const QString &name) const { return context->DataDir + "Language/" + name; }

    // Picks a language in the settings window's list, as the player does.
    void choose(const QString &name)
    {
        // A failing ASSERT in this helper leaves only choose(); the calling test carries on with
        // its next line.
        ASSERT_TRUE(language->RefreshLanguageList());
        // The position is looked up after the refresh because refused names are left out of the
        // list, so it can differ from the line number in Langcat.txt.
        const int index = language->languages().indexOf(name);
        ASSERT_GE(index, 0) << name.toStdString();
        language->ChooseLanguage(index);
    }
    QStringList savedSettings() const { return support::TextFile::read(context->DataDir + "Settings.txt").lines; }
};

// Returns the line after the "Language" key, or an empty string if the key is the last line.
// Without the key, indexOf() gives -1 and the first line of the file is returned.
QString savedLanguage(const QStringList &settings)
{
    return settings.value(settings.indexOf("Language") + 1);
}

} // namespace

TEST(Language, FilesInUtf16Utf8AndAnsiWithUmlautsAllLoad)
{
    // The umlauts and the sharp s all exist in Latin-1, so the same lines can be written in each
    // of the three encodings.
    const QStringList german = {"//InstallMessageFinish", "Installation fertig. Viel Spaß", "//Donationinlast3month",
        "Spenden der letzten 3 Monate (Größe): "};
    for (auto encoding :
        {support::TextEncoding::Utf16LE, support::TextEncoding::Utf8Bom, support::TextEncoding::Ansi}) {
        LanguageServer s;
        s.serverLines("German.lang", german, encoding);
        QSignalSpy flag(s.language, &core::Language::flagShown);
        QSignalSpy applied(s.language, &core::Language::languageApplied);
        s.choose("German");

        const core::UiTexts &texts = s.context->uiTexts;
        EXPECT_EQ(texts[core::UiTexts::InstallMessageFinish], german.at(1)) << int(encoding);
        EXPECT_EQ(texts[core::UiTexts::DonationInLast3Month], german.at(3)) << int(encoding);
        // An ASSERT, since reading flag[0] needs at least one recorded signal.
        ASSERT_EQ(flag.count(), 1);
        EXPECT_EQ(flag[0][0].toInt(), 1); // the welcome window shows "DE"
        ASSERT_EQ(applied.count(), 1);
        // Without "//FirstCaptionofProgressbar" the update label shows the up-to-date text.
        EXPECT_EQ(applied[0][0].toString(), "Database is up to date ! (Click here for changes)");
        EXPECT_EQ(savedLanguage(s.savedSettings()), "German");
    }
}

TEST(Language, AShortKeyLogsItsGroupForAdministratorsOnly)
{
    for (bool admin : {false, true}) {
        LanguageServer s;
        s.context->flags.AdminMode = admin;
        // The closing question has three of its four values, so its group fails in both runs while
        // the three texts are still applied and Cancel keeps its default. AdminMode decides only
        // whether this is logged.
        s.serverLines("German.lang",
            {"//FirstCaptionofProgressbar", "Datenbank wird aktualisiert", "//ClosingVarnok", "Speichern?", "Ja",
                "Nein"});
        QSignalSpy applied(s.language, &core::Language::languageApplied);
        s.choose("German");

        const core::UiTexts &texts = s.context->uiTexts;
        EXPECT_EQ(texts[core::UiTexts::ClosingQuestion], "Speichern?");
        EXPECT_EQ(texts[core::UiTexts::ClosingNo], "Nein");
        EXPECT_EQ(texts[core::UiTexts::ClosingCancel], "Cancel");
        const QStringList &log = s.context->log.lines();
        EXPECT_EQ(log.contains("ADMIN ERROR: Load Language exception P1"), admin);
        EXPECT_EQ(log.contains("ADMIN INFO: Language: German"), admin);
        ASSERT_EQ(applied.count(), 1);
        EXPECT_EQ(applied[0][0].toString(), "Datenbank wird aktualisiert");
    }
}

TEST(Language, ModNamesComeWithTheLanguageAndRefillTheModListOutsideRaceMode)
{
    for (bool raceMode : {false, true}) {
        LanguageServer s;
        s.context->GameDir = s.world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
        if (raceMode) {
            QDir().mkpath(s.context->GameDir + "/res_mods");
            // This file is all that differs between the two runs; it is what puts the game folder
            // into race mode.
            writeBytes(s.context->GameDir + "/res_mods/version.txt", "1.0\r\n");
        }
        s.serverLines("German.lang", {"//StartButton", "Spiel starten"});
        // The mod names come in a second file, named after the language with MODLS added, in which
        // each English name is followed by its translation.
        s.serverLines("GermanMODLS.lang", {"Hit Log", "Trefferliste", "Battle Timer", "Gefechtsuhr"},
            support::TextEncoding::Utf16LE);
        QSignalSpy rebuild(s.language, &core::Language::modListRebuildRequested);
        s.choose("German");

        // Race mode holds back only the request to rebuild the list; the names themselves are
        // loaded in both runs, as the next check shows.
        EXPECT_EQ(rebuild.count(), raceMode ? 0 : 1);
        EXPECT_EQ(s.language->TranslateModName("Battle Timer"), "Gefechtsuhr");
        library::LibraryState state;
        state.LocalCatalogue = {"Hit Log,8,Damage Panels,9-2-2024 13:22:36,Optional=NEIN",
            "Compact Damage Panel,7,Damage Panels,5-2-2024 21:47:03,Optional=NEIN"};
        const auto entries = library::FillModList(state, s.context->DataDir, "Damage Panels", s.language->modNames());
        ASSERT_EQ(entries.size(), 2);
        // The result does not follow the order of the catalogue. This mod has no translation and
        // keeps its English name, while the translated entry below carries the English one along
        // in englishName.
        EXPECT_EQ(entries[0].text, "Compact Damage Panel");
        EXPECT_EQ(entries[1].text, "Trefferliste");
        EXPECT_EQ(entries[1].englishName, "Hit Log");
    }
}

TEST(Language, WithoutAModNameFileNamesStayEnglish)
{
    LanguageServer s;
    s.serverLines("German.lang", {"//StartButton", "Spiel starten"});
    s.choose("German");
    // A missing names file gives an empty list, with which a name translates to itself, and no
    // empty local file may be left behind.
    EXPECT_TRUE(s.language->modNames().isEmpty());
    EXPECT_EQ(s.language->TranslateModName("Hit Log"), "Hit Log");
    EXPECT_FALSE(QFileInfo::exists(s.local("GermanMODLS.lang")));
}

TEST(Language, ListedNamesThatAreNoPlainFileNamesDownloadNothing)
{
    LanguageServer s;
    s.serverLines("Langcat.txt", {"English", "..\\..\\x", "../y", "", "German"});
    s.serverLines("German.lang", {"//StartButton", "Spiel starten"});
    // Bait at the places the bad names lead to. From Brelan4/Varnok, two steps up is the server
    // root, where x.lang lies, and one step up is Brelan4, where y.lang lies.
    writeBytes(s.server.root() + "/x.lang", "//StartButton\r\nescaped\r\n");
    writeBytes(s.server.root() + "/Brelan4/y.lang", "//StartButton\r\nescaped\r\n");

    ASSERT_TRUE(s.language->RefreshLanguageList());
    EXPECT_EQ(s.language->languages(), QStringList({"English", "German"}));
    EXPECT_TRUE(QFileInfo::exists(s.local("German.lang")));
    // Searches the whole world and not just the language folder, since a name with upward steps
    // could put its file anywhere in it.
    for (QDirIterator it(s.world.root(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        EXPECT_FALSE(file.endsWith("/x.lang") || file.endsWith("/y.lang")) << file.toStdString();
    }
    // The names must not even be asked for: a request that failed would leave no file and pass the
    // search above.
    EXPECT_FALSE(s.server.log().contains("x.lang"));
    EXPECT_FALSE(s.server.log().contains("y.lang"));
    EXPECT_TRUE(s.context->log.lines().contains("ERROR: Langcat.txt: refused language name ..\\..\\x"));
}

TEST(Language, PickingEnglishSavesAndEndsTheProgram)
{
    LanguageServer s;
    s.serverLines("German.lang", {"//StartButton", "Spiel starten"});
    s.choose("German");
    QSignalSpy end(&s.context->requests, &core::UiRequests::endProgram);
    // Uses the list that choose() has just refreshed. English is not applied like other languages:
    // it is saved, a restart message is shown and the end of the program is requested.
    s.language->ChooseLanguage(s.language->languages().indexOf("English"));

    EXPECT_EQ(end.count(), 1);
    ASSERT_FALSE(s.world.prompter.calls.isEmpty());
    EXPECT_EQ(s.world.prompter.calls.last().text, "Restart Varnok");
    EXPECT_EQ(savedLanguage(s.savedSettings()), "English");
    EXPECT_FALSE(s.language->pending());
}

TEST(Language, AMissingLanguageFileLeavesTheInterfaceAsItWas)
{
    LanguageServer s;
    QSignalSpy applied(s.language, &core::Language::languageApplied);
    s.choose("German"); // listed, but the server has no German.lang
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(s.context->log.lines().contains("ERROR: Download German.lang"));
    // Expects this text at position 11 of the defaults, so a change to their order has to be
    // followed here.
    EXPECT_EQ(s.context->uiTexts[core::UiTexts::UpdateMessageFinish], core::UiTexts::defaults().at(11));
}
