// Times a load of the XVM settings window on a full configuration set against `sed -i` making
// the same first-match replacements, and counts the FTP commands a load sends.
//
//   xvm_bench SCRATCH [RUNS]
//
// The set: 25 target files of about 40 KB (1 MB in all) and a catalogue of 180 settings over
// nine pages, four alternatives each, every one stored as chosen at position 2 while the files
// hold position 0, so the load replaces 180 lines. The catalogue is local (the copies a load
// leaves in the data folder): the time is the evaluation and writing. `sed -i` gets one run per
// target file with that file's replacements. Both sides start from the same files, with the
// dirty pages of the previous run written back first; the results must be byte-identical.
//
// Then the FTP side: loads of nine pages holding 1 and 20 settings each, with pictures only on
// the server, served by ftp_server.py holding every command 0 and 5 ms; the command counts must
// not grow with the settings.
//
// Prints medians, the ratio and the command counts; exits 1 when a goal is missed, 2 on errors.

#include "core/app_context.h"
#include "core/builtin_settings.h"
#include "core/data_store.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "platform/platform.h"
#include "support/error.h"
#include "support/scripted_prompter.h"
#include "support/text_file.h"
#include "xvm/xvm_settings.h"

#include "bench_ftp_server.h"
#include "bench_views.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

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
constexpr int targetCount = 25;
constexpr int linesPerTarget = 1000;
const QString serverRoot = QStringLiteral("/Brelan4/Varnok");

QString qs(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

void writeFile(const fs::path &path, const std::string &data)
{
    // Missing parent folders are made here. makeWorld() relies on this for the configuration set,
    // as fs::copy_file() in resetTargets() makes none.
    fs::create_directories(path.parent_path());
    if (!(std::ofstream(path, std::ios::binary) << data))
        throw support::Error(QStringLiteral("Cannot write %1").arg(qs(path)));
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The key with its indent and colon is the text searched for, and valueLine() starts with it, so
// catalogue, target files and sed patterns agree byte for byte. It must stay free of slashes and
// regular expression characters, because sedRuns() puts it into a pattern unescaped.
std::string key(int target, int line)
{
    return "    \"key_" + std::to_string(target) + "_" + std::to_string(line) + "\":";
}

std::string valueLine(int target, int line, int alternative)
{
    return key(target, line) + " \"value of line " + std::to_string(line) + " alternative "
        + std::to_string(alternative) + "\",";
}

// Setting s (0-based) controls line lineOf(s) of target s % 25.
int lineOf(int setting)
{
    return (setting / targetCount) * 120 + 37;
}

struct World
{
    fs::path game, data, pristine;
};

// A catalogue of nine pages with perPage settings each (the rest "FAKE"), as its lines per file.
std::vector<std::pair<std::string, QStringList>> catalogue(int perPage, bool pictures)
{
    std::vector<std::pair<std::string, QStringList>> files;
    QStringList categories;
    for (int i = 0; i < 36; ++i)
        categories << QStringLiteral("Caption %1").arg(i);
    files.push_back({"xvmcatDefault.txt", categories});
    for (int p = 1; p <= xvm::PageCount; ++p) {
        QStringList lines;
        for (int i = 1; i <= xvm::RecordsPerPage; ++i) {
            const int s = xvm::groupNumber(p, i) - 1;
            const int target = s % targetCount, line = lineOf(s);
            // Records past perPage keep their full length and differ only in the caption, so a
            // catalogue has as many lines with 1 setting a page as with 20.
            const bool real = i <= perPage;
            lines << (real ? QStringLiteral("Setting %1").arg(s + 1) : xvm::FakeCaption) << QStringLiteral("Radiogroup")
                  << QStringLiteral("t%1.xc").arg(target) << QString::fromStdString(key(target, line));
            for (int a = 0; a < xvm::AlternativeSlots; ++a) {
                lines << (a < 4 ? QStringLiteral("Alternative %1").arg(a + 1) : QString())
                      << (a < 4 ? QString::fromStdString(valueLine(target, line, a)) : QString());
            }
            lines << QStringLiteral("default") << (pictures ? QStringLiteral("P%1a.jpg").arg(s) : QString())
                  << (pictures ? QStringLiteral("P%1b.jpg").arg(s) : QString()) << QString() << QString() << QString()
                  << QStringLiteral("RESERVE 7") << QStringLiteral("RESERVE 8") << QStringLiteral("RESERVE 9")
                  << QStringLiteral("RESERVE 10");
        }
        files.push_back({"xvmsettings" + (p == 1 ? std::string() : std::to_string(p)) + "Default.txt", lines});
    }
    return files;
}

std::string localName(const std::string &serverName)
{
    if (serverName.rfind("xvmsettings", 0) != 0)
        return serverName;
    // The prefix is 11 characters long, so xvmsettings2Default.txt becomes xvm_usr2Default.txt.
    // The category file lacks the prefix and keeps its name.
    return "xvm_usr" + serverName.substr(11);
}

World makeWorld(const fs::path &scratch)
{
    World w {scratch / "game", scratch / "data", scratch / "pristine"};
    const fs::path set = w.game / "res_mods/configs/xvm/Default";
    writeFile(set / "@xvm.xc", "{}\r\n");
    for (int t = 0; t < targetCount; ++t) {
        std::string text = "{\r\n";
        for (int line = 1; line < linesPerTarget - 1; ++line)
            text += valueLine(t, line, 0) + "\r\n";
        text += "}\r\n";
        writeFile(w.pristine / ("t" + std::to_string(t) + ".xc"), text);
    }
    for (const QString &folder : core::dataStoreFolders())
        fs::create_directories(w.data / folder.toStdString());
    for (const auto &[name, lines] : catalogue(xvm::RecordsPerPage, false))
        support::TextFile::write(qs(w.data / localName(name)), lines, support::TextEncoding::Ansi);
    // One stored choice per setting. Positions count from 0, so "2" is the third alternative, the
    // one sedRuns() writes with valueLine(t, line, 2).
    support::TextFile::write(qs(w.data / "NewXVMconfig/Default.gxc"), QStringList(xvm::GroupCount, QStringLiteral("2")),
        support::TextEncoding::Ansi);
    return w;
}

// Callers do this before starting their clocks, so the copying and sync() stay out of the times.
// Overwriting is needed because the run before left its changed files in place.
void resetTargets(const World &w)
{
    const fs::path set = w.game / "res_mods/configs/xvm/Default";
    for (int t = 0; t < targetCount; ++t)
        fs::copy_file(w.pristine / ("t" + std::to_string(t) + ".xc"), set / ("t" + std::to_string(t) + ".xc"),
            fs::copy_options::overwrite_existing);
    sync();
}

// Starts a program found through PATH without a shell, so quotes and backslashes in the arguments
// arrive unchanged. Returns its exit code, or -1 when it could not start or was ended by a signal.
int run(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    // The pointers refer to the strings in arguments, which must not change before the spawn. The
    // null pointer added below ends the list.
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

// Members are initialised in the order declared: prompter has to precede context, and context,
// state and view have to precede xvm, which is built from them. The constructor body then sets the
// folders, before any load.
struct Program
{
    support::ScriptedPrompter prompter;
    core::AppContext context;
    library::LibraryState state;
    bench::NoInstallWindows view;
    xvm::XvmSettings xvm {context, state, view};

    Program(const core::BuiltinSettings &builtin, const World &w, const fs::path &config)
        : context(builtin, platform::Platform::create({}), prompter, qs(config))
    {
        context.DataDir = qs(w.data) + QLatin1Char('/');
        context.GameDir = qs(w.game);
        context.ServerRoot = serverRoot;
    }
};

// Returns the milliseconds of the load alone, as the reset and the building of the Program come
// before the clock starts. Each run gets a new Program, so no object carries over from the last
// one.
double ours(const World &w, const fs::path &scratch)
{
    resetTargets(w);
    Program program({}, w, scratch / "config");
    QElapsedTimer clock;
    clock.start();
    if (!program.xvm.LoadXvmSettings(QStringLiteral("Default"), xvm::XvmSettings::CatalogueSource::LocalCopies))
        throw support::Error(QStringLiteral("The load did not complete: %1").arg(program.prompter.texts().join('\n')));
    return clock.nsecsElapsed() / 1e6;
}

double sedRuns(const World &w)
{
    resetTargets(w);
    const fs::path set = w.game / "res_mods/configs/xvm/Default";
    QElapsedTimer clock;
    clock.start();
    for (int t = 0; t < targetCount; ++t) {
        std::vector<std::string> arguments {"sed", "-i"};
        // Steps through the settings of this target: 5, 30, 55 and so on for target 5. With 180
        // settings, targets 0 to 4 get eight expressions and the others seven.
        for (int s = t; s < xvm::GroupCount; s += targetCount) {
            const int line = lineOf(s);
            arguments.push_back("-e");
            arguments.push_back("0,/^" + key(t, line) + "[^\\r]*/s//" + valueLine(t, line, 2) + "/");
        }
        arguments.push_back((set / ("t" + std::to_string(t) + ".xc")).string());
        if (run(arguments) != 0)
            throw support::Error(QStringLiteral("sed failed"));
    }
    return clock.nsecsElapsed() / 1e6;
}

std::string snapshot(const World &w)
{
    std::string all;
    for (int t = 0; t < targetCount; ++t)
        all += readFile(w.game / "res_mods/configs/xvm/Default" / ("t" + std::to_string(t) + ".xc"));
    return all;
}

// Sorts its own copy. It needs at least one value, which main() ensures by making at least one
// run; an even count gives the upper of the two middle values, so of four the third smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct ServerLoad
{
    long commands = 0;
    double ms = 0;
};

// A load from the server of nine pages of perPage settings with pictures.
ServerLoad loadFromServer(const World &w, const fs::path &scratch, int perPage, int delayMs)
{
    const fs::path root = scratch / ("server" + std::to_string(perPage));
    fs::remove_all(root);
    // The leading slash has to go: joining an absolute path would discard root and name a folder
    // at the top of the file system.
    const fs::path folder = root / serverRoot.mid(1).toStdString();
    fs::create_directories(folder);
    for (const auto &[name, lines] : catalogue(perPage, true))
        support::TextFile::write(qs(folder / name), lines, support::TextEncoding::Ansi);
    for (int s = 0; s < xvm::GroupCount; ++s) {
        writeFile(folder / ("P" + std::to_string(s) + "a.jpg"), std::string(4000, 'a'));
        writeFile(folder / ("P" + std::to_string(s) + "b.jpg"), std::string(4000, 'b'));
    }
    fs::remove_all(w.data / "IMG/XVM");
    resetTargets(w);
    bench::FtpServer server(root, scratch / ("server" + std::to_string(perPage) + ".log"), delayMs);
    core::BuiltinSettings builtin;
    builtin.host = QStringLiteral("127.0.0.1");
    builtin.port = server.port();
    builtin.user = QString::fromLatin1(bench::user);
    builtin.password = QString::fromLatin1(bench::password);
    builtin.backupDnsHost = builtin.backupHost = QStringLiteral("127.0.0.2");
    Program program(builtin, w, scratch / "config");
    // The count starts here, so commands sent while the Program was being built are left out.
    const long before = server.commands();
    QElapsedTimer clock;
    clock.start();
    if (!program.xvm.LoadXvmSettings(QStringLiteral("Default")))
        throw support::Error(QStringLiteral("The load from the server did not complete"));
    // The time is taken before the disconnect and the count after it, so closing the connection
    // adds no time, but the commands it sends by then are counted.
    const double ms = clock.nsecsElapsed() / 1e6;
    program.context.connections.main().disconnect();
    return {server.commands() - before, ms};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xvm_bench SCRATCH [RUNS]\n");
        return 2;
    }
    const fs::path scratch = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // This has to precede the application object, so that Qt and the child processes look for home
    // and configuration folders below scratch instead of the user's own.
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(variable, (scratch / "home").c_str(), 1);
    QCoreApplication application(argc, argv);
    try {
        const World w = makeWorld(scratch);
        std::vector<double> ourTimes, sedTimes;
        for (int i = 0; i < runs; ++i) {
            ourTimes.push_back(ours(w, scratch));
            // The result has to be taken here, since sedRuns() begins by resetting the same files.
            const std::string ourResult = snapshot(w);
            sedTimes.push_back(sedRuns(w));
            if (snapshot(w) != ourResult)
                throw support::Error(QStringLiteral("The load and sed wrote different files"));
        }
        const double ourMedian = median(ourTimes), sedMedian = median(sedTimes);
        const double ratio = ourMedian / sedMedian;
        std::printf("XVM load, 180 settings on 25 files (1 MB): %.1f ms; sed -i, 25 runs: %.1f ms; ratio %.2f "
                    "(goal <= %.1f)\n",
            ourMedian, sedMedian, ratio, goal);

        bool flat = true;
        for (int delayMs : {0, 5}) {
            const ServerLoad few = loadFromServer(w, scratch, 1, delayMs);
            const ServerLoad full = loadFromServer(w, scratch, xvm::RecordsPerPage, delayMs);
            std::printf("Load from the server, %d ms per command: 9 settings %ld commands %.0f ms, 180 settings %ld "
                        "commands %.0f ms (goal: as many commands)\n",
                delayMs, few.commands, few.ms, full.commands, full.ms);
            flat = flat && few.commands == full.commands;
        }
        // Deletes the whole scratch folder with whatever else it held, also when a goal was
        // missed. After an error it stays.
        fs::remove_all(scratch);
        return ratio <= goal && flat ? 0 : 1;
    } catch (const support::Error &e) {
        std::fprintf(stderr, "xvm_bench: %s\n", qPrintable(e.text()));
        return 2;
    }
}
