/*
 * Gives skin tests a local FTP server with a SKINS tree, a game folder, a data folder and a skin
 * manager whose window is replaced by a recorder. A test first fills the tree with skins,
 * descriptions, pictures and collections, then opens the manager and makes the player's choices
 * one at a time, each waited for until the manager has settled. An install is waited for in the
 * same way. Hooks stand in for the main window and share their state with the test through public
 * fields.
 */
#pragma once

#include "library/library_state.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <zip.h>

// What the skin manager asked of its window.
class RecordingSkinView : public skins::SkinManagerView
{
public:
    int shown = 0, closed = 0;
    bool adminButton = false, collectionMode = false, entriesShown = false, busy = false;
    bool installButton = false, removeButton = false;
    QStringList countries, types, tanks, skins, entries, busyCaptions;
    QString selected, author;
    skins::InstallStatus status = skins::InstallStatus::Unknown;
    QMap<int, QString> pictures; // n -> file shown (empty: none)
    // True only where no picture was given and the logic also asked for the place to be hidden; an
    // empty place that stays visible is false.
    QMap<int, bool> pictureHidden;
    QStringList unloadable; // files the window cannot show

    void showWindow() override { ++shown; }
    void closeWindow() override { ++closed; }
    void showAdminButton(bool on) override { adminButton = on; }
    void setCountries(const QStringList &c) override { countries = c; }
    void setCollectionMode(bool on) override { collectionMode = on; }
    void setTypes(const QStringList &t) override { types = t; }
    void setTanks(const QStringList &t) override { tanks = t; }
    // The full sequence is kept beside the last list, so a test can notice a wrong list that was
    // shown for a moment and then replaced.
    QList<QStringList> skinLists; // every list shown, in order
    QStringList pictureHistory; // every picture file shown, in order
    void setSkins(const QStringList &s, const QString &sel) override
    {
        skinLists << s;
        skins = s;
        selected = sel;
    }
    void setEntries(const QStringList &e) override { entries = e; }
    void showEntries(bool on) override { entriesShown = on; }
    void showButtons(bool install, bool remove) override
    {
        installButton = install;
        removeButton = remove;
    }
    void setStatus(skins::InstallStatus s) override { status = s; }
    void setAuthor(const QString &text) override { author = text; }
    bool showPicture(int n, const QString &file, bool hideWhenAbsent) override
    {
        pictures[n] = file;
        if (!file.isEmpty())
            pictureHistory << file;
        pictureHidden[n] = file.isEmpty() && hideWhenAbsent;
        // False only when a file was named and cannot be read as an image, which tells the logic
        // that the file is damaged or gone. An empty name succeeds, because clearing a place needs
        // no image.
        return file.isEmpty() || !QImage(file).isNull();
    }
    void scrollToTop() override { }
    void setBusy(bool on) override { busy = on; }
    void setBusyCaption(const QString &caption) override { busyCaptions << caption; }
};

// A JPEG of the given colour, as the server's previews are.
inline QByteArray jpeg(const QColor &colour, int width = 64, int height = 40)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // Encodes into memory, so the bytes can be served as they are, cut short or altered by a test
    // without a file in between.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A server with a SKINS tree, a game folder, a data folder and the skin manager on them.
struct SkinWorld
{
    // Declared first because serverRoot is built from it. Held by pointer, so a test can end the
    // server while the manager lives on; serverRoot is a copy of the path and stays usable.
    std::unique_ptr<support::FtpTestServer> server;
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString serverRoot;
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    RecordingSkinView view;
    std::unique_ptr<skins::InstalledSkinList> installed;
    std::unique_ptr<skins::SkinManager> manager;
    // Both read and written by the hooks: the manager asks whether the welcome page is visible and
    // shows or hides it through this one flag.
    bool welcomeShown = true;
    int closedCalls = 0;
    QList<bool> busyCalls;

    explicit SkinWorld(support::FtpServerOptions options = {})
        : server(std::make_unique<support::FtpTestServer>(options))
        , serverRoot(server->root() + "/Brelan4/Varnok")
    {
        QDir().mkpath(serverRoot + "/SKINS");
        core::BuiltinSettings builtin = builtinFor(*server);
        // Another loopback address, so an attempt to reach the backup stays on this machine.
        builtin.backupDnsHost = "127.0.0.2";
        builtin.backupHost = "127.0.0.2";
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
        context->GameVersionDir = "1.24.0.0";
        // Created after the context has its library and game folder, and before the manager, which
        // is given it.
        installed = std::make_unique<skins::InstalledSkinList>(*context);
        manager = std::make_unique<skins::SkinManager>(*context, state, *installed);
        manager->setView(&view);
        skins::SkinManagerHooks hooks;
        // Records each call in order, so a test can check that every true is followed by its
        // false.
        hooks.setBusy = [this](bool busy) { busyCalls << busy; };
        hooks.welcomeVisible = [this] { return welcomeShown; };
        hooks.showWelcome = [this](bool shown) { welcomeShown = shown; };
        hooks.closed = [this] { ++closedCalls; };
        manager->setHooks(hooks);
    }

    QString skins(const QString &relative = {}) const
    {
        // Without an argument the folder itself is returned, with no trailing slash.
        return relative.isEmpty() ? serverRoot + "/SKINS" : serverRoot + "/SKINS/" + relative;
    }
    QString data(const QString &relative) const { return context->DataDir + relative; }
    QString gameFile(const QString &skin) const { return game + "/mods/1.24.0.0/" + skin + ".wotmod"; }

    void countries(const QStringList &names) const
    {
        support::TextFile::write(skins("Country.txt"), names, support::TextEncoding::Ansi);
    }
    // A skin archive holding <skin>.wotmod (or the given entries) in a tank folder.
    void serveSkin(
        const QString &path, const QByteArray &payload = {}, QList<std::pair<QString, QByteArray>> members = {}) const
    {
        // The last part is the skin and the rest its folder: "a/b/c/Red" gives the skin "Red" in
        // SKINS/a/b/c, served as Red.zip.
        const QString skin = path.section('/', -1);
        const QString folder = skins(path.section('/', 0, -2));
        // Makes the IMG folder too, where describe() and picture() put their files for this skin.
        QDir().mkpath(folder + "/IMG");
        // The payload counts only when no entries are given. Without either, the file holds "skin
        // <skin>", so installed skins can be told apart by content.
        if (members.isEmpty())
            members = {{skin + ".wotmod", payload.isEmpty() ? ("skin " + skin).toUtf8() : payload}};
        // Written with libzip as given: the program's own archive writer refuses hostile names.
        int code = 0;
        // Truncates, so serving the same path again replaces the archive instead of adding to it.
        zip_t *archive
            = zip_open((folder + "/" + skin + ".zip").toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        for (const auto &[name, bytes] : members) {
            // The last argument 0 leaves the buffer with the caller. libzip reads it only in
            // zip_close(), so members, a parameter taken by value, has to live until then, and it
            // does.
            zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            // On success the archive takes over the source. No overwrite flag is given, so two
            // entries of the same name fail here.
            ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, 0), 0) << zip_strerror(archive);
        }
        // The file is written only now. An ASSERT in a helper leaves the helper but not the test
        // that called it.
        ASSERT_EQ(zip_close(archive), 0);
    }
    void describe(const QString &path, const QStringList &lines) const
    {
        // For "a/b/c/Red" this is a/b/c/IMG/Red.zip.txt: the archive's name with .txt added.
        support::TextFile::write(skins(path.section('/', 0, -2) + "/IMG/" + path.section('/', -1) + ".zip.txt"), lines,
            support::TextEncoding::Ansi);
    }
    void picture(const QString &path, int n, const QByteArray &bytes) const
    {
        // Picture 2 of "a/b/c/Red" is a/b/c/IMG/Red.zip-2.jpg. The bytes are written as given, so
        // a damaged picture can be served as well.
        writeBytes(
            skins(path.section('/', 0, -2) + "/IMG/" + path.section('/', -1) + ".zip-" + QString::number(n) + ".jpg"),
            bytes);
    }
    void collection(const QString &name, const QStringList &entries) const
    {
        QDir().mkpath(skins("Collection/IMG"));
        QStringList names;
        // Reads the names already there first, so repeated calls add collections instead of
        // replacing the list.
        if (QFileInfo::exists(skins("Collection/Collections.skin")))
            names = support::TextFile::read(skins("Collection/Collections.skin")).lines;
        names << name;
        support::TextFile::write(skins("Collection/Collections.skin"), names, support::TextEncoding::Ansi);
        support::TextFile::write(skins("Collection/" + name + ".sklst"), entries, support::TextEncoding::Ansi);
    }

    // Waits until what the choices asked of the server has arrived.
    void settle() const
    {
        QElapsedTimer waited;
        waited.start();
        // The wait ends when the manager has settled or after 30 seconds; the check below tells
        // which of the two it was.
        support::waitUntil([&] { return manager->settled() || waited.hasExpired(30000); }, 5);
        ASSERT_TRUE(manager->settled()) << "the choices did not settle";
    }
    // The player's choices, each waited for.
    void chooseCountry(const QString &name) { manager->ChooseCountry(name), settle(); }
    void chooseType(const QString &name) { manager->ChooseType(name), settle(); }
    void chooseTank(const QString &name) { manager->ChooseTank(name), settle(); }
    void chooseSkin(const QString &name) { manager->ChooseSkin(name), settle(); }
    void chooseCollectionEntry(const QString &path) { manager->ChooseCollectionEntry(path), settle(); }
    // Opens the manager and walks to a tank.
    void openTank(const QString &tankFolder)
    {
        // Each choice must settle before the next, because the types depend on the country and the
        // tanks on the type. The folder needs three parts, country/type/tank, since at() asserts
        // on a missing one.
        manager->Open();
        const QStringList parts = tankFolder.split('/');
        chooseCountry(parts.at(0));
        chooseType(parts.at(1));
        chooseTank(parts.at(2));
    }
    // Runs an install to its end.
    void install()
    {
        // The spy exists before the start and its record is polled, so a signal that comes during
        // Install() itself is not missed.
        QSignalSpy finished(manager.get(), &skins::SkinManager::installFinished);
        manager->Install();
        QElapsedTimer waited;
        waited.start();
        support::waitUntil([&] { return !finished.isEmpty() || waited.hasExpired(30000); }, 10);
        ASSERT_FALSE(finished.isEmpty()) << "the install did not end";
        // Lets events still queued at the signal run, so a test sees the state after them.
        processEvents();
    }
    QStringList favourites() const
    {
        // A missing file means that there are no favourites yet and gives an empty list.
        return QFileInfo::exists(data("Fav.skin")) ? support::TextFile::read(data("Fav.skin")).lines : QStringList();
    }
    QStringList messages() const { return world.prompter.texts(); }
    QStringList logLines() const { return context->log.lines(); }
    // Matches the beginning of the logged command, so a test can pass "RETR" alone or with the
    // start of its argument.
    int count(const QString &command) const { return int(server->log().count("<- " + command)); }
};
