/*
 * Runs the program's update from end to end against a local FTP server, with real files and real
 * child processes. publish() uploads a program with a signed description, and run() starts the
 * update and keeps the event loop going until it reports success or failure. After a success the
 * new program is in place and this one is asked to end; after a failure the installed program is
 * unchanged and the start-up continues once. Uploads and any change of replacement have to come
 * before run(). A replacement built for another context needs a new ExeUpdate too, because that
 * object works with the context and replacement it was made with.
 */
#include "maintenance/exe_update.h"
#include "platform/linux_program_replacement.h"
#include "platform/updater_handover.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/threads.h"
#include "update/manifest.h"
#include "update/signing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Offered = "Varnok v 1.0.3";
const QString Installed = "Varnok v 1.0.2";
// The processor belongs to the kind, for example "linux-x86_64", so a description for another
// system or processor has another file name.
const QString LinuxKind = "linux-" + QSysInfo::currentCpuArchitecture();
// The programs are shell scripts, so the update can really start them, and they differ in their
// bytes, so a test can tell which one is in place.
const QByteArray OldProgram = "#!/bin/sh\n# the installed version 1.0.2\nexit 0\n";
// The new program as a player's computer starts it: "--after-update <pid> <hand-over file>".
// It answers at once, and leaves a note of how it was started.
const QByteArray AnsweringProgram = "#!/bin/sh\n# version 1.0.3\n"
                                    "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started.txt\"\n"
                                    "printf '%s' $$ > \"$3\"\n";
// A new program that never gets as far as its windows.
const QByteArray SilentProgram = "#!/bin/sh\n# version 1.0.3, broken\nexec sleep 600\n";

// Keeps the event loop running until condition holds; false when it did not within 20 s.
bool waitFor(const std::function<bool()> &condition);

// A player's program folder with the installed version, a data folder, and a server folder
// where the operator publishes updates signed with a key made for this test.
struct UpdateWorld
{
    // The order of the members matters: programFolder needs world, and target needs programFolder.
    // Destruction runs the other way, so exeUpdate goes before the replacement and the context it
    // was given.
    TestWorld world;
    support::FtpTestServer server;
    update::KeyPair key = update::generateKeyPair();
    std::unique_ptr<core::AppContext> context;
    QString programFolder = world.root() + "/bin";
    QString target = programFolder + "/varnok";
    std::unique_ptr<platform::ProgramReplacement> replacement;
    std::unique_ptr<maintenance::ExeUpdate> exeUpdate;
    // Counts how often the update let the start-up go on: once after a failure, not at all after a
    // hand-over.
    int continued = 0;
    // Stays at -1 until the update reports the size of a download.
    qint64 progressMaximum = -1;

    explicit UpdateWorld(bool trustKey = true, core::BuiltinSettings builtin = {})
    {
        // The signing key comes second, after an unrelated one, so a signature has to be accepted
        // when a later key of the list matches. Without trustKey the built-in settings are left as
        // they were passed in.
        if (trustKey)
            builtin.updatePublicKeys = update::generateKeyPair().publicKey.toBase64() + "," + key.publicKey.toBase64();
        context = world.makeContext(builtin);
        context->DataDir = world.root() + "/VarnokData/";
        QDir().mkpath(context->DataDir);
        QDir().mkpath(serverFolder());
        // The upload folder exists by now, before the connection changes into the server root.
        net::FtpConnection &main = context->connections.main();
        main.setSettings(server.settings());
        main.connect();
        main.changeDirectory(context->ServerRoot);
        QDir().mkpath(programFolder);
        writeBytes(target, OldProgram);
        // These are the rights 0755. The new program must receive the same ones, or it could not
        // be started.
        QFile::setPermissions(target,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther);
        useReplacement(std::make_unique<platform::LinuxProgramReplacement>(target, false, false));
    }

    void useReplacement(std::unique_ptr<platform::ProgramReplacement> other)
    {
        // The ExeUpdate is made again as well, because the old one was built on the replacement
        // that goes away here. Values set on it, such as handoverTimeoutMs, are lost, so they have
        // to be set after this call.
        replacement = std::move(other);
        exeUpdate = std::make_unique<maintenance::ExeUpdate>(
            *context, *replacement, [this](qint64 bytes) { progressMaximum = bytes; });
    }

    QString serverFolder() const { return server.root() + "/Brelan4/Varnok"; }
    void serverFile(const QString &name, const QByteArray &bytes) const
    {
        // Writes one file and leaves the description alone. A test uses this after publish() to
        // make the program differ from its signed checksum.
        writeBytes(serverFolder() + "/" + name, bytes);
    }

    // The operator's upload: the program, its description and the signature of the description.
    void publish(const QByteArray &program, const QString &kind, const QString &name = "varnok",
        const QString &version = Offered)
    {
        serverFile(name, program);
        // Size and checksum come from the bytes just uploaded, so the description fits until one
        // of the two files is changed.
        const QByteArray manifest = update::formatManifest({version, name, program.size(), update::sha256(program)});
        serverFile(update::manifestFileName(kind), manifest);
        // The signature covers the exact bytes of the description, so it no longer matches once a
        // single one of them changes.
        serverFile(update::signatureFileName(kind), update::sign(manifest, key.seed).toBase64() + "\r\n");
    }

    // Runs the update to its end: true when it handed over to the new program.
    bool run(const QString &offered = Offered)
    {
        // Both spies are set up before the start, so a signal sent at once is not missed.
        QSignalSpy handedOver(exeUpdate.get(), &maintenance::ExeUpdate::handedOver);
        QSignalSpy notUpdated(exeUpdate.get(), &maintenance::ExeUpdate::notUpdated);
        exeUpdate->start(Installed, offered, [this] { ++continued; });
        EXPECT_TRUE(waitFor([&] { return handedOver.count() + notUpdated.count() > 0; }));
        // Lets events that are still queued behind the signal run before the caller counts its
        // results.
        processEvents();
        return handedOver.count() == 1;
    }

    QStringList programFolderEntries() const
    {
        // Hidden files are listed too, so a temporary copy with a leading dot would not go
        // unnoticed.
        return QDir(programFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

// Keeps the event loop running until condition holds; false when it did not within 20 s.
bool waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(20000);
    support::waitUntil([&] { return condition() || deadline.hasExpired(); }, 10);
    // The loop ends on success or on the deadline, so the condition is asked once more to tell
    // which. It must therefore be possible to call it repeatedly.
    return condition();
}

// Tells a renamed file from a copied one: within a file system a rename keeps the number, while a
// copy gets another. Returns 0 when the path cannot be read.
ino_t inode(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(ExeUpdate, SignedProgramReplacesTheTargetAndHandsOver)
{
    UpdateWorld w;
    w.publish(AnsweringProgram, LinuxKind);
    // Taken before the run, while the installed file still has its own name.
    const ino_t oldInode = inode(w.target);
    QSignalSpy endProgram(&w.context->requests, &core::UiRequests::endProgram);

    ASSERT_TRUE(w.run());
    EXPECT_EQ(readBytes(w.target), AnsweringProgram);
    // The old version stays, as the same file, until the new one has connected.
    EXPECT_EQ(readBytes(platform::previousVersionPath(w.target)), OldProgram);
    EXPECT_EQ(inode(platform::previousVersionPath(w.target)), oldInode);
    EXPECT_EQ(QFile::permissions(w.target), QFile::permissions(platform::previousVersionPath(w.target)));
    // Renamed into place: nothing half-written is left beside it.
    EXPECT_EQ(w.programFolderEntries(), (QStringList {"started.txt", "varnok", "varnok.previous"}));
    // The script writes one argument to a line: the switch, the process number of this test, and
    // the hand-over file.
    EXPECT_EQ(readBytes(w.programFolder + "/started.txt"),
        "--after-update\n" + QByteArray::number(QCoreApplication::applicationPid()) + "\n"
            + w.context->dataFile("Update/handover.txt").toUtf8() + "\n");
    EXPECT_EQ(endProgram.count(), 1);
    // The start-up must not go on here, since this program is about to end in favour of the new
    // one.
    EXPECT_EQ(w.continued, 0);
    EXPECT_EQ(w.progressMaximum, AnsweringProgram.size());
    EXPECT_TRUE(w.context->log.lines().contains("INFO: Varnok.exe Update available!"));
    EXPECT_EQ(readBytes(w.context->dataFile("ExePlace.txt")), w.target.toUtf8() + "\r\n");
    // A successful update asks and reports nothing.
    EXPECT_TRUE(w.world.prompter.calls.isEmpty());

    // The new program, once connected, removes the previous version.
    platform::removePreviousVersion(w.target);
    EXPECT_FALSE(QFileInfo::exists(platform::previousVersionPath(w.target)));
}

namespace {

struct RefusalCase
{
    const char *name;
    std::function<void(UpdateWorld &)> arrange;
    // The same text is expected in the log line and in the message to the user.
    QString reason;
    // Only the case without a key sets this to false.
    bool trustKey = true;
};

class ExeUpdateRefusal : public testing::TestWithParam<RefusalCase>
{
};

// Flips the lowest bit of one byte and keeps the length, so a size check alone cannot notice it.
// In AnsweringProgram position 30 is the "t" of the first printf, which becomes "u". The position
// must lie inside the data.
QByteArray otherProgram(QByteArray program, int at)
{
    program[at] = char(program[at] ^ 1);
    return program;
}

} // namespace

TEST_P(ExeUpdateRefusal, LeavesTheProgramAndContinuesTheStartup)
{
    const RefusalCase &c = GetParam();
    // The world is built before arrange() runs, so the list of trusted keys is already fixed when
    // a case changes w.key.
    UpdateWorld w(c.trustKey);
    c.arrange(w);
    QSignalSpy endProgram(&w.context->requests, &core::UiRequests::endProgram);

    EXPECT_FALSE(w.run());
    EXPECT_EQ(readBytes(w.target), OldProgram);
    EXPECT_EQ(w.programFolderEntries(), QStringList {"varnok"}); // nothing started, no copy left
    EXPECT_EQ(w.continued, 1);
    EXPECT_EQ(endProgram.count(), 0);
    EXPECT_TRUE(w.context->log.lines().contains("ERROR: Update refused: " + c.reason))
        << w.context->log.lines().join("\n").toStdString();
    // Asserted, because the next check reads the first entry.
    ASSERT_EQ(w.world.prompter.calls.size(), 1);
    EXPECT_EQ(w.world.prompter.calls[0].text,
        "The update was not installed: " + c.reason + "\r\nVarnok keeps running the installed version.");
    // The work folder of the update has to go with the refusal, together with whatever was fetched
    // into it.
    EXPECT_FALSE(QFileInfo::exists(w.context->dataFile("Update")));
}

INSTANTIATE_TEST_SUITE_P(Table, ExeUpdateRefusal,
    testing::Values(RefusalCase {"NoDescription", [](UpdateWorld &) {}, update::Refusal::NoSignedUpdate},
        RefusalCase {"NoSignature",
            [](UpdateWorld &w) {
                w.publish(AnsweringProgram, LinuxKind);
                QFile::remove(w.serverFolder() + "/" + update::signatureFileName(LinuxKind));
            },
            update::Refusal::NoSignedUpdate},
        RefusalCase {"OtherSystemOnly", [](UpdateWorld &w) { w.publish("MZ updater", "windows", "Updater.exe"); },
            update::Refusal::NoSignedUpdate},
        RefusalCase {"OtherKey",
            [](UpdateWorld &w) {
                // The new key is not among those the context trusts. The upload is complete and
                // consistent, and only its signer is unknown.
                w.key = update::generateKeyPair();
                w.publish(AnsweringProgram, LinuxKind);
            },
            update::Refusal::BadSignature},
        RefusalCase {"ChangedDescription",
            [](UpdateWorld &w) {
                w.publish(AnsweringProgram, LinuxKind);
                const QString file = w.serverFolder() + "/" + update::manifestFileName(LinuxKind);
                // The signature on the server still belongs to the description as it was before
                // this change.
                writeBytes(file, otherProgram(readBytes(file), 20));
            },
            update::Refusal::BadSignature},
        RefusalCase {"ChangedProgram",
            [](UpdateWorld &w) {
                w.publish(AnsweringProgram, LinuxKind);
                // The description and its signature stay valid, so the checksum of the fetched
                // program has to reveal the difference.
                w.serverFile("varnok", otherProgram(AnsweringProgram, 30));
            },
            update::Refusal::ChecksumMismatch},
        RefusalCase {"TruncatedProgram",
            [](UpdateWorld &w) {
                w.publish(AnsweringProgram, LinuxKind);
                // Only the first 20 bytes remain, up to the space after "version", as after an
                // upload that broke off.
                w.serverFile("varnok", AnsweringProgram.left(20));
            },
            update::Refusal::ChecksumMismatch},
        RefusalCase {"NotTheOfferedVersion",
            [](UpdateWorld &w) { w.publish(AnsweringProgram, LinuxKind, "varnok", "Varnok v 1.0.4"); },
            update::Refusal::NotOffered},
        RefusalCase {"NameOutsideTheFolder",
            [](UpdateWorld &w) {
                w.publish(AnsweringProgram, LinuxKind, "varnok");
                // The description is signed with the trusted key and still refused: a signature
                // does not allow a file name that leads out of the folder.
                const QByteArray manifest = update::formatManifest(
                    {Offered, "../x", AnsweringProgram.size(), update::sha256(AnsweringProgram)});
                w.serverFile(update::manifestFileName(LinuxKind), manifest);
                w.serverFile(update::signatureFileName(LinuxKind), update::sign(manifest, w.key.seed).toBase64());
            },
            update::Refusal::BadDescription},
        RefusalCase {
            "NoKey", [](UpdateWorld &w) { w.publish(AnsweringProgram, LinuxKind); }, update::Refusal::NoKey, false},
        RefusalCase {"LargeDescription",
            [](UpdateWorld &w) {
                QByteArray manifest = update::formatManifest(
                    {Offered, "varnok", AnsweringProgram.size(), update::sha256(AnsweringProgram)});
                // The padding makes the description more than 5000 bytes long. It is added before
                // signing, so the signature fits and cannot be the reason for the refusal.
                manifest.replace("Varnok v", QByteArray(5000, ' ') + "Varnok v");
                w.serverFile("varnok", AnsweringProgram);
                w.serverFile(update::manifestFileName(LinuxKind), manifest);
                w.serverFile(update::signatureFileName(LinuxKind), update::sign(manifest, w.key.seed).toBase64());
            },
            update::Refusal::BadDescription}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(ExeUpdate, OlderOfferIsNotInstalled)
{
    // The server's version line names the older version as well: still refused as a downgrade.
    UpdateWorld w;
    // Description and offer both say 1.0.1, so they agree with each other. What is left to refuse
    // is the comparison with the installed 1.0.2.
    w.publish(AnsweringProgram, LinuxKind, "varnok", "Varnok v 1.0.1");
    EXPECT_FALSE(w.run("Varnok v 1.0.1"));
    EXPECT_EQ(readBytes(w.target), OldProgram);
    EXPECT_TRUE(w.context->log.lines().contains("ERROR: Update refused: " + update::Refusal::NotNewer));
}

TEST(ExeUpdate, ChangedProgramIsFetchedOnceMoreBeforeItIsRefused)
{
    UpdateWorld w;
    w.publish(AnsweringProgram, LinuxKind);
    w.serverFile("varnok", otherProgram(AnsweringProgram, 30));
    EXPECT_FALSE(w.run());
    // One download and one repetition. The file on the server stays changed, so the second attempt
    // fails as well and ends the update.
    EXPECT_EQ(w.server.log().count("RETR /Brelan4/Varnok/varnok"), 2) << w.server.log().toStdString();
    EXPECT_TRUE(w.context->log.lines().contains("varnok begin recovery"));
}

TEST(ExeUpdate, WithoutAnAnswerThePreviousVersionIsRestored)
{
    UpdateWorld w;
    w.publish(SilentProgram, LinuxKind);
    // The script never writes the hand-over file, so the wait always runs out; a short limit keeps
    // the test quick.
    w.exeUpdate->handoverTimeoutMs = 200;
    QSignalSpy endProgram(&w.context->requests, &core::UiRequests::endProgram);

    EXPECT_FALSE(w.run());
    EXPECT_EQ(readBytes(w.target), OldProgram);
    // The previous version has its old name back, and no second copy is left beside it.
    EXPECT_EQ(w.programFolderEntries(), QStringList {"varnok"});
    EXPECT_EQ(w.continued, 1);
    EXPECT_EQ(endProgram.count(), 0);
    EXPECT_EQ(w.world.prompter.texts(), QStringList {maintenance::NotStartedText});
    EXPECT_TRUE(w.context->log.lines().contains("ERROR: " + maintenance::NotStartedText));
    EXPECT_FALSE(QFileInfo::exists(w.context->dataFile("Update")));
    // The started program is stopped.
    const qint64 started = static_cast<platform::LinuxProgramReplacement &>(*w.replacement).startedPid();
    ASSERT_GT(started, 0);
    // The process may need a moment to end after it was told to, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return !platform::processAlive(started); }));
}

TEST(ExeUpdate, AppImageIsReplaced)
{
    UpdateWorld w;
    const QString image = w.world.root() + "/apps/Varnok-x86_64.AppImage";
    QDir().mkpath(w.world.root() + "/apps");
    writeBytes(image, OldProgram);
    QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The AppImage runtime sets this variable for the program it starts. Here it is needed only
    // while the replacement is created, and it is cleared right after so that other tests do not
    // see it.
    qputenv("APPIMAGE", image.toLocal8Bit());
    w.useReplacement(platform::createProgramReplacement(*w.context->platform.shell, false));
    qunsetenv("APPIMAGE");
    // An AppImage has a kind of its own and so its own description on the server. Kind and target
    // are asserted before the run, which would otherwise work on another file.
    ASSERT_EQ(w.replacement->kind(), LinuxKind + "-appimage");
    ASSERT_EQ(w.replacement->target(), image);
    w.publish(AnsweringProgram, LinuxKind + "-appimage", "Varnok-x86_64.AppImage");

    ASSERT_TRUE(w.run());
    EXPECT_EQ(readBytes(image), AnsweringProgram);
    EXPECT_EQ(readBytes(w.target), OldProgram); // the executable inside the image is not touched
}

TEST(ExeUpdate, PackageManagedCopyIsNotUpdated)
{
    // A copy built for a system package, and one in a folder this user cannot write: a folder
    // made read-only, or for root, who may write those, a folder of the kernel's.
    for (const bool packageBuild : {true, false}) {
        // Each round gets its own world, so the rights changed in one do not reach the other.
        UpdateWorld w;
        if (packageBuild) {
            // The last argument marks the copy as built for a package; the folder itself stays
            // writable in this round.
            w.useReplacement(std::make_unique<platform::LinuxProgramReplacement>(w.target, false, true));
        } else if (geteuid() == 0) {
            w.useReplacement(std::make_unique<platform::LinuxProgramReplacement>("/proc/self/status", false, false));
        } else {
            ::chmod(QFile::encodeName(w.programFolder).constData(), 0555);
        }
        // Asserted first, because the rest of the round means nothing for a copy that could be
        // replaced.
        ASSERT_FALSE(w.replacement->replaceable());
        // The upload is valid, so the server gives no reason for the refusal.
        w.publish(AnsweringProgram, LinuxKind);
        // The folder gets its write permission back straight after the run, so that its files can
        // be removed with the world.
        EXPECT_FALSE(w.run());
        ::chmod(QFile::encodeName(w.programFolder).constData(), 0755);
        EXPECT_EQ(readBytes(w.target), OldProgram);
        EXPECT_EQ(w.world.prompter.texts(), QStringList {maintenance::PackageManagerText});
        EXPECT_EQ(w.continued, 1);
        EXPECT_FALSE(w.server.log().contains("Update_")) << "nothing is fetched";
    }
}

TEST(ExeUpdate, WindowsKindStartsOnlyAVerifiedUpdater)
{
    UpdateWorld w;
    // The copy keeps the trusted keys, and only the runner is changed, so that starts are written
    // down.
    core::BuiltinSettings builtin = w.context->builtin;
    builtin.runner = w.world.makeRecordingRunner();
    // The old context ends here, and with it its data folder setting and its connection. Both are
    // set up again below, and useReplacement() then makes an ExeUpdate for the new context before
    // the first run.
    w.context = w.world.makeContext(builtin);
    w.context->DataDir = w.world.root() + "/VarnokData/";
    net::FtpConnection &main = w.context->connections.main();
    main.setSettings(w.server.settings());
    main.connect();
    main.changeDirectory(w.context->ServerRoot);
    const QString exe = w.world.root() + "/Varnok.exe";
    writeBytes(exe, "MZ installed");
    w.useReplacement(std::make_unique<platform::UpdaterHandover>(*w.context->platform.shell, exe));
    const QString updater = w.context->dataFile("Updater.exe");

    // A local Updater.exe that is not the signed one (here: empty) is replaced before it runs;
    // a tampered one on the server is refused.
    writeBytes(updater, "");
    w.publish("MZ updater 1.0.3", "windows", "Updater.exe");
    // Replaces only the program, so the signed description still speaks of the 16 bytes uploaded
    // before.
    w.serverFile("Updater.exe", "MZ updater 1.0.3 with a change");
    EXPECT_FALSE(w.run());
    EXPECT_FALSE(QFileInfo::exists(w.world.startedLog()));
    // The refused download must not take the place of the local file.
    EXPECT_EQ(readBytes(updater), "");
    EXPECT_EQ(w.continued, 1);

    // These are the bytes the description was made for, so the upload fits again without a new
    // signature.
    w.serverFile("Updater.exe", "MZ updater 1.0.3");
    QSignalSpy endProgram(&w.context->requests, &core::UiRequests::endProgram);
    ASSERT_TRUE(w.run());
    EXPECT_EQ(readBytes(updater), "MZ updater 1.0.3");
    // The started program writes its note in its own time, so the test waits for the file before
    // reading it.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(w.world.startedLog()); }));
    // DataDir ends with a slash, which chopped(1) takes off to match the note.
    EXPECT_EQ(readBytes(w.world.startedLog()), (w.context->DataDir.chopped(1) + "|" + updater + "\n").toUtf8());
    EXPECT_EQ(readBytes(w.context->dataFile("ExePlace.txt")), exe.toUtf8() + "\r\n");
    EXPECT_EQ(endProgram.count(), 1);
    EXPECT_EQ(readBytes(exe), "MZ installed"); // Updater.exe replaces it once the program ended

    // The local copy that matches is used again without a download.
    QFile::remove(w.world.startedLog());
    // With the program gone from the server a download would fail, so success shows that the local
    // copy was used. The description and its signature are still there.
    QFile::remove(w.serverFolder() + "/Updater.exe");
    ASSERT_TRUE(w.run());
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(w.world.startedLog()); }));
}

TEST(ExeUpdate, RealProgramAnswersOnceItsWindowsExist)
{
    UpdateWorld w;
    // The child process inherits this, so it can create its windows on a machine without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The extra arguments keep the real program to the test's own configuration folder.
    w.useReplacement(std::make_unique<platform::LinuxProgramReplacement>(
        w.target, false, false, QStringList {"--config-dir", w.world.configFolder()}));
    w.publish(readBytes(VARNOK_EXECUTABLE), LinuxKind);

    ASSERT_TRUE(w.run());
    const qint64 started = static_cast<platform::LinuxProgramReplacement &>(*w.replacement).startedPid();
    // The answer is the process number of the new program itself, with a line end that the script
    // above does not write.
    EXPECT_EQ(readBytes(w.context->dataFile("Update/handover.txt")), QByteArray::number(started) + "\r\n");
    // It waits for this process to end before its start-up, so it is ended here.
    EXPECT_TRUE(platform::processAlive(started));
    ::kill(pid_t(started), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !platform::processAlive(started); }));
}
