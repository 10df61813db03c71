// Times a program start's library work against lftp mirroring the same server folder, both
// against one real FTP server (tests/support/ftp_server.py) that holds every command a few
// milliseconds, as a server across the internet would.
//
//   sync_bench SCRATCH [DELAY_MS] [RUNS]
//
// Generates a server folder of 2,000 mods (archives of tens of KB, two pictures, a description
// and a text each, an incompatibility list for one in ten) and one of the first 200 of them.
// A start drives the library code as the program does: log in, the category and catalogue
// files, then the preview update and the synchronisation pass side by side until both have
// ended. The FTP commands are counted from the server's log.
//   (a) A start with nothing changed, against 200 and 2,000 mods: the commands up to the
//       up-to-date text (goal: at most 120) and in the whole start (the same within 5 for both), and the
//       synchronisation ("INFO: Mod update start" to "INFO: Library optimized.") against lftp's
//       mirror of an up-to-date copy (goal: at most 1.5 times lftp's time).
//   (b) A first start into an empty library: the same span, up to the end of the preview update
//       when that ends later, against lftp's full mirror (goal: at most 1.3 times lftp's time).
//   (c) The peak memory of this process (goal: under 150 MB).
//   (d) The CPU time of the synchronisation thread (with the helper connections it starts) in the
//       2,000-mod first start (goal: under 5 s).
//   (f) The UI thread's longest stall in every start: the longest it was kept from looking at its
//       clock, every 5 ms (goal: at most 50 ms).
// DELAY_MS defaults to 5, RUNS (the no-change starts per side, alternating) to 3.
//
//   sync_bench --scale SCRATCH
//
// The scale row: one first start each into an empty library for 200, 2,000 and 20,000 mods, no
// delay per command, beside lftp's mirror (goal: each step of ten times the mods costs at most
// eleven times the time).
//
//   sync_bench --index SCRATCH [RUNS]
//
// The no-change row with a signed index (Index.txt made as varnok-sign index makes it): for 200
// and 20,000 mods, after a first start, no-change starts at 0 and 5 ms per command (RUNS each,
// default 3), each as a player without a catalogue key makes it and as one who verifies: time,
// commands and requests (the commands that fetch, store, list or size something). Goal: at
// most 3 requests with the index.
//
//   sync_bench --whole SCRATCH [DELAY_MS] [RUNS]
//
// What the player waits for: the whole program (the built varnok, offscreen, a fresh data folder
// and Wine prefix) from launch to "INFO: Library optimized." on a first start of 2,000 mods,
// alternating with lftp's full mirror (RUNS each, default 5; TIME_WAIT drained before each run),
// with the CPU (user + system) of each side: the program's up to that line (what the start cost;
// its figure up to its end, after the picture of the main window it takes, is shown beside it).
// Goals: median at most 1.0 times lftp's at 0 ms per command (0.6 at 5 ms), CPU at most 1.5
// times lftp's.
//
//   sync_bench --mirror SCRATCH [DELAY_MS] [RUNS]
//
// The same whole-program first start of 2,000 mods, the tree signed with varnok-sign and served
// over https (HTTP/2) by nginx as a mirror, the FTP server (DELAY_MS per command) keeping the
// listings; alternating with aria2c (and wget2, where installed) fetching every file of the index
// from the same nginx over the same number of connections (4), and with the program's start from
// the FTP server alone. Goals: median at most 1.0 times the faster tool's; at 5 ms per command, at
// most 0.5 times the start
// over FTP. The FTP server must send no mod archive.
//
// SCRATCH must be empty or missing; it is left empty. Exits 1 when a goal is missed, 2 on
// errors. With SYNC_BENCH_TRACE set, every log line of a start is printed with its time; with
// SYNC_BENCH_WRAP set (say "strace -c -f -o FILE"), the whole program runs under that command.
// With SYNC_BENCH_QUICK set, the mirror row leaves out aria2c and the start over FTP alone (for
// quick comparisons while working; the goal is then judged against wget2 only).

#include "core/app_context.h"
#include "core/builtin_settings.h"
#include "core/catalogue_trust.h"
#include "core/data_store.h"
#include "library/catalogue.h"
#include "library/library_state.h"
#include "library/preview_update.h"
#include "library/synchronisation.h"
#include "platform/platform.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/scripted_prompter.h"
#include "support/threads.h"
#include "trust/index_tool.h"
#include "update/signing.h"

#include "bench_ftp_server.h"
#include "bench_tree.h"
#include "support/nginx_test_server.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr int bigCatalogue = 2000, smallCatalogue = 200, hugeCatalogue = 20000;
constexpr double noChangeGoal = 1.5, firstStartGoal = 1.3, scaleGoal = 11, cpuGoalSeconds = 5;
constexpr long commandGoal = 120, commandSpread = 5;
constexpr long memoryGoalKb = 150 * 1024;
constexpr double stallGoalMs = 50;
constexpr int pollMs = 5;
const QString serverRoot = QStringLiteral("/Brelan4/Varnok");

QString qs(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

void writeFile(const fs::path &path, const std::string &data)
{
    fs::create_directories(path.parent_path());
    if (!(std::ofstream(path, std::ios::binary) << data))
        throw support::Error(QStringLiteral("Cannot write %1").arg(qs(path)));
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string crlf(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// Half random, half repetitive bytes, so archives compress about as well as real payloads.
std::string bytes(std::mt19937_64 &random, size_t size)
{
    std::string data;
    data.reserve(size + 8);
    while (data.size() < size) {
        const uint64_t word = random();
        const bool repetitive = random() % 2;
        for (int i = 0; i < 64; ++i) {
            const uint64_t value = repetitive ? word : random();
            data.append(reinterpret_cast<const char *>(&value), sizeof value);
        }
    }
    data.resize(size);
    return data;
}

// The server folder of a catalogue of mods 1..mods, laid out as the publisher leaves it.
// A picture the main window can show (it deletes one it cannot, to fetch it again), of 3 to
// 12 KB: a small JPEG, then filler that readers ignore after its end.
std::string previewPicture(std::mt19937_64 &random)
{
    static const std::string jpeg = [] {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return encoded.toStdString();
    }();
    return jpeg + bytes(random, 3000 + random() % 9000 - std::min<size_t>(jpeg.size(), 3000));
}

void generateServer(const fs::path &root, int mods)
{
    std::mt19937_64 random(20240301);
    const fs::path folder = root / "Brelan4/Varnok", staging = root.parent_path() / "staging";
    fs::create_directories(folder);
    std::vector<std::string> catalogue, categories;
    for (int c = 1; c <= 20; ++c)
        categories.push_back("Category " + std::to_string(c));
    writeFile(folder / "Categorys_Server.txt", crlf(categories));
    writeFile(folder / "SC.txt", crlf({categories.back()}));

    for (int m = 1; m <= mods; ++m) {
        const std::string n = std::to_string(m), stamp = "1-3-2024 10:00:00";
        catalogue.push_back("Mod " + n + "," + n + "," + categories[m % 20] + "," + stamp + ",Optional=NEIN");
        const std::string info = crlf({"uploader", "developer", "", "", stamp});
        const std::string payload = "res_mods\\1.24.0.0\\gui\\mod" + n + ".dds";
        writeFile(staging / "payload", bytes(random, 20000 + random() % 60000));
        writeFile(staging / "info", info);
        writeFile(staging / "files", crlf({payload}));
        support::createArchive(qs(folder / (n + ".zip")),
            {{qs(staging / "payload"), QString::fromStdString("Files\\" + n + "\\" + payload)},
                {qs(staging / "info"), QString::fromStdString("INF_INFO\\" + n + ".inf")},
                {qs(staging / "files"), QString::fromStdString("INF_FILES\\" + n + ".inf")}});
        writeFile(folder / (n + ".inf"), info);
        writeFile(folder / (n + "Info.txt"), crlf({"Mod " + n + " does what its name says.", "Enjoy."}));
        for (const char *picture : {"-0.jpg", "-1.jpg"})
            writeFile(folder / (n + picture), previewPicture(random));
        if (m % 10 == 0)
            writeFile(folder / (n + ".inc"), crlf({std::to_string(m - 1), std::to_string(m + 1)}));
    }
    writeFile(folder / "Modlist_Server.txt", crlf(catalogue));
    fs::remove_all(staging);
}

// The windows, as far as the benchmark cares: when the up-to-date text appears.
class BenchView : public library::SyncView, public library::LibraryDownloadView
{
public:
    std::function<void()> upToDate;

    void setUpdateProgressMaximum(int) override { }
    void advanceUpdateProgress() override { }
    void fillUpdateProgress() override { }
    void showUpToDate(const QString &) override { upToDate(); }
    void enableInstallAndStart() override { }
    void bringMainWindowToFront() override { }
    void setWelcomeStatus(const QString &) override { }
    void setWelcomeSpeed(const QString &) override { }
    void setWelcomeProgress(int, int) override { }
    void enableLoadPresets() override { }
    void setRaceButtonAvailable(bool) override { }
    void resetSmallProgress() override { }

    void setMainWindowEnabled(bool) override { }
    void showSettingsMessage(const QString &text) override
    {
        throw support::Error(QStringLiteral("The preview update could not start: %1").arg(text));
    }
    void setPreviewProgress(int, int) override { }
    void previewUpdateEnded() override { }
    bool modListEmpty() override { return false; }
    void startInstalledStateScan() override { }
    void setModSelectionEnabled(bool) override { }
};

struct StartFigures
{
    double upToDate = 0, previews = 0, total = 0; // seconds from the start
    double syncStarted = 0, libraryOptimized = 0;
    double cpu = 0; // seconds of this process's user and system time
    double syncThreadCpu = 0; // of the ModUpdate thread and its helper connections
    long commandsToUpToDate = 0, commands = 0;
    long requests = 0; // of the commands, those that fetch, store, list or size something
    double longestStallMs = 0; // the longest the UI thread was busy between two looks at its clock

    double synchronisation() const { return libraryOptimized - syncStarted; }
    double withPreviews() const { return std::max(libraryOptimized, previews) - syncStarted; }
};

// Sockets in TIME_WAIT on this machine. Each finished transfer leaves one for a minute, and the
// server's search for a free passive port slows down with them: a side measured right after
// the other would pay for the other's transfers.
long timeWaitSockets()
{
    long count = 0;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            count += state == "06";
        }
    }
    return count;
}

void waitForQuietPorts()
{
    QElapsedTimer waited;
    waited.start();
    while (timeWaitSockets() > 200 && waited.elapsed() < 120000)
        QThread::msleep(500);
}

// CPU seconds of this process's threads by name, sampled while they run: the workers free
// themselves, and what they used is no longer listed once they have gone. Helper threads carry
// the name of the thread that started them.
class ThreadCpu
{
public:
    void sample()
    {
        for (const fs::directory_entry &task : fs::directory_iterator("/proc/self/task")) {
            std::ifstream in(task.path() / "stat");
            std::string stat;
            std::getline(in, stat);
            const size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 2));
            std::string field;
            long long utime = 0, stime = 0;
            for (int i = 3; i <= 15 && rest >> field; ++i) {
                if (i == 14)
                    utime = std::stoll(field);
                else if (i == 15)
                    stime = std::stoll(field);
            }
            m_threads[task.path().filename().string()] = {stat.substr(open + 1, close - open - 1), utime + stime};
        }
    }
    double seconds(const std::string &name) const
    {
        long long ticks = 0;
        for (const auto &[tid, thread] : m_threads)
            ticks += thread.first == name ? thread.second : 0;
        return double(ticks) / double(sysconf(_SC_CLK_TCK));
    }

private:
    std::map<std::string, std::pair<std::string, long long>> m_threads;
};

double cpuOf(const rusage &usage)
{
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return cpuOf(usage);
}

// One program start on the library in dataDir: the catalogue files on the main connection,
// then the preview update and the synchronisation pass, as the main window starts them.
// With cataloguePublicKey the start verifies the server's signed index first, as a player with
// [catalogue] publicKeys= does.
StartFigures programStart(const bench::FtpServer &server, const fs::path &dataDir, const fs::path &scratch,
    const QString &cataloguePublicKey = {})
{
    waitForQuietPorts();
    support::ScriptedPrompter prompter;
    core::BuiltinSettings builtin = bench::builtinFor(server);
    builtin.cataloguePublicKeys = cataloguePublicKey;
    core::AppContext context(builtin, platform::Platform::create({}), prompter, qs(scratch / "config"));
    context.DataDir = qs(dataDir) + QLatin1Char('/');
    for (const QString &folder : core::dataStoreFolders())
        QDir().mkpath(context.DataDir + folder);
    context.GameDir = qs(scratch / "game");
    context.GameVersionDir = QStringLiteral("1.24.0.0");
    context.ServerRoot = serverRoot;
    context.flags.AdminMode = qEnvironmentVariableIsSet("SYNC_BENCH_TRACE"); // its lines too
    library::LibraryState state;
    BenchView view;
    StartFigures figures;
    const long before = server.commands(), requestsBefore = server.requests();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();

    QStringList errors;
    static const bool trace = qEnvironmentVariableIsSet("SYNC_BENCH_TRACE"); // every log line, timed
    QObject::connect(&context.log, &core::RuntimeLog::lineAdded, [&](const QString &line) {
        if (trace)
            std::printf("    %7.3f %s\n", clock.elapsed() / 1000.0, qPrintable(line));
        if (line.startsWith(QLatin1String("ERROR")) || line.startsWith(QLatin1String("ADMIN ERROR")))
            errors << line;
        else if (line == QLatin1String("INFO: Mod update start"))
            figures.syncStarted = clock.elapsed() / 1000.0;
        else if (line == QLatin1String("INFO: Library optimized."))
            figures.libraryOptimized = clock.elapsed() / 1000.0;
    });
    view.upToDate = [&] {
        figures.upToDate = clock.elapsed() / 1000.0;
        figures.commandsToUpToDate = server.commands() - before;
    };

    net::FtpConnection &main = context.connections.main();
    main.connect();
    main.changeDirectory(context.ServerRoot);
    if (!cataloguePublicKey.isEmpty() && !core::VerifyCatalogueIndex(context).accepted)
        throw support::Error(QStringLiteral("The signed index was refused"));
    library::LoadCategories(context, state);
    library::LoadServerCatalogue(context, state);
    library::LoadLocalCatalogue(context, state);

    state.ServerListing.arm(); // as every start does
    library::PreviewUpdate preview(context, state, view);
    library::Synchronisation sync(context, state, view);
    bool previewDone = false, syncDone = false;
    QObject::connect(&preview, &library::PreviewUpdate::finished, [&] {
        previewDone = true;
        figures.previews = clock.elapsed() / 1000.0;
    });
    QObject::connect(&sync, &library::Synchronisation::finished, [&] { syncDone = true; });
    ThreadCpu threads;
    QElapsedTimer sampled, stall;
    sampled.start();
    stall.start();
    preview.DownloadAllPictures();
    sync.start();
    // The UI thread looks every 5 ms: a longer gap is time it spent on the start's hand-overs.
    support::waitUntil(
        [&] {
            figures.longestStallMs = std::max(figures.longestStallMs, double(stall.restart() - pollMs));
            if (sampled.elapsed() >= 20) {
                threads.sample();
                sampled.restart();
            }
            return previewDone && syncDone;
        },
        pollMs);
    figures.syncThreadCpu = threads.seconds("ModUpdate");
    figures.total = clock.elapsed() / 1000.0;
    figures.commands = server.commands() - before;
    figures.requests = server.requests() - requestsBefore;
    figures.cpu = cpuSeconds() - cpuBefore;
    if (!errors.isEmpty())
        throw support::Error(QStringLiteral("The start logged: %1").arg(errors.join(QStringLiteral("; "))));
    return figures;
}

long countFiles(const fs::path &folder, const std::string &suffix)
{
    long count = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        count += entry.is_regular_file() && entry.path().string().ends_with(suffix);
    return count;
}

// Everything a first start must leave in the library.
void checkLibrary(const fs::path &dataDir, int mods)
{
    const struct
    {
        const char *folder, *suffix;
        long expected;
    } checks[] = {{"ZIP", ".zip", mods}, {"IMG", ".jpg", 2L * mods}, {"INF_INFO", ".inf", mods},
        {"INF_FILES", ".inf", mods}, {"TXT", ".txt", mods}, {"Files", ".inc", mods / 10}};
    for (const auto &check : checks) {
        const long found = countFiles(dataDir / check.folder, check.suffix);
        if (found != check.expected)
            throw support::Error(QStringLiteral("The library holds %1 %2 files in %3, not %4")
                                     .arg(found)
                                     .arg(QString::fromLatin1(check.suffix), QString::fromLatin1(check.folder))
                                     .arg(check.expected));
    }
}

struct ProcessFigures
{
    double seconds = 0; // from launch to the awaited line (or the end)
    double cpu = 0; // user + system of the process and what it waited for, up to its end
    double cpuToLine = 0; // user + system up to the awaited line (or the end)
    double mainThreadCpuToLine = 0; // of it, the main thread's (the program's UI thread)
};

// Runs a program to its end; with awaitedLine, the time is taken when its standard error shows
// that line.
ProcessFigures runProcess(std::vector<std::string> arguments, const std::string &awaitedLine = {})
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int errorPipe[2];
    if (pipe(errorPipe) != 0)
        throw support::Error(QStringLiteral("pipe failed"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!awaitedLine.empty())
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, errorPipe[0]);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorPipe[1]);
    if (spawned != 0)
        throw support::Error(QStringLiteral("%1 could not be started").arg(QString::fromStdString(arguments[0])));
    ProcessFigures figures;
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(errorPipe[0], buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            if (figures.seconds == 0 && pending.compare(0, end, awaitedLine) == 0) {
                figures.seconds = clock.elapsed() / 1000.0;
                figures.cpuToLine = bench::processCpuSeconds(pid);
                figures.mainThreadCpuToLine = bench::processCpuSeconds(pid, pid);
            }
            if (qEnvironmentVariableIsSet("SYNC_BENCH_TRACE"))
                std::printf("    %7.3f %s\n", clock.elapsed() / 1000.0, pending.substr(0, end).c_str());
            else if (pending.find("ERROR") != std::string::npos) // what went wrong shows beside the figures
                std::printf("    %s: %s\n", arguments[0].c_str(), pending.substr(0, end).c_str());
        }
    }
    close(errorPipe[0]);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw support::Error(QStringLiteral("%1 failed").arg(QString::fromStdString(arguments[0])));
    if (figures.seconds == 0) {
        if (!awaitedLine.empty() && pending != awaitedLine)
            throw support::Error(QStringLiteral("%1 never wrote \"%2\"")
                                     .arg(QString::fromStdString(arguments[0]), QString::fromStdString(awaitedLine)));
        figures.seconds = clock.elapsed() / 1000.0;
    }
    figures.cpu = cpuOf(usage);
    if (figures.cpuToLine == 0)
        figures.cpuToLine = figures.cpu;
    return figures;
}

// A player's computer for the whole program: a Wine prefix whose launcher names the game folder,
// varnok.ini pointing at the server, a data folder of its own.
void preparePlayer(const fs::path &player, quint16 port, const std::string &moreSettings = {})
{
    const fs::path prefix = player / "prefix";
    const fs::path game = prefix / "drive_c/Games/World_of_Tanks";
    fs::create_directories(game);
    fs::create_directories(prefix / "drive_c/users/bench/AppData/Roaming");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    writeFile(game / "WorldOfTanks.exe", "MZ");
    writeFile(prefix / "user.reg",
        "WINE REGISTRY Version 2\n\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell "
        "Folders] 1\n\"AppData\"=\"C:\\\\users\\\\bench\\\\AppData\\\\Roaming\"\n\n"
        "[Software\\\\Wargaming.net\\\\Launcher\\\\Apps\\\\wot] 1700000000\n\"1\"=\"C:\\\\Games\\\\World_of_Tanks\"\n");
    fs::create_directories(player / "config");
    writeFile(player / "config/varnok.ini",
        "[server]\nhost=127.0.0.1\nport=" + std::to_string(port) + "\nuser=" + bench::user
            + "\npassword=" + bench::password + "\nbackupDnsHost=127.0.0.2\nbackupHost=127.0.0.2\n" + moreSettings);
    fs::create_directories(player / "data");
}

ProcessFigures wholeProgramStart(
    const bench::FtpServer &server, const fs::path &player, const std::string &moreSettings = {})
{
    waitForQuietPorts();
    fs::remove_all(player);
    preparePlayer(player, server.port(), moreSettings);
    setenv("XDG_DATA_HOME", (player / "data").c_str(), 1);
    setenv("WINEPREFIX", (player / "prefix").c_str(), 1);
    setenv("HOME", player.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> command;
    // SYNC_BENCH_WRAP runs the program under a tool ("strace -c -f -o FILE", "perf record -g -o FILE").
    std::istringstream wrapper(qEnvironmentVariable("SYNC_BENCH_WRAP").toStdString());
    for (std::string word; wrapper >> word;)
        command.push_back(word);
    for (const std::string &argument :
        {std::string(VARNOK_EXECUTABLE), std::string("--config-dir"), (player / "config").string(),
            std::string("--log-stderr"), std::string("--screenshot"), (player / "window.png").string()})
        command.push_back(argument);
    return runProcess(command, "INFO: Library optimized.");
}

// lftp's mirror of the server folder into target (whatever target holds already stays).
ProcessFigures lftpMirror(const bench::FtpServer &server, const fs::path &target)
{
    waitForQuietPorts();
    const std::string script = "set cmd:interactive no; set net:max-retries 2; open -u " + std::string(bench::user)
        + "," + bench::password + " -p " + std::to_string(server.port()) + " 127.0.0.1; mirror --parallel=4 "
        + serverRoot.toStdString() + " " + target.string();
    return runProcess({"lftp", "-c", script});
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The UI thread must stay free for the windows while a start runs (goal: no stall over 50 ms).
bool reportStall(const char *what, double stallMs)
{
    if (stallMs <= stallGoalMs)
        return true;
    std::printf("(f) %s: the UI thread stalled %.0f ms (goal <= %.0f ms: MISSED)\n", what, stallMs, stallGoalMs);
    return false;
}

bool report(const char *what, double ours, double tool, double goal)
{
    const double ratio = ours / tool;
    std::printf("%s: ours %.2f s, lftp %.2f s: ratio %.2f (goal <= %.1f: %s)\n", what, ours, tool, ratio, goal,
        ratio <= goal ? "met" : "MISSED");
    return ratio <= goal;
}

// The whole program against lftp, as the player waits for it.
bool wholeRow(const fs::path &scratch, int delayMs, int runs)
{
    const fs::path root = scratch / "server";
    generateServer(root, bigCatalogue);
    fs::copy_file(fs::path(VARNOK_SOURCE_DIR) / "demo/server/Brelan4/Varnok/Setting_Server.txt",
        root / "Brelan4/Varnok/Setting_Server.txt");
    bench::FtpServer server(root, scratch / "server.log", delayMs);
    std::vector<double> ours, oursCpu, oursCpuToExit, lftp, lftpCpu;
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(scratch / "mirror");
        double serverCpu = server.cpuSeconds();
        const ProcessFigures tool = lftpMirror(server, scratch / "mirror");
        const double serverForLftp = server.cpuSeconds() - serverCpu;
        lftp.push_back(tool.seconds);
        lftpCpu.push_back(tool.cpu);
        serverCpu = server.cpuSeconds();
        const ProcessFigures program = wholeProgramStart(server, scratch / "player");
        const double serverForOurs = server.cpuSeconds() - serverCpu;
        checkLibrary(scratch / "player/data/Varnok", bigCatalogue);
        ours.push_back(program.seconds);
        oursCpu.push_back(program.cpuToLine);
        oursCpuToExit.push_back(program.cpu);
        // Both share the machine with the server: its CPU tells how much of the wait was its.
        std::printf("  run %d: ours %.2f s (CPU %.2f s, of it the UI thread %.2f s; %.2f s up to its end; the server's "
                    "%.2f s), lftp %.2f s (CPU %.2f s; the server's %.2f s)\n",
            run + 1, program.seconds, program.cpuToLine, program.mainThreadCpuToLine, program.cpu, serverForOurs,
            tool.seconds, tool.cpu, serverForLftp);
    }
    fs::remove_all(scratch / "mirror");
    fs::remove_all(scratch / "player");
    const auto spread = [](const std::vector<double> &values) {
        return *std::max_element(values.begin(), values.end()) - *std::min_element(values.begin(), values.end());
    };
    std::printf(
        "Whole program, first start of %d mods, %d ms per command, %d runs each:\n", bigCatalogue, delayMs, runs);
    std::printf("  ours: median %.2f s (spread %.2f s), CPU median %.2f s (%.2f s up to its end, after the main "
                "window's picture); lftp: median %.2f s (spread %.2f s), CPU median %.2f s\n",
        median(ours), spread(ours), median(oursCpu), median(oursCpuToExit), median(lftp), spread(lftp),
        median(lftpCpu));
    const bool timeMet
        = report("(w) launch to \"Library optimized\"", median(ours), median(lftp), delayMs > 0 ? 0.6 : 1.0);
    const double cpuRatio = median(oursCpu) / median(lftpCpu);
    std::printf("(w) CPU: ratio %.2f (goal <= 1.5: %s)\n", cpuRatio, cpuRatio <= 1.5 ? "met" : "MISSED");
    return timeMet && cpuRatio <= 1.5;
}

// The output of a tool that must succeed.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw support::Error(
            QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(process.readAllStandardError())));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// aria2c fetching every file of urls (an input file) into target, over four connections.
ProcessFigures aria2Fetch(const fs::path &urls, const fs::path &target, const QString &caFile)
{
    waitForQuietPorts();
    return runProcess({"aria2c", "--input-file=" + urls.string(), "--dir=" + target.string(),
        "--max-concurrent-downloads=4", "--ca-certificate=" + caFile.toStdString(), "--allow-overwrite=true",
        "--auto-file-renaming=false", "--file-allocation=none", "--quiet=true"});
}

// Throws unless target holds as many files as the tool was asked for: a tool that gave up early
// would look fast.
void checkFetched(const fs::path &target, qsizetype expected, const char *tool)
{
    qsizetype files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(target))
        files += entry.is_regular_file() ? 1 : 0;
    if (files != expected)
        throw support::Error(
            QStringLiteral("%1 fetched %2 of %3 files").arg(QString::fromLatin1(tool)).arg(files).arg(expected));
}

// wget2 fetching every URL of urls (one per line) into target over HTTP/2, four threads.
ProcessFigures wget2Fetch(const fs::path &urls, const fs::path &target, const QString &caFile)
{
    waitForQuietPorts();
    return runProcess({"wget2", "--input-file=" + urls.string(), "--directory-prefix=" + target.string(),
        "--force-directories", "--no-host-directories", "--max-threads=4", "--http2", "--no-robots",
        "--ca-certificate=" + caFile.toStdString(), "--quiet"});
}

bool haveWget2()
{
    return !QStandardPaths::findExecutable(QStringLiteral("wget2")).isEmpty();
}

// A first start from a mirror of the signed tree, against aria2c (and wget2 where installed) on
// the same mirror and against
// the same start over FTP alone.
bool mirrorRow(const fs::path &scratch, int delayMs, int runs)
{
    const fs::path root = scratch / "server";
    generateServer(root, bigCatalogue);
    const fs::path folder = root / "Brelan4/Varnok";
    fs::copy_file(
        fs::path(VARNOK_SOURCE_DIR) / "demo/server/Brelan4/Varnok/Setting_Server.txt", folder / "Setting_Server.txt");
    const QString key = qs(scratch / "index.key");
    output(QStringLiteral(VARNOK_SIGN_EXECUTABLE), {QStringLiteral("keygen"), key});
    const QString signedOutput = output(
        QStringLiteral(VARNOK_SIGN_EXECUTABLE), {QStringLiteral("index"), qs(folder), QStringLiteral("--key"), key});
    const qsizetype keyAt = signedOutput.indexOf(QStringLiteral("publicKeys="));
    if (keyAt < 0)
        throw support::Error(QStringLiteral("varnok-sign index named no public key: ") + signedOutput);
    const std::string publicKey = signedOutput.mid(keyAt + 11).section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();

    bench::FtpServer server(root, scratch / "server.log", delayMs);
    const support::NginxTestServer mirror({qs(folder), false});
    // Every file the index lists, where the mirror serves it.
    std::string urls;
    std::string plainUrls; // wget2's form: one address a line
    for (const QString &line : QString::fromUtf8(QByteArray::fromStdString(readFile(folder / "Index.txt")))
                                   .split(QStringLiteral("\r\n"))
                                   .mid(3)) {
        const QString path = line.section(QLatin1Char('\t'), 0, 0);
        if (path.isEmpty())
            continue;
        QStringList parts;
        for (const QString &part : path.split(QLatin1Char('/')))
            parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
        const std::string url = mirror.httpsUrl(QLatin1Char('/') + parts.join(QLatin1Char('/'))).toStdString();
        urls += url + "\n  out=" + path.toStdString() + "\n";
        plainUrls += url + "\n";
    }
    writeFile(scratch / "urls.txt", urls);
    writeFile(scratch / "plain-urls.txt", plainUrls);
    const bool wget2 = haveWget2();
    const qsizetype listed = std::count(plainUrls.begin(), plainUrls.end(), '\n');
    const std::string mirrorSettings = "[catalogue]\npublicKeys=" + publicKey + "\n[mirror]\nurls="
        + mirror.httpsUrl().toStdString() + "\ncaFile=" + mirror.certificateFile().toStdString() + "\n";

    const bool quick = qEnvironmentVariableIsSet("SYNC_BENCH_QUICK") && wget2;
    std::vector<double> ours, oursCpu, aria2, aria2Cpu, wget2Times, ftpOnly;
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(scratch / "fetched");
        ProcessFigures tool;
        if (!quick) {
            tool = aria2Fetch(scratch / "urls.txt", scratch / "fetched", mirror.certificateFile());
            checkFetched(scratch / "fetched", listed, "aria2c");
        }
        aria2.push_back(tool.seconds);
        aria2Cpu.push_back(tool.cpu);
        fs::remove_all(scratch / "fetched");
        if (wget2) {
            const ProcessFigures other
                = wget2Fetch(scratch / "plain-urls.txt", scratch / "fetched", mirror.certificateFile());
            checkFetched(scratch / "fetched", listed, "wget2");
            wget2Times.push_back(other.seconds);
            std::printf("  run %d: wget2 %.2f s (CPU %.2f s)\n", run + 1, other.seconds, other.cpu);
        }
        const QRegularExpression archiveRetrieval(QStringLiteral("RETR \\S+\\.zip"));
        const qsizetype archivesBefore
            = QString::fromStdString(readFile(scratch / "server.log")).count(archiveRetrieval);
        const ProcessFigures program = wholeProgramStart(server, scratch / "player", mirrorSettings);
        checkLibrary(scratch / "player/data/Varnok", bigCatalogue);
        const qsizetype archivesFromServer
            = QString::fromStdString(readFile(scratch / "server.log")).count(archiveRetrieval) - archivesBefore;
        if (archivesFromServer > 0)
            throw support::Error(
                QStringLiteral("the FTP server was asked for archives %1 times").arg(archivesFromServer));
        ours.push_back(program.seconds);
        oursCpu.push_back(program.cpuToLine);
        ProcessFigures overFtp;
        if (!quick) {
            overFtp = wholeProgramStart(server, scratch / "player");
            checkLibrary(scratch / "player/data/Varnok", bigCatalogue);
        }
        ftpOnly.push_back(overFtp.seconds);
        std::printf("  run %d: ours from the mirror %.2f s (CPU %.2f s), aria2c %.2f s (CPU %.2f s), ours over FTP "
                    "%.2f s\n",
            run + 1, program.seconds, program.cpuToLine, tool.seconds, tool.cpu, overFtp.seconds);
    }
    fs::remove_all(scratch / "fetched");
    fs::remove_all(scratch / "player");
    std::printf("Whole program, first start of %d mods from an nginx mirror (https, HTTP/2), the FTP server %d ms per "
                "command, %d runs each:\n  ours: median %.2f s, CPU median %.2f s; aria2c: median %.2f s, CPU median "
                "%.2f s; ours over FTP alone: median %.2f s\n",
        bigCatalogue, delayMs, runs, median(ours), median(oursCpu), median(aria2), median(aria2Cpu), median(ftpOnly));
    // Against the faster of the two download tools.
    double peer = quick ? std::numeric_limits<double>::max() : median(aria2);
    const char *peerName = "aria2c";
    if (wget2) {
        std::printf("  wget2: median %.2f s\n", median(wget2Times));
        if (median(wget2Times) < peer) {
            peer = median(wget2Times);
            peerName = "wget2";
        }
    }
    const double ratio = median(ours) / peer;
    std::printf("(m) launch to \"Library optimized\" against %s: ratio %.2f (goal <= 1.0: %s)\n", peerName, ratio,
        ratio <= 1.0 ? "met" : "MISSED");
    const double ftpRatio = median(ours) / median(ftpOnly);
    const bool ftpMet = delayMs == 0 || quick || ftpRatio <= 0.5;
    std::printf("(m) against the start over FTP alone: ratio %.2f (goal <= 0.5 at 5 ms per command: %s)\n", ftpRatio,
        delayMs == 0 ? "not set at 0 ms"
            : ftpMet ? "met"
                     : "MISSED");
    return ratio <= 1.0 && ftpMet;
}

// What extracting the archives of a first start costs by itself: every archive of the 2,000-mod
// server into one fresh library, as the new-mod search does (no goal; it explains the CPU row).
void extractionRow(const fs::path &scratch)
{
    const fs::path root = scratch / "server";
    generateServer(root, bigCatalogue);
    const auto archive = [&](int m) { return qs(root / "Brelan4/Varnok" / (std::to_string(m) + ".zip")); };
    const QString library = qs(scratch / "library");
    QDir().mkpath(library);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    {
        support::ExtractionTarget target(library);
        for (int m = 1; m <= bigCatalogue; ++m)
            library::ExtractModArchive(archive(m), target, QString::number(m));
    }
    const double seconds = clock.elapsed() / 1000.0, cpu = cpuSeconds() - cpuBefore;
    std::printf("Extraction of %d archives into one library: %.2f s, CPU %.2f s (%.0f us per archive)\n", bigCatalogue,
        seconds, cpu, cpu / bigCatalogue * 1e6);

    // The same in two steps, as a start that stages ahead of time: only the commit (and the
    // staging folder's removal) waits for the start timer.
    const QString split = qs(scratch / "library-split");
    QDir().mkpath(split);
    double staging = 0, commit = 0;
    {
        support::ExtractionTarget target(split);
        std::vector<support::StagedExtraction> staged;
        staged.reserve(bigCatalogue);
        clock.restart();
        for (int m = 1; m <= bigCatalogue; ++m)
            staged.push_back(library::StageModArchive(archive(m), target, QString::number(m)));
        staging = clock.nsecsElapsed() / 1e9;
        clock.restart();
        for (support::StagedExtraction &extraction : staged)
            extraction.commit();
        commit = clock.nsecsElapsed() / 1e9;
        clock.restart();
        staged.clear();
    }
    const double cleanUp = clock.nsecsElapsed() / 1e9;
    std::printf(
        "  in two steps: staging %.3f s, commit %.3f s, staging folder removal %.3f s\n", staging, commit, cleanUp);
}

// The scale row: first starts at 200, 2,000 and 20,000 mods, no delay per command; each step of
// ten times the mods may cost at most eleven times the time.
bool scaleRow(const fs::path &scratch)
{
    std::printf("Scale, first start into an empty library, no delay per command:\n");
    const int steps[] = {smallCatalogue, bigCatalogue, hugeCatalogue};
    double ours[3] = {}, lftp[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int mods = steps[i];
        const fs::path root = scratch / ("server" + std::to_string(mods));
        generateServer(root, mods);
        {
            bench::FtpServer server(root, scratch / ("server" + std::to_string(mods) + ".log"), 0);
            lftp[i] = lftpMirror(server, scratch / ("mirror" + std::to_string(mods))).seconds;
            fs::remove_all(scratch / ("mirror" + std::to_string(mods)));
            const fs::path library = scratch / ("library" + std::to_string(mods));
            const StartFigures first = programStart(server, library, scratch);
            checkLibrary(library, mods);
            ours[i] = first.withPreviews();
            std::printf("  %6d mods: ours %.2f s (CPU %.2f s, synchronisation %.2f s), lftp %.2f s: ratio %.2f\n", mods,
                ours[i], first.cpu, first.syncThreadCpu, lftp[i], ours[i] / lftp[i]);
            fs::remove_all(library);
        }
        fs::remove_all(root);
    }
    bool met = true;
    for (int i = 1; i < 3; ++i) {
        const double growth = ours[i] / ours[i - 1];
        std::printf("(e) %d -> %d mods cost %.2f times the time (lftp %.2f; goal <= %.0f: %s)\n", steps[i - 1],
            steps[i], growth, lftp[i] / lftp[i - 1], scaleGoal, growth <= scaleGoal ? "met" : "MISSED");
        met &= growth <= scaleGoal;
    }
    return met;
}

// Signs the server folder below root as an operator does with varnok-sign index; returns the
// public key the players trust.
QString signServer(const fs::path &root, const fs::path &scratch)
{
    const update::KeyPair key = update::generateKeyPair();
    const fs::path keyFile = scratch / "index.key";
    writeFile(keyFile, key.seed.toBase64().toStdString() + "\n");
    QString output;
    QTextStream out(&output), err(&output);
    if (trust::runIndexTool({QStringLiteral("varnok-sign"), QStringLiteral("index"), qs(root / "Brelan4/Varnok"),
                                QStringLiteral("--key"), qs(keyFile)},
            out, err)
        != 0)
        throw support::Error(QStringLiteral("varnok-sign index failed: %1").arg(output));
    return QString::fromLatin1(key.publicKey.toBase64());
}

// The no-change row with a signed index, for 200 and 20,000 mods: a first start into an empty
// library, then no-change starts at 0 and 5 ms per command, alternating one as a player without
// a catalogue key makes it with one that verifies the index. Goal: at most 3 requests (commands
// that fetch, store, list or size something) with the index.
bool indexRow(const fs::path &scratch, int runs)
{
    bool met = true;
    for (const int mods : {smallCatalogue, hugeCatalogue}) {
        const std::string size = std::to_string(mods);
        const fs::path root = scratch / ("server" + size), library = scratch / ("library" + size);
        generateServer(root, mods);
        const QString key = signServer(root, scratch);
        {
            bench::FtpServer server(root, scratch / ("server" + size + "-first.log"), 0);
            const StartFigures first = programStart(server, library, scratch, key);
            checkLibrary(library, mods);
            std::printf("%d mods, signed: first start %.2f s, %ld commands\n", mods, first.total, first.commands);
        }
        for (const int delayMs : {0, 5}) {
            bench::FtpServer server(
                root, scratch / ("server" + size + "-" + std::to_string(delayMs) + ".log"), delayMs);
            std::vector<double> plain, verified;
            StartFigures plainStart, verifiedStart;
            for (int run = 0; run < runs; ++run) {
                const auto plainOnce = [&] {
                    plainStart = programStart(server, library, scratch);
                    plain.push_back(plainStart.total);
                };
                const auto verifiedOnce = [&] {
                    verifiedStart = programStart(server, library, scratch, key);
                    verified.push_back(verifiedStart.total);
                };
                run % 2 ? (verifiedOnce(), plainOnce()) : (plainOnce(), verifiedOnce());
            }
            const bool requestsMet = verifiedStart.requests <= 3;
            std::printf("  no change, %d ms per command, median of %d: without a key %.3f s (up to date after %.3f s), "
                        "%ld commands, %ld requests; with the index %.3f s (up to date after %.3f s), %ld commands, "
                        "%ld requests (goal <= 3: %s)\n",
                delayMs, runs, median(plain), plainStart.upToDate, plainStart.commands, plainStart.requests,
                median(verified), verifiedStart.upToDate, verifiedStart.commands, verifiedStart.requests,
                requestsMet ? "met" : "MISSED");
            met &= requestsMet;
        }
        fs::remove_all(library);
        fs::remove_all(root);
    }
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows while the runs go on
    const bool scale = argc == 3 && std::string(argv[1]) == "--scale";
    const bool whole = argc >= 3 && std::string(argv[1]) == "--whole";
    const bool mirrored = argc >= 3 && std::string(argv[1]) == "--mirror";
    if (argc == 3 && std::string(argv[1]) == "--extract") {
        const fs::path scratch = fs::absolute(argv[2]);
        if (!bench::useScratch(scratch, "sync_bench"))
            return 2;
        int status = 0;
        try {
            extractionRow(scratch);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sync_bench: %s\n", e.what());
            status = 2;
        }
        fs::remove_all(scratch);
        return status;
    }
    if (argc >= 3 && std::string(argv[1]) == "--index") {
        const fs::path scratch = fs::absolute(argv[2]);
        const int runs = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 3;
        if (!bench::useScratch(scratch, "sync_bench"))
            return 2;
        setenv("WINEPREFIX", (scratch / "prefix").c_str(), 1);
        int status = 2;
        try {
            status = indexRow(scratch, runs) ? 0 : 1;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sync_bench: %s\n", e.what());
        }
        fs::remove_all(scratch);
        return status;
    }
    if (whole || mirrored) {
        const fs::path scratch = fs::absolute(argv[2]);
        const int delayMs = argc >= 4 ? std::atoi(argv[3]) : 0;
        const int runs = argc >= 5 ? std::max(1, std::atoi(argv[4])) : 5;
        if (!bench::useScratch(scratch, "sync_bench"))
            return 2;
        int status = 2;
        try {
            status = (mirrored ? mirrorRow(scratch, delayMs, runs) : wholeRow(scratch, delayMs, runs)) ? 0 : 1;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sync_bench: %s\n", e.what());
        }
        fs::remove_all(scratch);
        return status;
    }
    if (!scale
        && (argc < 2 || argc > 4 || (argc >= 3 && std::atoi(argv[2]) < 0) || (argc == 4 && std::atoi(argv[3]) < 1))) {
        std::fprintf(stderr,
            "usage: %s SCRATCH [DELAY_MS] [RUNS]\n       %s --scale SCRATCH\n       %s --whole|--mirror SCRATCH "
            "[DELAY_MS] [RUNS]\n",
            argv[0], argv[0], argv[0]);
        return 2;
    }
    const fs::path scratch = fs::absolute(argv[scale ? 2 : 1]);
    const int delayMs = !scale && argc >= 3 ? std::atoi(argv[2]) : 5;
    const int runs = !scale && argc == 4 ? std::atoi(argv[3]) : 3;
    if (!bench::useScratch(scratch, "sync_bench"))
        return 2;
    setenv("WINEPREFIX", (scratch / "prefix").c_str(), 1);

    int status = 2;
    try {
        if (scale) {
            status = scaleRow(scratch) ? 0 : 1;
            fs::remove_all(scratch);
            return status;
        }
        bool met = true;
        // Up to the up-to-date text, and in the whole start: how many of the preview update's
        // commands come before that text depends on timing, so the growth with the catalogue is
        // judged on the whole start.
        long noChangeCommands[2] = {}, noChangeCommandsInAll[2] = {};
        for (const int mods : {smallCatalogue, bigCatalogue}) {
            const fs::path root = scratch / ("server" + std::to_string(mods));
            generateServer(root, mods);
            bench::FtpServer server(root, scratch / ("server" + std::to_string(mods) + ".log"), delayMs);
            std::printf("%d mods, every command held %d ms:\n", mods, delayMs);

            const fs::path library = scratch / ("library" + std::to_string(mods));
            const fs::path mirror = scratch / ("mirror" + std::to_string(mods));
            long lftpCommands = server.commands();
            const double lftpFull = lftpMirror(server, mirror).seconds;
            lftpCommands = server.commands() - lftpCommands;
            const StartFigures first = programStart(server, library, scratch);
            checkLibrary(library, mods);
            std::printf(
                "  first start: synchronisation and previews %.2f s (start to end %.2f s, up to date after "
                "%.2f s, previews after %.2f s, CPU %.2f s, of it synchronisation %.2f s, longest UI thread stall "
                "%.0f ms), %ld commands; lftp mirror: %.2f s, %ld commands\n",
                first.withPreviews(), first.total, first.upToDate, first.previews, first.cpu, first.syncThreadCpu,
                first.longestStallMs, first.commands, lftpFull, lftpCommands);
            met &= reportStall("first start", first.longestStallMs);

            std::vector<double> ours, lftp;
            StartFigures again;
            for (int run = 0; run < runs; ++run) {
                // Alternating who goes first, so neither side always finds the caches as the other left them.
                const auto oursOnce = [&] {
                    again = programStart(server, library, scratch);
                    ours.push_back(again.synchronisation());
                };
                const auto lftpOnce = [&] { lftp.push_back(lftpMirror(server, mirror).seconds); };
                run % 2 ? (lftpOnce(), oursOnce()) : (oursOnce(), lftpOnce());
                std::printf("  no change, run %d: ours %.2f s (start to end %.2f s, up to date after %.2f s, "
                            "previews after %.2f s, longest UI thread stall %.0f ms), %ld commands up to date, %ld "
                            "in all; lftp %.2f s\n",
                    run + 1, again.synchronisation(), again.total, again.upToDate, again.previews, again.longestStallMs,
                    again.commandsToUpToDate, again.commands, lftp.back());
                met &= reportStall("no change", again.longestStallMs);
            }
            noChangeCommands[mods == bigCatalogue] = again.commandsToUpToDate;
            noChangeCommandsInAll[mods == bigCatalogue] = again.commands;
            if (mods == bigCatalogue) {
                met &= report("(a) no change, 2,000 mods", median(ours), median(lftp), noChangeGoal);
                met &= report("(b) first start, 2,000 mods", first.withPreviews(), lftpFull, firstStartGoal);
                const bool cpuMet = first.syncThreadCpu < cpuGoalSeconds;
                std::printf("(d) CPU of the synchronisation thread in the first start, 2,000 mods: %.2f s (goal < %.0f "
                            "s: %s; the whole process %.2f s)\n",
                    first.syncThreadCpu, cpuGoalSeconds, cpuMet ? "met" : "MISSED", first.cpu);
                met &= cpuMet;
            }
            std::printf("\n");
        }

        const long spread = std::labs(noChangeCommandsInAll[1] - noChangeCommandsInAll[0]);
        const bool commandsMet = noChangeCommands[1] <= commandGoal && spread <= commandSpread;
        std::printf("(a) commands up to date, no change: %ld for 200 mods, %ld for 2,000 (goal <= %ld); in the whole "
                    "start %ld and %ld (spread <= %ld): %s\n",
            noChangeCommands[0], noChangeCommands[1], commandGoal, noChangeCommandsInAll[0], noChangeCommandsInAll[1],
            commandSpread, commandsMet ? "met" : "MISSED");
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const bool memoryMet = usage.ru_maxrss < memoryGoalKb;
        std::printf("(c) peak memory %.1f MB (goal < %ld MB: %s)\n", usage.ru_maxrss / 1024.0, memoryGoalKb / 1024,
            memoryMet ? "met" : "MISSED");
        status = met && commandsMet && memoryMet ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sync_bench: %s\n", error.what());
    }
    fs::remove_all(scratch);
    return status;
}
