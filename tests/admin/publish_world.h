/*
 * Sets up a test FTP server, a local data folder and a ModPublisher, and turns the publisher's
 * signal-driven operations into calls that block until the result is known. The constructor writes
 * the server's settings and catalogue and the files to publish; form() points at those files, and
 * upload() or deleteMod() hand back the flag their finishing signal carried. The read helpers open
 * the server's folder on disk directly, so a check does not pass through FTP.
 */
#pragma once

#include "admin/mod_publisher.h"
#include "core/app_context.h"
#include "options/option_definition.h"
#include "support/archive.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <iostream>

// An operator's world: a server with settings and a catalogue, a data folder, and a mod to
// publish in publish/: a res_mods tree, a second mods folder, the option replacement tree
// BreConfig beside res_mods, two pictures.
struct PublishWorld
{
    // Declaration order matters: serverFolder and publish are computed from server and world, and
    // publisher is destroyed before the context it was built on.
    support::FtpTestServer server;
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<admin::ModPublisher> publisher;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    QString publish = world.root() + "/publish";

    // With the defaults the counter stands at 40 while the catalogue already has an entry whose
    // second field is 42.
    explicit PublishWorld(support::FtpServerOptions serverOptions = {}, QString counter = "40",
        QStringList catalogue = {"Old Crosshair,42,Crosshairs,01.12.2026 10:00,Optional=NEIN"})
        : server(serverOptions)
    {
        QDir().mkpath(serverFolder);
        QStringList settings;
        // Even indexes hold captions and odd ones values, so index 5 is the value that belongs to
        // "caption 4"; the counter replaces it.
        for (int i = 0; i < 32; ++i)
            settings << (i % 2 ? "value " + QString::number(i) : "caption " + QString::number(i));
        settings[5] = counter;
        support::TextFile::write(serverFolder + "/Setting_Server.txt", settings, support::TextEncoding::Ansi);
        support::TextFile::write(serverFolder + "/Modlist_Server.txt", catalogue, support::TextEncoding::Ansi);
        context = world.makeContext(builtinFor(server));
        world.useLibrary(*context);
        // The same list goes into the context directly, so its settings agree with the server's
        // file without a download here.
        context->ServerSettings = settings;
        publisher = std::make_unique<admin::ModPublisher>(*context);
        // Has to come before the first operation that takes the lock. Only the retry interval is
        // shortened, to 50 ms; the other timings keep their defaults.
        publisher->setLockTiming(quickLocks());

        writeBytes(publish + "/res_mods/1.24.0.0/gui/sound.xml", "<sound/>");
        writeBytes(publish + "/res_mods/1.24.0.0/shared.dds", randomBytes(3000));
        writeBytes(publish + "/second/mods/1.24.0.0/sound.wotmod", randomBytes(5000));
        writeBytes(publish + "/BreConfig/F2R/3/1/2/red.xml", "<red/>");
        writeBytes(publish + "/p0.jpg", randomBytes(700));
        writeBytes(publish + "/p1.jpg", randomBytes(800));
    }

    static net::LockTiming quickLocks()
    {
        net::LockTiming timing;
        timing.retryEvery = std::chrono::milliseconds(50);
        return timing;
    }

    // The path is appended without a separator, so DataDir has to end with one.
    QString data(const QString &relative) const { return context->DataDir + relative; }
    QByteArray serverBytes(const QString &name) const { return readBytes(serverFolder + "/" + name); }
    QStringList serverLines(const QString &name) const
    {
        return support::TextFile::read(serverFolder + "/" + name).lines;
    }
    QStringList serverFiles() const { return QDir(serverFolder).entryList(QDir::Files, QDir::Name); }
    QStringList messages() const { return world.prompter.texts(); }

    // A new mod's page, filled as the operator would.
    admin::PublishForm form(const QString &modNumber) const
    {
        admin::PublishForm f;
        f.modName = "Battle Sound";
        f.category = "Sounds";
        f.uploader = "operator";
        f.developer = "dev team";
        f.developerLink = "https://example.org/ dev";
        f.modsFolder = publish + "/res_mods";
        f.secondModsFolder = publish + "/second/mods";
        f.modNumber = modNumber;
        // The third slot stays empty, since publish/ holds only two pictures.
        f.pictures = {publish + "/p0.jpg", publish + "/p1.jpg", QString()};
        f.optional = false;
        f.withOptions = true;
        // Names the file under res_mods by its bare name, without the version folder.
        f.multiUseList = {"shared.dds"};
        f.logCategory = admin::LogCategory::NewMod;
        // Built from the two fields set above, giving "New Mod: Battle Sound [Sounds]". A test
        // that changes the name or category afterwards must set logText again.
        f.logText = admin::ModLogEntry(admin::LogCategory::NewMod, f.modName, f.category);
        return f;
    }

    // The option definition the editor leaves: option 3, alternative 1 replaces a file by red.xml.
    void writeOptionTemplate(const QString &modNumber) const
    {
        options::OptionDefinition definition = options::OptionDefinition::create();
        definition.setLine(0, options::EnabledState);
        options::OptionBlock block;
        block.title = "Colour";
        block.name = "Red";
        // The numbers in the path repeat the position: option 3, alternative 1, and 2 for the
        // second modification, which has index 1. The constructor writes red.xml under the same
        // 3/1/2 folders, so the two must change together.
        block.modifications[1] = {"2", "\\BreConfig\\F2R\\3\\1\\2\\red.xml", "res_mods/1.24.0.0/gui/colour.xml", ""};
        definition.setBlock(3, 1, block);
        QDir().mkpath(data("Admin/Templates"));
        definition.save(data("Admin/Templates/" + modNumber + ".opt3"));
    }

    QString reserve(const QString &previous = {})
    {
        // The spy is connected before the call, because the signal may already have been emitted
        // when the call returns; wait() alone would miss it, hence the count() check first. A
        // timeout fails the test and yields an empty string.
        QSignalSpy reserved(publisher.get(), &admin::ModPublisher::numberReserved);
        publisher->ReserveModNumber(previous);
        EXPECT_TRUE(reserved.count() > 0 || reserved.wait(30000));
        return reserved.isEmpty() ? QString() : reserved.first().first().toString();
    }

    // Runs an upload to its end; whether it published.
    bool upload(const admin::PublishForm &f, bool quiet = false)
    {
        QSignalSpy finished(publisher.get(), &admin::ModPublisher::uploadFinished);
        // A refused form ends here without waiting for uploadFinished.
        if (!publisher->Upload(f, quiet))
            return false;
        EXPECT_TRUE(finished.wait(60000));
        // After a timeout the spy is empty, so first() may be called only behind this check.
        const bool published = !finished.isEmpty() && finished.first().first().toBool();
        if (!published) // the reason is in the log
            std::cerr << context->log.lines().join("\n").toStdString() << std::endl;
        return published;
    }

    // False means either that the deletion reported failure or that no signal came within 30
    // seconds; the latter also fails the test.
    bool deleteMod(const QString &n, admin::LogCategory category, const QString &text)
    {
        QSignalSpy finished(publisher.get(), &admin::ModPublisher::deleteFinished);
        publisher->DeleteMod(n, category, text);
        EXPECT_TRUE(finished.count() > 0 || finished.wait(30000));
        return !finished.isEmpty() && finished.first().first().toBool();
    }

    // Polls busy() instead of a signal, so no spy has to be in place before the operation starts.
    void waitIdle() const
    {
        support::waitUntil([this] { return !publisher->busy(); }, 10);
    }

    // Names the atomic uploads use for a moment; none may stay.
    bool temporaryNamesLeft() const
    {
        // Matches exactly eight lowercase hex digits between two dots anywhere in the name:
        // "list.0a1b2c3d.txt" matches, "517.zip" does not.
        static const QRegularExpression temporary(R"(\.[0-9a-f]{8}\.)");
        for (const QString &name : serverFiles())
            if (temporary.match(name).hasMatch())
                return true;
        return false;
    }
};
