// Times the install of a preset of 50 mods, all in the library, from "Install this Preset" to the
// end of the install run, against `rm -rf mods res_mods` plus `cp -a` of the same payloads, and
// counts the FTP commands of a preset of 5 and of 50 mods.
//
//   presets_bench SCRATCH [RUNS]
//
// The library: 50 mods of about 3 MB in 80 files each (150 MB, 4,000 files) under Files/<n>/,
// with their archives in ZIP/ of the size the server has. The preset has no option or XVM
// choices, so the run's work is emptying the game folder and copying the payloads. Both sides
// start from a game folder holding the last install, alternating, RUNS times each (default 5);
// they must leave the same files. The command count comes from the test FTP server's log: the
// preset's 100 size questions (the archive and the choices of each mod) must come from one
// listing, so 5 and 50 mods cost as many commands.
//
// Prints medians, the ratio and the command counts; exits 1 when a goal is missed, 2 on errors.

#include "core/app_context.h"
#include "core/builtin_settings.h"
#include "core/data_store.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "library/preview_update.h"
#include "options/option_engine.h"
#include "platform/platform.h"
#include "presets/presets.h"
#include "support/error.h"
#include "support/scripted_prompter.h"
#include "support/text_file.h"

#include "bench_ftp_server.h"
#include "bench_views.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr double goal = 1.3;
constexpr int modCount = 50;
constexpr int filesPerMod = 80;
constexpr int fileSize = 37500; // 50 x 80 x 37.5 KB = 150 MB
const QString serverRoot = QStringLiteral("/Brelan4/Varnok");
const std::string version = "1.24.0.0";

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

int run(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct World
{
    fs::path game, data, server;
};

std::string modNumber(int i)
{
    return std::to_string(100 + i);
}

// The library holds every mod extracted; the server the same archives and the presets.
World makeWorld(const fs::path &scratch)
{
    World w {scratch / "game", scratch / "data", scratch / "server"};
    const fs::path folder = w.server / serverRoot.mid(1).toStdString();
    fs::create_directories(w.game);
    for (const QString &f : core::dataStoreFolders())
        fs::create_directories(w.data / f.toStdString());
    QStringList all, few;
    for (int i = 0; i < modCount; ++i) {
        const std::string n = modNumber(i);
        QStringList listed;
        for (int f = 0; f < filesPerMod; ++f) {
            const std::string relative
                = (f % 2 ? "res_mods/" : "mods/") + version + "/mod" + n + "/file" + std::to_string(f) + ".dat";
            writeFile(w.data / "Files" / n / relative, std::string(fileSize, char('a' + f % 26)));
            listed << QString::fromStdString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
        }
        support::TextFile::write(qs(w.data / "INF_FILES" / (n + ".inf")), listed, support::TextEncoding::Ansi);
        // Only the size of an archive in the library counts when nothing is fetched.
        const std::string archive(4096 + i, 'z');
        writeFile(w.data / "ZIP" / (n + ".zip"), archive);
        writeFile(folder / (n + ".zip"), archive);
        all << QString::fromStdString(n);
        if (i < 5)
            few << QString::fromStdString(n);
    }
    support::TextFile::write(qs(folder / "Fifty.eal"), all, support::TextEncoding::Ansi);
    support::TextFile::write(qs(folder / "Five.eal"), few, support::TextEncoding::Ansi);
    support::TextFile::write(qs(folder / "eap.eap"), {"Fifty", "Five"}, support::TextEncoding::Ansi);
    return w;
}

// The program's logic on the world, as the program wires it.
struct Program
{
    support::ScriptedPrompter prompter;
    core::AppContext context;
    library::LibraryState state;
    bench::NoInstallWindows view;
    bench::NoDownloadWindows downloads;
    library::InstallEngine install;
    options::OptionEngine options;
    ::presets::Presets presets;

    Program(const core::BuiltinSettings &builtin, const World &w, const fs::path &config)
        : context(builtin, platform::Platform::create({}), prompter, qs(config))
        , install(context, state, view, hooks())
        , options(context, state, view, downloads)
        , presets(context, state, view, install, options)
    {
        context.DataDir = qs(w.data) + QLatin1Char('/');
        context.GameDir = qs(w.game);
        context.GameVersionDir = QString::fromStdString(version);
        context.ServerRoot = serverRoot;
        context.ServerSettings = QStringList(32, QString());
        state.UpdateFinished = true;
    }

    library::InstallHooks hooks()
    {
        library::InstallHooks hooks;
        hooks.presetsInstallStarted = [this] { presets.installStarted(); };
        hooks.presetsInstallFinished = [this] { presets.installFinished(); };
        return hooks;
    }

    // From "Install this Preset" to the end of the install run, in ms.
    double installPreset(const QString &name)
    {
        QEventLoop loop;
        bool finished = false, scanned = false;
        QObject::connect(&install, &library::InstallEngine::installFinished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QObject::connect(&install, &library::InstallEngine::scanFinished, &loop, [&] {
            scanned = true;
            loop.quit();
        });
        sync(); // as before the tools' run: no write-back of the last run is timed
        QElapsedTimer clock;
        clock.start();
        if (!presets.InstallPreset(name))
            throw support::Error(QStringLiteral("The preset did not start: ") + prompter.texts().join('\n'));
        while (!finished)
            loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        while (!scanned)
            loop.exec(); // the scan after the run, before the next one
        if (!prompter.texts().isEmpty()
            && prompter.texts().last() != context.uiTexts[core::UiTexts::InstallMessageFinish])
            throw support::Error(QStringLiteral("The install said: ") + prompter.texts().join('\n'));
        context.connections.connection(net::ConnectionId::Presets).disconnect();
        return ms;
    }
};

double tools(const World &w)
{
    sync();
    std::string script = "rm -rf mods res_mods";
    for (int i = 0; i < modCount; ++i)
        script += " && cp -a '" + (w.data / "Files" / modNumber(i)).string() + "/.' .";
    QElapsedTimer clock;
    clock.start();
    if (run({"sh", "-c", "cd '" + w.game.string() + "' && " + script}) != 0)
        throw support::Error(QStringLiteral("rm or cp failed"));
    return clock.nsecsElapsed() / 1e6;
}

// Every file of the game's mod folders with its size.
std::vector<std::pair<std::string, std::uintmax_t>> snapshot(const World &w)
{
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    for (const char *top : {"mods", "res_mods"}) {
        if (!fs::exists(w.game / top))
            continue;
        for (const auto &entry : fs::recursive_directory_iterator(w.game / top))
            if (entry.is_regular_file())
                files.emplace_back(fs::relative(entry.path(), w.game).string(), entry.file_size());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: presets_bench SCRATCH [RUNS]\n");
        return 2;
    }
    const fs::path scratch = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(variable, (scratch / "home").c_str(), 1);
    QCoreApplication application(argc, argv);
    try {
        const World w = makeWorld(scratch);
        bench::FtpServer server(w.server, scratch / "server.log", 0);
        core::BuiltinSettings builtin = bench::builtinFor(server);
        builtin.backupDnsHost = builtin.backupHost = QStringLiteral("127.0.0.2");
        Program program(builtin, w, scratch / "config");
        tools(w); // both sides start from an installed game folder
        std::vector<double> ourTimes, toolTimes;
        for (int i = 0; i < runs; ++i) {
            ourTimes.push_back(program.installPreset(QStringLiteral("Fifty")));
            const auto ourResult = snapshot(w);
            toolTimes.push_back(tools(w));
            if (snapshot(w) != ourResult)
                throw support::Error(QStringLiteral("The preset and cp left different files"));
        }
        const double ourMedian = median(ourTimes), toolMedian = median(toolTimes);
        const double ratio = ourMedian / toolMedian;
        std::printf("Preset of %d mods (150 MB in %d files), all in the library: %.0f ms; rm -rf + cp -a: %.0f ms; "
                    "ratio %.2f (goal <= %.1f)\n",
            modCount, modCount * filesPerMod, ourMedian, toolMedian, ratio, goal);

        long few = server.commands();
        program.installPreset(QStringLiteral("Five"));
        few = server.commands() - few;
        long all = server.commands();
        program.installPreset(QStringLiteral("Fifty"));
        all = server.commands() - all;
        std::printf("FTP commands of an install run: preset of 5 mods %ld, of %d mods %ld (goal: as many)\n", few,
            modCount, all);
        fs::remove_all(scratch);
        return ratio <= goal && few == all ? 0 : 1;
    } catch (const support::Error &e) {
        std::fprintf(stderr, "presets_bench: %s\n", qPrintable(e.text()));
        return 2;
    }
}
