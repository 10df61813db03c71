// Times publishing a mod: a generated res_mods tree of 2,000 files and about 100 MB (a third of
// the bytes random, the rest text and repetitive data) served with DELAY_MS per command:
//   (a) the whole "Upload" (ModPublisher::Upload: file lists, package archive, info, picture,
//       archive, catalogue, server log, template) against `zip -qr` + `curl -T` of the same tree
//       (goal: at most 1.3 times their time);
//   (b) the transfer of its archive (steps "Step 13" to "Step 14") against `curl -T` of that
//       archive (goal: at most 1.3 times);
//   (c) the FTP commands of an Upload of 200 files and of 2,000 files (goal: equal).
//
//   publish_bench SCRATCH [DELAY_MS]
//
// SCRATCH must be empty or missing; it is removed at the end. Exits 1 when a goal is missed.

#include "admin/mod_publisher.h"
#include "bench_ftp_server.h"
#include "bench_tree.h"
#include "core/app_context.h"
#include "support/archive.h"
#include "support/scripted_prompter.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace fs = std::filesystem;
using bench::qs;

namespace {

constexpr int runs = 3;
const QString serverRoot = QStringLiteral("/Brelan4/Varnok");

// A res_mods tree of `files` files below mod/res_mods: every 100th file 2 MiB, every fifth
// 150 KiB, the rest small configs; large and medium files alternate between random bytes and
// bench::content's half-repetitive data, small ones are text. Returns the bytes written.
long long makeMod(const fs::path &mod, int files)
{
    std::mt19937_64 random(20261214);
    std::vector<fs::path> folders;
    for (const fs::path &folder : bench::modFolders()) {
        if (folder.begin()->string() == "res_mods")
            folders.push_back(mod / folder);
    }
    for (const fs::path &folder : folders)
        fs::create_directories(folder);
    long long bytes = 0;
    for (int i = 0; i < files; ++i) {
        const bool large = i % 100 == 0, medium = !large && i % 5 == 1;
        const size_t size = large ? 2 << 20 : medium ? 150 << 10 : 256 + random() % 3840;
        std::string data;
        if ((large || medium) && i % 2 == 0) {
            data.resize(size);
            for (size_t at = 0; at + 8 <= size; at += 8) {
                const uint64_t word = random();
                std::memcpy(data.data() + at, &word, 8);
            }
        } else {
            data = bench::content(random, size, !(large || medium));
        }
        const fs::path file = folders[random() % folders.size()] / ("file" + std::to_string(i) + ".dat");
        if (!(std::ofstream(file, std::ios::binary) << data))
            throw support::Error(QStringLiteral("Cannot write %1").arg(qs(file)));
        bytes += static_cast<long long>(size);
    }
    return bytes;
}

double run(const std::string &command)
{
    QElapsedTimer clock;
    clock.start();
    if (std::system(command.c_str()) != 0)
        throw support::Error(QStringLiteral("failed: ") + QString::fromStdString(command));
    return clock.nsecsElapsed() / 1e9;
}

std::string curlPut(const bench::FtpServer &server, const fs::path &file, const std::string &name)
{
    return "curl -sS --user " + std::string(bench::user) + ":" + bench::password + " -T " + file.string()
        + " ftp://127.0.0.1:" + std::to_string(server.port()) + serverRoot.toStdString() + "/" + name;
}

// The operator's console: a context on the bench server and its publisher.
struct Console
{
    support::ScriptedPrompter prompter;
    core::AppContext context;
    admin::ModPublisher publisher {context};
    QElapsedTimer clock;
    qint64 archiveSent = -1, archiveDone = -1; // when "Step 13" and "Step 14" began (ms)

    Console(const bench::FtpServer &server, const fs::path &scratch)
        : context(bench::builtinFor(server), platform::Platform::create({}), prompter, qs(scratch / "config"))
    {
        context.DataDir = qs(scratch / "data") + QLatin1Char('/');
        context.ServerRoot = serverRoot;
        context.ServerSettings = serverSettings();
        fs::create_directories(scratch / "data");
        QObject::connect(&publisher, &admin::ModPublisher::stepStarted, [this](const QString &step) {
            if (step == QLatin1String("Step 13"))
                archiveSent = clock.elapsed();
            else if (step == QLatin1String("Step 14"))
                archiveDone = clock.elapsed();
        });
    }
    static QStringList serverSettings()
    {
        QStringList lines;
        for (int i = 0; i < 32; ++i)
            lines << QStringLiteral("value %1").arg(i);
        lines[5] = QStringLiteral("100");
        return lines;
    }

    // One Upload to its end; throws when it did not publish.
    void upload(const fs::path &mod, const fs::path &picture, const QString &modNumber)
    {
        admin::PublishForm form;
        form.modName = QStringLiteral("Bench Mod ") + modNumber;
        form.category = QStringLiteral("Sounds");
        form.uploader = QStringLiteral("bench");
        form.developer = QStringLiteral("bench");
        form.modsFolder = qs(mod / "res_mods");
        form.modNumber = modNumber;
        form.pictures[0] = qs(picture);
        form.optional = false;
        form.withOptions = false;
        form.logCategory = admin::LogCategory::Update;
        form.logText = admin::ModLogEntry(admin::LogCategory::Update, form.modName, form.category);

        std::optional<bool> uploaded;
        const auto connection = QObject::connect(
            &publisher, &admin::ModPublisher::uploadFinished, [&uploaded](bool ok, const QString &) { uploaded = ok; });
        archiveSent = archiveDone = -1;
        clock.start();
        const bool started = publisher.Upload(form, true);
        // The publisher takes the next action once its worker has ended, just after the signal.
        if (started)
            support::waitUntil([&] { return uploaded.has_value() && !publisher.busy(); }, 1);
        QObject::disconnect(connection);
        if (!started || !*uploaded)
            throw support::Error(QStringLiteral("The upload of mod %1 failed: %2")
                                     .arg(modNumber, prompter.texts().join(QStringLiteral(" / "))));
    }
    double archiveSeconds() const { return (archiveDone - archiveSent) / 1000.0; }
};

void writeServer(const fs::path &server)
{
    const fs::path folder = server / serverRoot.mid(1).toStdString();
    fs::create_directories(folder);
    support::TextFile::write(qs(folder / "Setting_Server.txt"), Console::serverSettings(), support::TextEncoding::Ansi);
    support::TextFile::write(qs(folder / "Modlist_Server.txt"),
        {QStringLiteral("Old Mod,42,Sounds,01.12.2026 10:00,Optional=NEIN")}, support::TextEncoding::Ansi);
}

// The archive on the server holds every file of the mod and the two lists.
void checkArchive(const fs::path &archive, long files)
{
    const long entries = long(support::archiveEntryNames(qs(archive)).size());
    if (entries != files + 2)
        throw support::Error(
            QStringLiteral("%1 holds %2 entries, not %3").arg(qs(archive)).arg(entries).arg(files + 2));
}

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
    if (!bench::useScratch(scratch, "publish_bench"))
        return 2;
    int status = 2;
    try {
        std::printf("Making the mods...\n");
        const fs::path big = scratch / "mod2000", small = scratch / "mod200";
        const long long bigBytes = makeMod(big, 2000);
        makeMod(small, 200);
        const fs::path picture = scratch / "picture.jpg";
        std::mt19937_64 random(1);
        std::ofstream(picture, std::ios::binary) << bench::content(random, 60000, false);
        writeServer(scratch / "server");
        const fs::path published = scratch / "server" / serverRoot.mid(1).toStdString();
        std::printf("2,000 files, %.1f MB; the server holds every command %d ms\n\n", bigBytes / 1e6, delayMs);

        bench::FtpServer server(scratch / "server", scratch / "server.log", delayMs);
        Console console(server, scratch);
        bool met = true;

        // (a) The whole Upload against zip + curl of the same tree.
        const fs::path toolZip = scratch / "tool.zip";
        std::vector<double> archiveTimes;
        bench::Side ours {"Upload", [&] {
                              console.upload(big, picture, QStringLiteral("101"));
                              archiveTimes.push_back(console.archiveSeconds());
                          }};
        bench::Side tool {"zip + curl", [&] {
                              run("cd " + big.string() + " && zip -qr " + toolZip.string() + " res_mods");
                              run(curlPut(server, toolZip, "tool.zip"));
                          }};
        std::printf("(a) the whole Upload of 2,000 files\n");
        met &= bench::compare(
            ours, tool, [&] { fs::remove(toolZip); },
            [&](const char *side) {
                if (std::string(side) == "Upload")
                    checkArchive(published / "101.zip", 2000);
                else if (fs::file_size(published / "tool.zip") != fs::file_size(toolZip))
                    throw support::Error(QStringLiteral("tool.zip arrived incomplete"));
            },
            runs);

        // (b) Our archive's transfer against curl's of the same archive.
        const fs::path ourZip = scratch / "ours.zip";
        fs::copy_file(published / "101.zip", ourZip, fs::copy_options::overwrite_existing);
        std::vector<double> curlTimes;
        for (int i = 0; i < runs; ++i)
            curlTimes.push_back(run(curlPut(server, ourZip, "curl.zip")));
        const double transferRatio = bench::median(archiveTimes) / bench::median(curlTimes);
        std::printf("(b) the archive's transfer (%.1f MB): Upload median %.3f s, curl -T median %.3f s: ratio %.2f "
                    "(goal <= %.1f: %s)\n\n",
            fs::file_size(ourZip) / 1e6, bench::median(archiveTimes), bench::median(curlTimes), transferRatio,
            bench::goal, transferRatio <= bench::goal ? "met" : "MISSED");
        met &= transferRatio <= bench::goal;

        // (c) The commands of an Upload do not grow with the mod's files. Both mods are
        // published once before, so both uploads replace what is there.
        console.upload(small, picture, QStringLiteral("102"));
        long before = server.commands();
        console.upload(small, picture, QStringLiteral("102"));
        checkArchive(published / "102.zip", 200);
        const long smallCommands = server.commands() - before;
        before = server.commands();
        console.upload(big, picture, QStringLiteral("101"));
        const long bigCommands = server.commands() - before;
        std::printf("(c) FTP commands of an Upload: 200 files %ld, 2,000 files %ld (goal: equal: %s)\n", smallCommands,
            bigCommands, smallCommands == bigCommands ? "met" : "MISSED");
        met &= smallCommands == bigCommands;
        status = met ? 0 : 1;
    } catch (const support::Error &error) {
        std::fprintf(stderr, "publish_bench: %s\n", qPrintable(error.text()));
    }
    fs::remove_all(scratch);
    return status;
}
