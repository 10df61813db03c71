// Times the two ways a skin reaches the server, a 50 MB .wotmod (random bytes, as a game package
// hardly compresses) served with DELAY_MS per command:
//   (a) a player's whole proposal (skins::UserSkinUpload::Upload, the "uploaduserkins" worker:
//       the .wotmod, a picture, the description and the list line under the operators' lock)
//       against one `lftp` session making the same transfers (the three files put, the list
//       fetched and put back) (goal: at most 1.3 times its time); the .wotmod's own transfer and
//       the commands each side sent (the proposal's on both its connections) are shown beside it;
//   (b) the skin administrator's "Upload File" (admin::SkinTreeAdmin::UploadFile: the archive
//       beside the file, its upload and the server log entry) against `zip` + `lftp put` of the
//       same file (goal: at most 1.3 times).
//
//   skin_upload_bench SCRATCH [DELAY_MS]
//
// SCRATCH must be empty or missing; it is removed at the end. Exits 1 when a goal is missed.

#include "admin/skin_tree_admin.h"
#include "bench_ftp_server.h"
#include "bench_tree.h"
#include "core/app_context.h"
#include "skins/user_skin_upload.h"
#include "support/archive.h"
#include "support/scripted_prompter.h"
#include "support/threads.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
using bench::qs;

namespace {

constexpr int runs = 5;
const QString serverRoot = QStringLiteral("/Brelan4/Varnok");

void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        throw support::Error(QStringLiteral("failed: ") + QString::fromStdString(command));
}

std::string lftpPut(const bench::FtpServer &server, const fs::path &file, const std::string &remote)
{
    return "lftp -c 'set cmd:interactive no; open -u " + std::string(bench::user) + "," + bench::password + " -p "
        + std::to_string(server.port()) + " 127.0.0.1; put " + file.string() + " -o " + remote + "' >/dev/null";
}

// One lftp session making a proposal's transfers: its files put into folder, the list fetched
// (missing the first time) and put back with one more line.
std::string lftpProposal(const bench::FtpServer &server, const std::string &folder,
    const std::vector<std::pair<fs::path, std::string>> &files, const fs::path &list)
{
    std::string script = "set cmd:interactive no; open -u " + std::string(bench::user) + "," + bench::password + " -p "
        + std::to_string(server.port()) + " 127.0.0.1; mkdir -p " + folder + "; cd " + folder + ";";
    for (const auto &[file, remote] : files)
        script += " put " + file.string() + " -o " + remote + ";";
    script += " get UseruploadLS.txt -o " + list.string() + ".fetched; put " + list.string() + " -o UseruploadLS.txt";
    return "lftp -c '" + script + "' >/dev/null 2>&1";
}

void writeRandom(const fs::path &file, size_t size)
{
    std::mt19937_64 random(20270103);
    std::string data(size, '\0');
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint64_t word = random();
        std::memcpy(data.data() + at, &word, 8);
    }
    if (!(std::ofstream(file, std::ios::binary) << data))
        throw support::Error(QStringLiteral("Cannot write %1").arg(qs(file)));
}

// Waits until the worker is done; throws when the prompter was told of a failure.
void settle(const std::function<bool()> &busy, const support::ScriptedPrompter &prompter, const QString &success)
{
    support::waitUntil([&] { return !busy(); }, 1);
    if (!prompter.texts().contains(success))
        throw support::Error(
            QStringLiteral("no \"%1\": %2").arg(success, prompter.texts().join(QStringLiteral(" / "))));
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
    if (!bench::useScratch(scratch, "skin_upload_bench"))
        return 2;
    int status = 2;
    try {
        const fs::path files = scratch / "files";
        fs::create_directories(files);
        const fs::path wotmod = files / "Tiger_Desert.wotmod", picture = files / "picture.jpg";
        writeRandom(wotmod, 50u << 20);
        writeRandom(picture, 200000);
        // What the tool sends beside the two files: a description and the list with its line.
        const fs::path description = files / "description.txt", list = files / "UseruploadLS.txt";
        std::ofstream(description) << "Germany\r\nHeavy\r\nTiger\r\nTiger_Desert.wotmod\r\nDesert\r\n\r\n\r\n";
        std::ofstream(list) << "Tiger_Desert.wotmod\r\n";
        const fs::path published = scratch / "server" / serverRoot.mid(1).toStdString();
        fs::create_directories(published / "SKINS/Germany/Heavy/Tiger");
        std::printf("a 50 MB .wotmod; the server holds every command %d ms\n\n", delayMs);

        bench::FtpServer server(scratch / "server", scratch / "server.log", delayMs);
        support::ScriptedPrompter prompter;
        core::AppContext context(
            bench::builtinFor(server), platform::Platform::create({}), prompter, qs(scratch / "config"));
        context.DataDir = qs(scratch / "data") + QLatin1Char('/');
        context.ServerRoot = serverRoot;
        fs::create_directories(scratch / "data");
        bool met = true;

        // (a) A proposal against lftp making its transfers. Each run starts from an empty waiting area.
        skins::UserSkinUpload upload(context);
        skins::ProposalForm form;
        form.country = QStringLiteral("Germany");
        form.type = QStringLiteral("Heavy");
        form.tank = QStringLiteral("Tiger");
        form.file = qs(wotmod);
        form.name = QStringLiteral("Desert");
        form.pictures[0] = qs(picture);
        // The proposal's first transfer is the .wotmod; the observer runs on the worker.
        using Clock = std::chrono::steady_clock;
        std::atomic<Clock::rep> transferBegan {0}, transferEnded {0};
        std::atomic_int transfers {0};
        net::TransferObserver observer;
        observer.begin = [&](const QString &, net::TransferDirection) {
            if (transfers++ == 0)
                transferBegan = Clock::now().time_since_epoch().count();
        };
        observer.end = [&](bool) {
            if (transfers == 1)
                transferEnded = Clock::now().time_since_epoch().count();
        };
        context.connections.connection(net::ConnectionId::UserSkinUpload).setObserver(observer);
        const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
        std::vector<double> transferTimes, proposalTimes, lftpTimes;
        std::printf("(a) a player's proposal\n");
        for (int i = 0; i < runs; ++i) {
            prompter.calls.clear();
            fs::remove_all(published / "UserSkins");
            fs::remove_all(published / "ToolSkins");
            transfers = 0;
            const long commandsBefore = server.commands();
            const auto began = Clock::now();
            upload.Upload(form);
            settle([&] { return upload.busy(); }, prompter,
                QStringLiteral("OK, Thank you. we will check as soon possible."));
            proposalTimes.push_back(seconds(Clock::now() - began));
            transferTimes.push_back(seconds(Clock::duration(transferEnded - transferBegan)));
            const long proposalCommands = server.commands() - commandsBefore;
            const auto toolBegan = Clock::now();
            run(lftpProposal(server, serverRoot.toStdString() + "/ToolSkins",
                {{wotmod, "Tiger_Desert.wotmod"}, {picture, "Tiger_Desert.wotmod-1.jpg"},
                    {description, "Tiger_Desert.wotmod.txt"}},
                list));
            lftpTimes.push_back(seconds(Clock::now() - toolBegan));
            const long lftpCommands = server.commands() - commandsBefore - proposalCommands;
            for (const fs::path &sent :
                {published / "ToolSkins/Tiger_Desert.wotmod", published / "UserSkins/Tiger_Desert.wotmod"}) {
                if (fs::file_size(sent) != fs::file_size(wotmod))
                    throw support::Error(QStringLiteral("%1 arrived incomplete").arg(qs(sent)));
            }
            std::printf("  run %d: whole proposal %.3f s (its .wotmod transfer %.3f s, %ld commands)   lftp, the same "
                        "transfers %.3f s (%ld commands)\n",
                i + 1, proposalTimes.back(), transferTimes.back(), proposalCommands, lftpTimes.back(), lftpCommands);
        }
        const double ratio = bench::median(proposalTimes) / bench::median(lftpTimes);
        std::printf("uploaduserkins median %.3f s (its .wotmod %.3f s), lftp median %.3f s: ratio %.2f (goal <= %.1f: "
                    "%s)\n\n",
            bench::median(proposalTimes), bench::median(transferTimes), bench::median(lftpTimes), ratio, bench::goal,
            ratio <= bench::goal ? "met" : "MISSED");
        met &= ratio <= bench::goal;

        // (b) "Upload File" against zip + lftp put of the same file.
        admin::SkinTreeAdmin tree(context);
        const fs::path toolZip = scratch / "tool" / "Tiger_Desert.zip";
        fs::create_directories(toolZip.parent_path());
        bench::Side uploadFile {
            "Upload File", [&] {
                prompter.queuePick(qs(wotmod));
                tree.UploadFile({QStringLiteral("Germany"), QStringLiteral("Heavy"), QStringLiteral("Tiger")}, true);
                settle([&] { return tree.busy(); }, prompter, QStringLiteral("ok uploaded"));
            }};
        bench::Side zipPut {"zip + lftp put", [&] {
                                run("cd " + files.string() + " && zip -q " + toolZip.string() + " Tiger_Desert.wotmod");
                                run(lftpPut(server, toolZip, serverRoot.toStdString() + "/tool.zip"));
                            }};
        std::printf("(b) the skin administrator's Upload File\n");
        met &= bench::compare(
            uploadFile, zipPut,
            [&] {
                prompter.calls.clear();
                fs::remove(files / "Tiger_Desert.zip");
                fs::remove(toolZip);
            },
            [&](const char *side) {
                const bool ours = std::string(side) == "Upload File";
                const fs::path sent
                    = ours ? published / "SKINS/Germany/Heavy/Tiger/Tiger_Desert.zip" : published / "tool.zip";
                const fs::path made = ours ? files / "Tiger_Desert.zip" : toolZip;
                if (fs::file_size(sent) != fs::file_size(made))
                    throw support::Error(QStringLiteral("%1 arrived incomplete").arg(qs(sent)));
            },
            runs);
        status = met ? 0 : 1;
    } catch (const support::Error &error) {
        std::fprintf(stderr, "skin_upload_bench: %s\n", qPrintable(error.text()));
    }
    fs::remove_all(scratch);
    return status;
}
