/*
 * Exercises a player's skin proposal from end to end: a form is checked, its files go to a test
 * FTP server, and the results are read back from that server's folder on disk. UploadWorld
 * prepares the server folders, the local files and a valid form. A test alters the form or the
 * server options, lets send wait for the finishing signal, and then compares stored files, waiting
 * list and messages. Transfers are also cut or dropped on purpose, and these must leave no files
 * waiting.
 */
#include "skin_fixture.h"
#include "skins/user_skin_upload.h"

#include <gtest/gtest.h>

namespace {

// A player's upload window logic on a server with one tank, and a .wotmod with pictures on disk.
struct UploadWorld : SkinWorld
{
    // Initialised after the SkinWorld base, so the context it refers to already exists, and
    // destroyed before that base.
    skins::UserSkinUpload upload {*context};
    QString files = world.root() + "/uploads";

    explicit UploadWorld(support::FtpServerOptions options = {})
        : SkinWorld(options)
    {
        QDir().mkpath(skins("Germany/Heavy/Tiger/IMG"));
        QDir().mkpath(skins("Germany/Medium/Panther"));
        QDir().mkpath(files);
        // The size matters to the failure tests: a cut after 50000 bytes hits this file, one after
        // 250000 lets it through.
        writeBytes(files + "/Desert.wotmod", randomBytes(200000));
        writeBytes(files + "/one.jpg", jpeg(Qt::red));
        writeBytes(files + "/two.jpg", jpeg(Qt::blue));
    }

    skins::ProposalForm form() const
    {
        skins::ProposalForm form;
        form.country = "Germany";
        form.type = "Heavy";
        form.tank = "Tiger";
        form.file = files + "/Desert.wotmod";
        form.name = "Desert camo";
        form.author = "Hans";
        form.authorUrl = "https://example.org/hans";
        form.uploader = "me";
        form.pictures = {files + "/one.jpg", files + "/two.jpg", QString()};
        return form;
    }
    QString waiting(const QString &name = {}) const { return serverRoot + "/UserSkins/" + name; }
    // A list that does not exist reads as empty, so expecting an empty list also passes when the
    // file was never created.
    QStringList waitingList() const
    {
        return QFileInfo::exists(waiting("UseruploadLS.txt"))
            ? support::TextFile::read(waiting("UseruploadLS.txt")).lines
            : QStringList();
    }
    // Sends the form and waits for the end; the stored name, or nullopt after a failure.
    std::optional<QString> send(const skins::ProposalForm &form)
    {
        // The spy is attached before Upload starts, so a signal sent during the call itself is
        // counted too.
        QSignalSpy finished(&upload, &skins::UserSkinUpload::uploadFinished);
        if (!upload.Upload(form))
            return std::nullopt;
        support::waitUntil([&] { return !finished.isEmpty(); }, 10);
        // The signal carries the success flag first and the stored name second.
        if (!finished.first().at(0).toBool())
            return std::nullopt;
        return finished.first().at(1).toString();
    }
};

} // namespace

TEST(UserSkinUpload, TheChecksRunInOrderAndRefuseUnsafeNamesBeforeAnythingIsSent)
{
    UploadWorld w;
    // The file has to exist, or its case could stop at the NOT FOUND check and not reach the file
    // type.
    writeBytes(w.files + "/evil.exe", "MZ");
    struct Case
    {
        std::function<void(skins::ProposalForm &)> change;
        QString message;
    };
    // Several cases break two fields at once to pin the order: with country and type both empty,
    // the country is reported. A type of one space and a name of two count as missing. Names with
    // .. would lead out of the chosen folder if they became part of a server path.
    const QList<Case> cases = {
        {[](auto &f) { f.country.clear(), f.type.clear(); }, "No Country selected !"},
        {[](auto &f) { f.country = "Collection"; }, "Collection is not possible at the moment !"},
        {[](auto &f) { f.type = " ", f.tank.clear(); }, "No Tank TYP selected !"},
        {[](auto &f) { f.tank.clear(), f.file.clear(); }, "No Tank NAME selected !"},
        {[](auto &f) { f.file.clear(), f.name.clear(); }, "No .wotmod FILE !"},
        {[&w](auto &f) { f.file = w.files + "/missing.wotmod", f.name.clear(); }, ".wotmod File NOT FOUND !"},
        {[](auto &f) { f.name = "  "; }, "No Skin Name/Description !"},
        {[](auto &f) { f.country = "../x"; }, "\"../x\" cannot be a folder name !"},
        {[](auto &f) { f.type = "Heavy/../../x"; }, "\"Heavy/../../x\" cannot be a folder name !"},
        {[](auto &f) { f.tank = ".."; }, "\"..\" cannot be a folder name !"},
        {[&w](auto &f) { f.file = w.files + "/evil.exe"; }, "The file must be a .wotmod file with a plain file name !"},
    };
    for (const Case &c : cases) {
        skins::ProposalForm form = w.form();
        c.change(form);
        w.world.prompter.calls.clear();
        EXPECT_FALSE(w.upload.Upload(form)) << c.message.toStdString();
        EXPECT_EQ(w.messages(), QStringList({c.message}));
    }
    EXPECT_EQ(skins::CheckProposal(w.form()), QString()) << "picture 1 is not required either";
    EXPECT_FALSE(QFileInfo::exists(w.waiting())) << "nothing reached the server";
}

TEST(UserSkinUpload, PicturesUpToExactly310000BytesAreAccepted)
{
    TestWorld world;
    // Filler bytes pass as a picture here, so the check does not need real image data. The limit
    // itself is included.
    writeBytes(world.root() + "/fits.jpg", QByteArray(310000, 'x'));
    writeBytes(world.root() + "/over.jpg", QByteArray(310001, 'x'));
    EXPECT_TRUE(skins::ProposalPictureAcceptable(world.root() + "/fits.jpg"));
    EXPECT_FALSE(skins::ProposalPictureAcceptable(world.root() + "/over.jpg"));
    EXPECT_FALSE(skins::ProposalPictureAcceptable(world.root() + "/missing.jpg"));
}

TEST(UserSkinUpload, AProposalWithTwoPicturesLandsWholeAndTheListIsCreatedWithOneLine)
{
    // The pictures and the description travel on a second connection where the server has room
    // for one; a server allowing a single connection gets them all on the first.
    for (const int maxConnections : {0, 1}) {
        SCOPED_TRACE(maxConnections);
        support::FtpServerOptions options;
        options.maxConsPerIp = maxConnections;
        UploadWorld w(options);
        ASSERT_EQ(w.send(w.form()), QString("Desert.wotmod"));
        EXPECT_EQ(readBytes(w.waiting("Desert.wotmod")), readBytes(w.files + "/Desert.wotmod"));
        EXPECT_EQ(readBytes(w.waiting("Desert.wotmod-1.jpg")), readBytes(w.files + "/one.jpg"));
        EXPECT_EQ(readBytes(w.waiting("Desert.wotmod-2.jpg")), readBytes(w.files + "/two.jpg"));
        EXPECT_FALSE(QFileInfo::exists(w.waiting("Desert.wotmod-3.jpg")));
        EXPECT_EQ(support::TextFile::read(w.waiting("Desert.wotmod.txt")).lines,
            QStringList({"Germany", "Heavy", "Tiger", "Desert.wotmod", "Desert camo", "Hans (Uploader: me)",
                "https://example.org/hans"}));
        EXPECT_EQ(w.waitingList(), QStringList({"Desert.wotmod"}));
        EXPECT_EQ(w.messages(), QStringList({"OK, Thank you. we will check as soon possible."}));
        EXPECT_FALSE(QFileInfo::exists(w.data("TempUserUploadSkin.txt")));
        EXPECT_FALSE(QFileInfo::exists(w.data("UseruploadLS.txt")));
        EXPECT_FALSE(QFileInfo::exists(w.serverRoot + "/Admin/publish.lock")) << "the lock was released";
    }
}

TEST(UserSkinUpload, ASecondProposalOfTheSameFileNameGetsTheFirstFreeName)
{
    UploadWorld w;
    ASSERT_EQ(w.send(w.form()), QString("Desert.wotmod"));
    writeBytes(w.files + "/Desert.wotmod", "another player's skin");
    // This file is in the folder but not in the list. Desert_2 must still be skipped, so files
    // lying on the server count as taken, not just the listed names.
    writeBytes(w.waiting("Desert_2.wotmod"), "left over from an earlier proposal");
    skins::ProposalForm second = w.form();
    second.pictures = {};
    ASSERT_EQ(w.send(second), QString("Desert_3.wotmod"));
    EXPECT_EQ(w.waitingList(), QStringList({"Desert.wotmod", "Desert_3.wotmod"}));
    EXPECT_EQ(readBytes(w.waiting("Desert_3.wotmod")), "another player's skin");
    EXPECT_NE(readBytes(w.waiting("Desert.wotmod")), "another player's skin") << "the first stays as it was";
    EXPECT_EQ(support::TextFile::read(w.waiting("Desert_3.wotmod.txt")).lines.value(3), "Desert_3.wotmod");

    // Names are compared without regard to case and the extension keeps its spelling: A.wotmod
    // takes a.WOTMOD, a_2.WOTMOD is taken as well, which gives a_3.WOTMOD. A free name comes back
    // unchanged.
    EXPECT_EQ(skins::FreeProposalName("a.WOTMOD", {"A.wotmod", "a_2.WOTMOD"}), "a_3.WOTMOD");
    EXPECT_EQ(skins::FreeProposalName("b.wotmod", {"a.wotmod"}), "b.wotmod");
}

TEST(UserSkinUpload, ACutTransferShowsTheErrorAndLeavesNoListLine)
{
    support::FtpServerOptions cutting;
    // The cut falls inside the 200000-byte .wotmod, so the main file itself does not arrive whole.
    cutting.cutUploadAfter = 50000;
    UploadWorld w(cutting);
    EXPECT_EQ(w.send(w.form()), std::nullopt);
    EXPECT_EQ(w.waitingList(), QStringList());
    EXPECT_EQ(QDir(w.waiting()).entryList(QDir::Files), QStringList()) << "the pictures sent beside it are gone too";
    ASSERT_EQ(w.messages().size(), 1);
    EXPECT_NE(w.messages().first(), "OK, Thank you. we will check as soon possible.");
    EXPECT_FALSE(w.upload.busy());
}

TEST(UserSkinUpload, APictureThatFailsTakesBackTheFilesAlreadySent)
{
    support::FtpServerOptions cutting;
    cutting.cutUploadAfter = 250000; // the .wotmod (200000 bytes) goes, the first picture does not
    support::FtpServerOptions dropping;
    dropping.dropOn = "Desert.wotmod-2.jpg"; // the first picture goes, the second costs the connection
    for (const support::FtpServerOptions &options : {cutting, dropping}) {
        SCOPED_TRACE(options.dropOn.toStdString());
        UploadWorld w(options);
        // 300000 bytes lie between the cut at 250000 and the picture limit of 310000: small enough
        // to be accepted, large enough to be cut.
        writeBytes(w.files + "/one.jpg", randomBytes(300000));
        EXPECT_EQ(w.send(w.form()), std::nullopt);
        // In the dropping case the connection is lost after the .wotmod and the first picture were
        // stored, so the clean-up has to work in spite of that loss.
        EXPECT_EQ(QDir(w.waiting()).entryList(QDir::Files), QStringList());
        EXPECT_FALSE(QFileInfo::exists(w.data("TempUserUploadSkin.txt")));
        EXPECT_FALSE(w.upload.busy());
    }
}

TEST(UserSkinUpload, ChoicesListTheSafeFoldersOfTheCountryAndType)
{
    UploadWorld w;
    // On Linux the backslash is part of an ordinary folder name, so this folder can exist on the
    // server; it must not be offered as a tank.
    QDir().mkpath(w.skins("Germany/Heavy/..\\x"));
    writeBytes(w.skins("Germany/readme.txt"), "not a folder");
    QSignalSpy types(&w.upload, &skins::UserSkinUpload::typesListed);
    w.upload.ChooseCountry("Germany");
    support::waitUntil([&] { return !types.isEmpty(); }, 10);
    EXPECT_EQ(types.first().first().toStringList(), QStringList({"Heavy", "Medium"}));
    QSignalSpy tanks(&w.upload, &skins::UserSkinUpload::tanksListed);
    // The list signal does not show that the object is idle again, so the next request waits until
    // busy() is false.
    support::waitUntil([&] { return !w.upload.busy(); }, 10);
    w.upload.ChooseType("Germany", "Heavy");
    support::waitUntil([&] { return !tanks.isEmpty(); }, 10);
    EXPECT_EQ(tanks.first().first().toStringList(), QStringList({"Tiger"}));
}
