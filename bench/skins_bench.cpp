// Times the skin manager on a generated skin tree of 3,000 skins (12 countries x 5 types x 10
// tanks x 5 skins, some tanks with 40 skins and some with 2, each skin with a description and 1
// to 3 pictures of about 30 KB) served with DELAY_MS per command:
//   (a) walking every country, type and tank (each tank's preview folder listed once, previews
//       cached) against `lftp find` of the tree (its recursive listing) (goal: at most 1.3 times lftp's time); the
//       commands of a tank choice for a 2-skin and a 40-skin tank (goal: equal within 1); no SIZE.
//   (b) every skin of 60 tanks with a cold preview cache against `lftp mirror --parallel=4` of
//       their preview folders (goal: at most 1.3 times); the same again warm (goal: no RETR).
//   (c) a 50 MB skin from the cache against `cp -a` (goal: at most 1.2 times); from the server
//       and a 30-skin collection against `lftp get` + `unzip -o` + `cp -a` (goal: at most 1.3).
//
//   skins_bench SCRATCH [DELAY_MS]
//
// SCRATCH must be empty or missing; it is removed at the end. Exits 1 when a goal is missed.

#include "bench_ftp_server.h"
#include "bench_tree.h"
#include "core/app_context.h"
#include "library/library_state.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"
#include "support/archive.h"
#include "support/scripted_prompter.h"
#include "support/threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int Countries = 12, Types = 5, Tanks = 10, SkinsPerTank = 5;

QString qs(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

void writeFile(const fs::path &path, const QByteArray &bytes)
{
    fs::create_directories(path.parent_path());
    QFile file(qs(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw support::Error(qs(path) + QStringLiteral(": not written"));
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

int skinsOf(int country, int type, int tank)
{
    if (tank == 0 && type == 0 && country < 3)
        return 40;
    if (tank == 1 && type == 0)
        return 2;
    return SkinsPerTank;
}

QString tankFolder(int country, int type, int tank)
{
    return QStringLiteral("C%1/T%2/K%3").arg(country).arg(type).arg(tank);
}

void makeSkin(const fs::path &skins, const QString &folder, const QString &skin, qsizetype payload, int pictures)
{
    const fs::path tank = skins / folder.toStdString();
    const fs::path wotmod = tank / (skin + QStringLiteral(".wotmod")).toStdString();
    writeFile(wotmod, noise(payload));
    support::createArchive(qs(tank / (skin + QStringLiteral(".zip")).toStdString()), {{qs(wotmod), skin + ".wotmod"}});
    fs::remove(wotmod);
    writeFile(tank / "IMG" / (skin + QStringLiteral(".zip.txt")).toStdString(), "Author\r\nhttps://example.org\r\n");
    for (int n = 1; n <= pictures; ++n)
        writeFile(tank / "IMG" / (skin + QStringLiteral(".zip-%1.jpg").arg(n)).toStdString(), noise(30000));
}

// Returns the skins of every tank folder.
QMap<QString, QStringList> makeTree(const fs::path &skins)
{
    QMap<QString, QStringList> tanks;
    QStringList countries;
    int number = 0;
    for (int c = 0; c < Countries; ++c) {
        countries << QStringLiteral("C%1").arg(c);
        for (int t = 0; t < Types; ++t)
            for (int k = 0; k < Tanks; ++k)
                for (int s = 0; s < skinsOf(c, t, k); ++s, ++number) {
                    makeSkin(skins, tankFolder(c, t, k), QStringLiteral("S%1").arg(number), 2000, 1 + number % 3);
                    tanks[tankFolder(c, t, k)] << QStringLiteral("S%1").arg(number);
                }
    }
    QStringList collection;
    for (int s = 0; s < 30; ++s) {
        makeSkin(skins, QStringLiteral("C0/T4/Pack"), QStringLiteral("P%1").arg(s), 200000, 1);
        collection << QStringLiteral("C0/T4/Pack/P%1").arg(s);
    }
    makeSkin(skins, QStringLiteral("C0/T4/Big"), QStringLiteral("Huge"), 50 << 20, 1);
    countries << QStringLiteral("Collection");
    writeFile(skins / "Country.txt", countries.join("\r\n").toUtf8() + "\r\n");
    writeFile(skins / "Collection/Collections.skin", "Pack\r\n");
    writeFile(skins / "Collection/Pack.sklst", collection.join("\r\n").toUtf8() + "\r\n");
    return tanks;
}

double run(const std::string &command)
{
    QElapsedTimer clock;
    clock.start();
    if (std::system(command.c_str()) != 0)
        throw support::Error(QStringLiteral("failed: ") + QString::fromStdString(command));
    return clock.nsecsElapsed() / 1e9;
}

std::string lftp(const bench::FtpServer &server, const std::string &commands)
{
    return "lftp -c 'set cmd:interactive no; open -u " + std::string(bench::user) + "," + bench::password + " -p "
        + std::to_string(server.port()) + " 127.0.0.1; " + commands + "' >/dev/null";
}

bool report(const char *what, double ours, double tool, double goal)
{
    const double ratio = ours / tool;
    std::printf("%s: ours %.2f s, tool %.2f s: ratio %.2f (goal <= %.1f: %s)\n", what, ours, tool, ratio, goal,
        ratio <= goal ? "met" : "MISSED");
    return ratio <= goal;
}

struct Program
{
    support::ScriptedPrompter prompter;
    core::AppContext context;
    library::LibraryState state;
    skins::InstalledSkinList installed {context};
    skins::SkinManager manager {context, state, installed};

    Program(const bench::FtpServer &server, const fs::path &scratch)
        : context(bench::builtinFor(server), platform::Platform::create({}), prompter, qs(scratch / "config"))
    {
        context.DataDir = qs(scratch / "data") + QLatin1Char('/');
        context.GameDir = qs(scratch / "game");
        context.GameVersionDir = QStringLiteral("1.0");
        context.ServerRoot = QStringLiteral("/Brelan4/Varnok");
        fs::create_directories(scratch / "data" / "IMG");
        fs::create_directories(scratch / "game" / "mods" / "1.0");
    }
    void install()
    {
        bool done = false;
        const auto connection
            = QObject::connect(&manager, &skins::SkinManager::installFinished, [&done] { done = true; });
        manager.Install();
        support::waitUntil([&done] { return done; }, 5);
        QObject::disconnect(connection);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s SCRATCH [DELAY_MS]\n", argv[0]);
        return 2;
    }
    const fs::path scratch = fs::absolute(argv[1]);
    const int delayMs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (!bench::useScratch(scratch, "skins_bench"))
        return 2;
    int status = 2;
    try {
        const fs::path skins = scratch / "server/Brelan4/Varnok/SKINS";
        std::printf("Making the skin tree...\n");
        const QMap<QString, QStringList> tanks = makeTree(skins);
        bench::FtpServer server(scratch / "server", scratch / "server.log", delayMs);
        Program program(server, scratch);
        skins::SkinManager &manager = program.manager;
        // A choice is over once what it asked of the server has arrived, as the player sees it.
        const auto settle = [&manager] { support::waitUntil([&manager] { return manager.settled(); }, 1); };
        const auto chooseCountry = [&](const QString &name) { manager.ChooseCountry(name), settle(); };
        const auto chooseType = [&](const QString &name) { manager.ChooseType(name), settle(); };
        const auto chooseTank = [&](const QString &name) { manager.ChooseTank(name), settle(); };
        const auto chooseSkin = [&](const QString &name) { manager.ChooseSkin(name), settle(); };
        bool met = true;

        // (a) The walk, with every preview already cached (copied from the tree as the server has them).
        for (const auto &entry : fs::recursive_directory_iterator(skins)) {
            if (entry.is_regular_file() && entry.path().parent_path().filename() == "IMG")
                fs::copy_file(
                    entry.path(), scratch / "data/IMG" / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
        manager.Open();
        QElapsedTimer clock;
        clock.start();
        long tankCommands[2] = {};
        const long sizesBefore = server.count("SIZE");
        for (int c = 0; c < Countries; ++c) {
            chooseCountry(QStringLiteral("C%1").arg(c));
            for (int t = 0; t < Types; ++t) {
                chooseType(QStringLiteral("T%1").arg(t));
                for (int k = 0; k < Tanks; ++k) {
                    const long before = server.commands();
                    chooseTank(QStringLiteral("K%1").arg(k));
                    if (c == 1 && t == 0 && k < 2) // once the browsing connections are in
                        tankCommands[k] = server.commands() - before;
                }
            }
        }
        const double walk = clock.elapsed() / 1000.0;
        const double cls = run(lftp(server, "find /Brelan4/Varnok/SKINS"));
        met &= report("(a) walking every folder", walk, cls, 1.3);
        const bool equalCommands = std::abs(tankCommands[0] - tankCommands[1]) <= 1;
        const long sizes = server.count("SIZE") - sizesBefore;
        std::printf("    commands of a tank choice: 40 skins %ld, 2 skins %ld (goal: equal within 1: %s); SIZE %ld "
                    "(goal 0: %s)\n",
            tankCommands[0], tankCommands[1], equalCommands ? "met" : "MISSED", sizes, sizes == 0 ? "met" : "MISSED");
        met &= equalCommands && sizes == 0;

        // (b) Every skin of 60 tanks: cold, then warm.
        fs::remove_all(scratch / "data/IMG");
        fs::create_directories(scratch / "data/IMG");
        std::string mirrors;
        auto everySkin = [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 60; ++i) {
                const int c = i / 5, t = i % 5, k = 2 + i % 8;
                chooseCountry(QStringLiteral("C%1").arg(c));
                chooseType(QStringLiteral("T%1").arg(t));
                chooseTank(QStringLiteral("K%1").arg(k));
                for (const QString &skin : tanks.value(tankFolder(c, t, k)))
                    chooseSkin(skin);
                const std::string folder = tankFolder(c, t, k).toStdString() + "/IMG";
                mirrors += "mirror --parallel=4 /Brelan4/Varnok/SKINS/" + folder + " "
                    + (scratch / "mirror" / folder).string() + "; ";
            }
            return timer.elapsed() / 1000.0;
        };
        const double cold = everySkin();
        const double mirror = run(lftp(server, mirrors));
        met &= report("(b) every skin of 60 tanks, cold", cold, mirror, 1.3);
        const long retrs = server.count("RETR");
        mirrors.clear();
        const double warm = everySkin();
        const long warmRetrs = server.count("RETR") - retrs;
        std::printf("    warm: %.2f s, RETR %ld (goal 0: %s)\n", warm, warmRetrs, warmRetrs == 0 ? "met" : "MISSED");
        met &= warmRetrs == 0;

        // (c) A 50 MB skin from the server, then from the cache, and a 30-skin collection.
        const fs::path game = scratch / "game/mods/1.0";
        chooseCountry(QStringLiteral("C0"));
        chooseType(QStringLiteral("T4"));
        chooseTank(QStringLiteral("Big"));
        clock.restart();
        program.install();
        const double fromServer = clock.elapsed() / 1000.0;
        if (!fs::exists(game / "Huge.wotmod"))
            throw support::Error(QStringLiteral("Huge was not installed"));
        const fs::path tools = scratch / "tools";
        fs::create_directories(tools);
        const std::string unzipAndCopy = " && unzip -oq " + (tools / "Huge.zip").string() + " -d " + tools.string()
            + " && cp -a " + (tools / "Huge.wotmod").string() + " " + (tools / "game.wotmod").string();
        const double toolFromServer
            = run(lftp(server, "get /Brelan4/Varnok/SKINS/C0/T4/Big/Huge.zip -o " + (tools / "Huge.zip").string())
                + unzipAndCopy);
        met &= report("(c) 50 MB skin from the server", fromServer, toolFromServer, 1.3);
        // Some tens of milliseconds each: the best of several runs, alternating, so that a moment
        // of load on the machine decides neither side.
        double fromCache = 1e9, copy = 1e9;
        for (int round = 0; round < 5; ++round) {
            fs::remove(game / "Huge.wotmod");
            clock.restart();
            program.install();
            fromCache = std::min(fromCache, clock.nsecsElapsed() / 1e9);
            fs::remove(tools / "game.wotmod");
            copy = std::min(copy,
                run("cp -a " + (scratch / "data/Skins/Huge.wotmod").string() + " " + (tools / "game.wotmod").string()));
        }
        met &= report("    50 MB skin from the cache", fromCache, copy, 1.2);

        chooseCountry(QStringLiteral("Collection"));
        clock.restart();
        program.install();
        const double collection = clock.elapsed() / 1000.0;
        std::string collectionTools
            = lftp(server, "mget -O " + (tools / "pack").string() + " /Brelan4/Varnok/SKINS/C0/T4/Pack/*.zip");
        collectionTools = "mkdir -p " + (tools / "pack").string() + " && " + collectionTools + " && for z in "
            + (tools / "pack").string() + "/*.zip; do unzip -oq \"$z\" -d " + (tools / "pack/x").string()
            + " || exit 1; done && cp -a " + (tools / "pack/x").string() + "/. " + (tools / "pack/game").string();
        const double toolCollection = run(collectionTools);
        met &= report("    30-skin collection", collection, toolCollection, 1.3);
        status = met ? 0 : 1;
    } catch (const support::Error &error) {
        std::fprintf(stderr, "skins_bench: %s\n", qPrintable(error.text()));
    }
    fs::remove_all(scratch);
    return status;
}
