/*
 * Runs the comments window against a test FTP server and checks what it fetches, shows and
 * uploads. CommentsWorld answers the window's hooks with a text box and a few recording fields, so
 * a test can see both what the window asked of its host and what reached the server. A test puts
 * files on the server, points the window at a mod with followMod() or editMod(), works its
 * widgets, and then compares the served files, the logged commands and the messages.
 */
#include "community/comments.h"
#include "community/ui/comments_window.h"
#include "community_fixture.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Mod = "40";

// The comments window with a stand-in for the main window's description box.
struct CommentsWorld : CommunityWorld
{
    // Declared before the window, which is given a pointer to it: members are destroyed in reverse
    // order, so the window goes first.
    community::Comments comments {*context};
    community::CommentsWindow window {*context};
    QTextEdit description; // the main window's
    QString language;
    // Keeps every call in order: {false, true} means the main window was locked and then released,
    // an empty list that it was left alone.
    QList<bool> mainEnabled;
    bool detailsShownAgain = false;

    CommentsWorld()
    {
        // Holds for the whole process and outlasts this test. It changes default-constructed
        // QLocale objects but not QLocale::system(), which the expected dates below use.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        description.setReadOnly(true);
        community::CommentsWindowHooks hooks;
        hooks.setMainWindowEnabled = [this](bool enabled) { mainEnabled << enabled; };
        hooks.chosenLanguage = [this] { return language; };
        hooks.editDescription = [this](const QStringList &text) {
            description.setReadOnly(false);
            description.setPlainText(text.join('\n'));
        };
        hooks.endDescriptionEdit = [this] {
            description.setReadOnly(true);
            detailsShownAgain = true;
        };
        hooks.descriptionText = [this] { return description.toPlainText().split('\n'); };
        window.setLogic(&comments, hooks);
    }
    // The details panel as it shows mod 40: the description file and the appended upload data.
    void showDetails()
    {
        // Only "Own text" belongs to the description file. The box deliberately shows more than
        // the file, so a test can tell whether an edit starts from the file or from the box.
        description.setPlainText("Own text\n\nUpload Date: 1.1.2027\nUploader: Eve\nDeveloper: Bob");
        window.followMod(Mod, "Nice Mod");
    }
    // Looks at the raw bytes because served() returns decoded lines, which no longer show the
    // encoding. FF FE is the UTF-16 little-endian byte order mark.
    bool utf16WithBom(const QString &name) const { return readBytes(onServer(name)).startsWith("\xff\xfe"); }
};

} // namespace

TEST(Comments, TheWindowFollowsTheShownModWhileItShows)
{
    CommentsWorld w;
    w.serve("40Comments.txt", {"01.01.27", "<i>great</i>", QString(3000, 'y')});
    w.window.followMod(Mod, "Nice Mod"); // not showing: nothing is fetched
    EXPECT_EQ(w.commands("RETR"), 0);

    w.window.show();
    w.window.followMod(Mod, "Nice Mod");
    EXPECT_EQ(w.window.windowTitle(), "Nice Mod");
    // The tags must appear literally and the 3000-character line must arrive in one piece.
    EXPECT_EQ(w.window.memo->toPlainText(), "01.01.27\n<i>great</i>\n" + QString(3000, 'y'));
    EXPECT_TRUE(w.window.memo->textCursor().atEnd());

    // A local copy with no counterpart on the server: it must be deleted, or its old text would
    // pass for the mod's current comments.
    writeBytes(w.data("TXT/41Comments.txt"), "stale");
    w.window.followMod("41", "Other Mod");
    EXPECT_EQ(w.window.memo->toPlainText(), "No Comments...");
    EXPECT_FALSE(QFileInfo::exists(w.data("TXT/41Comments.txt")));
}

TEST(Comments, AdminSaveUploadsTheDescriptionFilesOwnTextAndTheComments)
{
    for (const QString &language : {QString("German"), QString()}) {
        CommentsWorld w;
        w.language = language;
        const QString descriptionFile = language.isEmpty() ? "40Info.txt" : "40Info-German.txt";
        // Both passes start from the plain 40Info.txt. With "German" the edit still opens with
        // that text, but the save goes to 40Info-German.txt.
        support::TextFile::write(w.data("TXT/40Info.txt"), {"Own text", "second line"}, support::TextEncoding::Ansi);
        w.serve("40Comments.txt", {"01.01.27", "great"});
        w.window.show();
        w.showDetails();

        w.window.editMod(Mod);
        EXPECT_EQ(w.description.toPlainText(), "Own text\nsecond line"); // nothing appended
        EXPECT_FALSE(w.description.isReadOnly());
        EXPECT_FALSE(w.window.memo->isReadOnly());
        EXPECT_FALSE(w.window.adminSaveButton->isHidden());
        EXPECT_FALSE(w.window.sendButton->isEnabled());
        EXPECT_FALSE(w.window.yourText->isEnabled());

        w.description.setPlainText("Own text\nedited: Ünïcode");
        // The admin's text replaces the comments file as a whole, blank line included; no date is
        // added as it is when sending a comment.
        w.window.memo->setPlainText("01.01.27\ngreat\n\n02.01.27\ncleaned up");
        w.window.adminSaveButton->click();
        EXPECT_EQ(w.messages(), QStringList({"OK"})) << language.toStdString();
        EXPECT_EQ(w.served(descriptionFile), QStringList({"Own text", "edited: Ünïcode"}));
        EXPECT_TRUE(w.utf16WithBom(descriptionFile));
        EXPECT_EQ(w.served("40Comments.txt"), QStringList({"01.01.27", "great", "", "02.01.27", "cleaned up"}));
        EXPECT_TRUE(w.utf16WithBom("40Comments.txt"));
        EXPECT_FALSE(QFileInfo::exists(w.data("tmptxt.txt")));
        EXPECT_FALSE(QFileInfo::exists(w.data("tmptxt2.txt")));

        w.window.close();
        EXPECT_TRUE(w.detailsShownAgain);
        EXPECT_TRUE(w.description.isReadOnly());
        // One call over edit, save and close together, and it enables.
        EXPECT_EQ(w.mainEnabled, QList<bool>({true}));
    }
}

TEST(Comments, ALanguageThatIsNoFileNameIsNotSaved)
{
    CommentsWorld w;
    // The language becomes part of the description's file name, so a value with a path separator
    // has to be refused before anything is uploaded, the comments included.
    w.language = "..\\German";
    w.window.editMod(Mod);
    w.window.adminSaveButton->click();
    EXPECT_EQ(w.commands("STOR"), 0);
    EXPECT_TRUE(w.messages().value(0).startsWith("This language name cannot be used"));
}

TEST(Comments, ThePlaceholderAndEmptyTextsAreNotSent)
{
    // The placeholder counts as untouched even with a trailing blank or line break, and white
    // space alone counts as empty.
    for (const QString &text :
        {QString("Your Text"), QString("Your Text "), QString("Your Text\n"), QString(), QString(" \n ")}) {
        CommentsWorld w;
        w.window.show();
        w.window.followMod(Mod, "Nice Mod");
        w.window.yourText->setPlainText(text);
        w.window.sendButton->click();
        EXPECT_EQ(w.commands("STOR"), 0) << text.toStdString();
        EXPECT_TRUE(w.window.sendButton->isEnabled());
        // The text is rejected before the main window is locked, so there is nothing to release.
        EXPECT_TRUE(w.mainEnabled.isEmpty());
    }
}

TEST(Comments, SendAddsToTheServersCurrentCommentsThenWaitsBeforeTheNext)
{
    CommentsWorld w;
    w.serve("40Comments.txt", {"01.01.27", "first"}, support::TextEncoding::Utf16LE);
    w.window.show();
    w.window.followMod(Mod, "Nice Mod");
    // Someone else comments after the window was filled.
    w.serve("40Comments.txt", {"01.01.27", "first", "", "02.01.27", "second"}, support::TextEncoding::Utf16LE);

    // Set before the click that leads to the wait, so that the button comes back after about 50 ms
    // rather than the normal interval.
    w.window.sendTimer->setInterval(50);
    w.window.yourText->setPlainText("mine: Привет");
    w.window.sendButton->click();
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // "second" was never shown in the window, so it can only be here if sending fetched the file
    // again before appending. A blank line separates the new entry from the previous one.
    const QStringList expected {"01.01.27", "first", "", "02.01.27", "second", "", today, "mine: Привет"};
    EXPECT_EQ(w.served("40Comments.txt"), expected);
    EXPECT_EQ(w.window.memo->toPlainText(), expected.join('\n'));
    EXPECT_TRUE(w.window.yourText->toPlainText().isEmpty());
    EXPECT_EQ(w.mainEnabled, QList<bool>({false, true}));
    EXPECT_FALSE(w.window.sendButton->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.window.sendButton->isEnabled(); }, 5000));
}

TEST(Comments, TheFirstCommentOfAModMakesItsFile)
{
    CommentsWorld w;
    w.window.show();
    w.window.followMod(Mod, "Nice Mod");
    EXPECT_EQ(w.window.memo->toPlainText(), "No Comments...");
    w.window.yourText->setPlainText(QString(500, 'z')); // the box keeps 400
    w.window.sendButton->click();
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The first entry has no blank line before it, and the "No Comments..." text shown in the
    // window must not end up in the file.
    EXPECT_EQ(w.served("40Comments.txt"), QStringList({today, QString(400, 'z')}));
    EXPECT_TRUE(w.utf16WithBom("40Comments.txt"));
}
