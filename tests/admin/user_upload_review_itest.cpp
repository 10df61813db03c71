/*
 * Takes proposed skins through their review: the waiting list is loaded from the server, a
 * proposal is chosen and fetched, and it is then accepted, rejected or installed into the game for
 * testing. ReviewWorld lays out the server folder and stores what the review's signals report in
 * plain fields, which the tests compare with the files on the server. Its helpers open, choose and
 * accept each start an action and wait until the review is idle, so results can be read right
 * after them. A proposal must be chosen before form is called, because the form is filled from it.
 */
#include "admin/server_log_book.h"
#include "admin/user_upload_review.h"
#include "skins/skin_fixture.h"
#include "support/archive.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// A server with the Germany/Heavy type, two waiting proposals and the review on them.
struct ReviewWorld : SkinWorld
{
    admin::UserUploadReview review {*context};
    QStringList loaded;
    // Empty until proposalChosen arrives. Resetting it lets a test prove that no further proposal
    // was delivered.
    std::optional<admin::Proposal> chosen;
    QStringList removed, accepted;

    ReviewWorld()
    {
        QDir().mkpath(skins("Germany/Heavy/Tiger/IMG"));
        // The description lines are country, type, tank, file, name, author and link. This
        // proposal has all seven, while Short.wotmod stops after the name, which covers
        // descriptions without an author.
        propose("Desert.wotmod",
            {"Germany", "Heavy", "Tiger II", "Desert.wotmod", "Desert camo", "Hans (Uploader: me)",
                "https://example.org/hans"});
        // Picture 2 is left out so that the tests can see a gap survive: picture 3 must be
        // published as -3 and not move up to -2.
        writeBytes(waiting("Desert.wotmod-1.jpg"), jpeg(Qt::red));
        writeBytes(waiting("Desert.wotmod-3.jpg"), jpeg(Qt::blue));
        propose("Short.wotmod", {"Germany", "Heavy", "Tiger", "Short.wotmod", "Short one"});
        QObject::connect(
            &review, &admin::UserUploadReview::proposalsLoaded, [this](const QStringList &f) { loaded = f; });
        QObject::connect(
            &review, &admin::UserUploadReview::proposalChosen, [this](const admin::Proposal &p) { chosen = p; });
        QObject::connect(
            &review, &admin::UserUploadReview::proposalRemoved, [this](const QString &f) { removed << f; });
        QObject::connect(&review, &admin::UserUploadReview::accepted, [this](const QString &f) { accepted << f; });
    }

    QString waiting(const QString &name = {}) const { return serverRoot + "/UserSkins/" + name; }
    // A proposal consists of the file, its description under the same name plus ".txt", and one
    // line in the waiting list. The list is read, extended and written back, so repeated calls add
    // up.
    void propose(const QString &file, const QStringList &description)
    {
        QDir().mkpath(waiting());
        writeBytes(waiting(file), "wotmod of " + file.toUtf8());
        support::TextFile::write(waiting(file + ".txt"), description, support::TextEncoding::Ansi);
        QStringList list = waitingList();
        list << file;
        setWaitingList(list);
    }
    QStringList waitingList() const
    {
        // A list that does not exist yet counts as empty, which lets the first propose create it.
        return QFileInfo::exists(waiting("UseruploadLS.txt"))
            ? support::TextFile::read(waiting("UseruploadLS.txt")).lines
            : QStringList();
    }
    void setWaitingList(const QStringList &lines) const
    {
        support::TextFile::write(waiting("UseruploadLS.txt"), lines, support::TextEncoding::Ansi);
    }
    void idle() const
    {
        // Results of an action may be read only once busy() has turned false.
        support::waitUntil([this] { return !review.busy(); }, 10);
    }
    void open() { review.Open(), idle(); }
    void choose(const QString &file) { review.Choose(file), idle(); }
    admin::AcceptForm form(const QString &name, const QString &tank, bool deleteCopy) const
    {
        // Dereferences chosen, so a proposal must have arrived. Country, type and author come from
        // it, while tank and name are free, as the reviewer may change them. The values go by
        // position and must follow the field order of AcceptForm.
        return {chosen->file, chosen->country, chosen->type, tank, name, chosen->author, chosen->authorUrl, deleteCopy};
    }
    void accept(const admin::AcceptForm &form)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The prompter's messages
        // are printed with it because they tell why the form was refused.
        ASSERT_TRUE(review.Accept(form)) << messages().join(" | ").toStdString();
        idle();
    }
    QStringList serverLog() const { return support::TextFile::read(serverRoot + "/ServerLog.log").lines; }
};

} // namespace

TEST(UserUploadReview, TheListShowsOnlySafeWotmodNamesAndAnEmptyListIsEmpty)
{
    ReviewWorld w;
    // Of six lines, two are usable. The climbing path, the .exe and the name with a backslash are
    // each logged, and the empty line is dropped silently, hence three log lines and not four.
    w.setWaitingList({"../../x.wotmod", "evil.exe", "Desert.wotmod", "a\\b.wotmod", "", "Short.wotmod"});
    w.open();
    EXPECT_EQ(w.loaded, QStringList({"Desert.wotmod", "Short.wotmod"}));
    EXPECT_EQ(w.logLines().filter("not a .wotmod file name").size(), 3);
    w.chosen.reset();
    w.review.Choose("evil.exe");
    w.idle();
    EXPECT_FALSE(w.chosen) << "a name the list cannot hold is never fetched";

    // loaded still holds two names from the first open, so an empty list here proves that the
    // signal came again.
    QFile::remove(w.waiting("UseruploadLS.txt"));
    w.open();
    EXPECT_EQ(w.loaded, QStringList());
}

TEST(UserUploadReview, ChoosingFetchesTheDescriptionPicturesAndFile)
{
    ReviewWorld w;
    w.open();
    w.choose("Desert.wotmod");
    ASSERT_TRUE(w.chosen);
    EXPECT_EQ(w.chosen->country, "Germany");
    EXPECT_EQ(w.chosen->tank, "Tiger II");
    EXPECT_EQ(w.chosen->name, "Desert camo");
    EXPECT_EQ(w.chosen->author, "Hans (Uploader: me)");
    EXPECT_EQ(w.chosen->authorUrl, "https://example.org/hans");
    // The array counts from 0 and the file names from 1: pictures[0] is "-1.jpg", and pictures[1]
    // is empty because the server has no "-2.jpg".
    EXPECT_EQ(w.chosen->pictures[0], w.data("Desert.wotmod-1.jpg"));
    EXPECT_EQ(w.chosen->pictures[1], QString());
    EXPECT_EQ(readBytes(w.data("Desert.wotmod")), "wotmod of Desert.wotmod");

    // Choosing a second proposal must not carry over the author of the first.
    w.choose("Short.wotmod");
    ASSERT_TRUE(w.chosen);
    EXPECT_EQ(w.chosen->name, "Short one");
    EXPECT_EQ(w.chosen->author, QString()) << "a short description leaves the author fields empty";
}

TEST(UserUploadReview, AcceptingTwiceUnderANewNameAndTankPublishesOneArchiveAndOneLogEntry)
{
    ReviewWorld w;
    w.open();
    w.choose("Desert.wotmod");
    // Without deletion the proposal keeps waiting on the server, which is what makes a second
    // accept possible. It has to be chosen again because accepting removes the local copies, as
    // the end of this test checks.
    w.accept(w.form("Tiger_Desert", "Tiger II", false));
    w.choose("Desert.wotmod");
    w.accept(w.form("Tiger_Desert", "Tiger II", false));

    const QString tank = w.skins("Germany/Heavy/Tiger II/");
    ASSERT_TRUE(QFileInfo::exists(tank + "Tiger_Desert.zip"));
    // The file inside the archive takes the new name too, not the one it was proposed under.
    EXPECT_EQ(support::archiveEntryNames(tank + "Tiger_Desert.zip"), QStringList({"Tiger_Desert.wotmod"}));
    const QString unpacked = w.world.root() + "/unpacked";
    support::extractArchive(tank + "Tiger_Desert.zip", unpacked);
    EXPECT_EQ(readBytes(unpacked + "/Tiger_Desert.wotmod"), "wotmod of Desert.wotmod");
    EXPECT_EQ(readBytes(tank + "IMG/Tiger_Desert.zip-1.jpg"), jpeg(Qt::red));
    EXPECT_FALSE(QFileInfo::exists(tank + "IMG/Tiger_Desert.zip-2.jpg"));
    EXPECT_EQ(readBytes(tank + "IMG/Tiger_Desert.zip-3.jpg"), jpeg(Qt::blue));
    // Only the author and the link are published as text, two of the seven description lines.
    EXPECT_EQ(support::TextFile::read(tank + "IMG/Tiger_Desert.zip.txt").lines,
        QStringList({"Hans (Uploader: me)", "https://example.org/hans"}));

    const QStringList log = w.serverLog();
    // Accepting again repeats the upload and its message, but the day's heading and the entry stay
    // single in the log.
    EXPECT_EQ(log.count(admin::ServerLogHeading(QDate::currentDate())), 1);
    EXPECT_EQ(log.count("New User Skin: Germany/Heavy : Tiger_Desert"), 1);
    EXPECT_EQ(w.accepted.size(), 2);
    EXPECT_EQ(w.messages().count("Upload ok..."), 2);
    EXPECT_EQ(w.waitingList(), QStringList({"Desert.wotmod", "Short.wotmod"})) << "without the check it still waits";
    EXPECT_TRUE(QFileInfo::exists(w.waiting("Desert.wotmod")));
    for (const QString &local :
        {"Desert.wotmod", "Desert.wotmod.txt", "Desert.wotmod-1.jpg", "Tiger_Desert.zip", "Tiger_Desert.zip.txt"})
        EXPECT_FALSE(QFileInfo::exists(w.data(local))) << local.toStdString();
}

TEST(UserUploadReview, DeleteUserUploadCopyAndNoDeleteRemoveTheFilesAndTheLine)
{
    ReviewWorld w;
    w.open();
    w.choose("Desert.wotmod");
    w.accept(w.form("Desert", "Tiger", true));
    EXPECT_TRUE(QFileInfo::exists(w.skins("Germany/Heavy/Tiger/Desert.zip")));
    // Reject takes the file name directly, so Short.wotmod is removed without having been chosen.
    w.review.Reject("Short.wotmod");
    w.idle();
    EXPECT_EQ(w.removed, QStringList({"Desert.wotmod", "Short.wotmod"}));
    EXPECT_EQ(w.waitingList(), QStringList());
    // Pictures and descriptions go together with the proposals; the list itself stays, now without
    // lines.
    EXPECT_EQ(QDir(w.waiting()).entryList(QDir::Files), QStringList({"UseruploadLS.txt"}));
    EXPECT_FALSE(QFileInfo::exists(w.serverRoot + "/Admin/publish.lock"));
}

TEST(UserUploadReview, FieldsThatCannotBeNamesAreRefusedAndNothingIsWritten)
{
    ReviewWorld w;
    w.open();
    w.choose("Desert.wotmod");
    // Each change spoils one field of a form that is otherwise fine, so a refusal can be traced to
    // that field.
    const QList<std::function<void(admin::AcceptForm &)>> changes = {
        [](auto &f) { f.name = "a/b"; },
        [](auto &f) { f.name = "..\\..\\x"; },
        [](auto &f) { f.country = "../x"; },
        [](auto &f) { f.type = ".."; },
        [](auto &f) { f.tank = ""; },
        [](auto &f) { f.file = "evil.exe"; },
    };
    for (const auto &change : changes) {
        admin::AcceptForm form = w.form("Fine", "Tiger", true);
        change(form);
        // Cleared each time so that exactly one message per refusal can be counted.
        w.world.prompter.calls.clear();
        EXPECT_FALSE(w.review.Accept(form));
        EXPECT_EQ(w.messages().size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(w.serverRoot + "/ServerLog.log"));
    // Searches the whole server tree, since a spoiled country or type could have sent an archive
    // somewhere other than the skins folder.
    QStringList everything;
    for (QDirIterator it(w.server->root(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();)
        everything << it.next().mid(w.server->root().size());
    EXPECT_EQ(everything.filter(".zip").size(), 0) << everything.join(" ").toStdString();
    EXPECT_EQ(w.waitingList(), QStringList({"Desert.wotmod", "Short.wotmod"}));
}

TEST(UserUploadReview, InstallForTestingWithCleanLeavesOnlyThatFileAndRefusesAnUnknownVersionFolder)
{
    ReviewWorld w;
    const QString mods = w.game + "/mods/1.24.0.0/";
    QDir().mkpath(mods + "old/sub");
    writeBytes(mods + "other.wotmod", "other");
    writeBytes(w.game + "/mods/keep.txt", "beside the version folder");
    w.open();
    w.choose("Desert.wotmod");

    // With an empty version folder name the target would be the mods folder itself, and cleaning
    // it would take keep.txt and the whole version folder along. The call must therefore refuse
    // and leave both.
    w.context->GameVersionDir.clear();
    w.review.InstallForTesting("Desert.wotmod", true);
    EXPECT_TRUE(QFileInfo::exists(mods + "other.wotmod"));
    EXPECT_TRUE(QFileInfo::exists(w.game + "/mods/keep.txt"));
    // value(0) yields an empty string if there was no message, so this line cannot read past the
    // end.
    EXPECT_NE(w.messages().value(0), "OK");

    w.context->GameVersionDir = "1.24.0.0";
    w.world.prompter.calls.clear();
    w.review.InstallForTesting("Desert.wotmod", true);
    EXPECT_EQ(w.messages(), QStringList({"OK"}));
    // Cleaning removes other.wotmod and the nested old/sub alike, but nothing above the version
    // folder.
    EXPECT_EQ(QDir(mods).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Desert.wotmod"}));
    EXPECT_EQ(readBytes(mods + "Desert.wotmod"), "wotmod of Desert.wotmod");
    EXPECT_TRUE(QFileInfo::exists(w.game + "/mods/keep.txt"));
}
