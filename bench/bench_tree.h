#pragma once

// What the benchmarks share: a generated tree the size of a large mod pack, the standard tools
// to time against, and the timing of one side against the other.

#include "support/error.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace bench {

namespace fs = std::filesystem;

constexpr double goal = 1.3;
constexpr int fileCount = 5000;
constexpr int archiveCount = 4;

inline QString qs(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

struct TreeSize
{
    long files = 0;
    long long bytes = 0;
    bool operator==(const TreeSize &) const = default;
};

inline TreeSize measure(const fs::path &root)
{
    TreeSize size;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            ++size.files;
            size.bytes += entry.file_size();
        }
    }
    return size;
}

// The folders of a large mod pack: vehicle models per nation, icons, interface, scripts, sounds.
inline std::vector<fs::path> modFolders()
{
    const fs::path resMods = "res_mods/1.24.0.0", mods = "mods/1.24.0.0";
    std::vector<fs::path> folders {resMods / "gui/flash", resMods / "gui/flash/atlases",
        resMods / "scripts/client/gui/mods", resMods / "audioww", resMods / "text/lc_messages"};
    for (const char *nation : {"ussr", "germany", "usa", "france", "uk", "china", "japan", "czech"}) {
        folders.push_back(resMods / "gui/maps/icons/vehicle" / nation);
        for (int tank = 0; tank < 15; ++tank)
            folders.push_back(
                resMods / "vehicles" / nation / (std::string(nation) + "-T" + std::to_string(tank)) / "normal/lod0");
    }
    for (int mod = 0; mod < 20; ++mod) {
        folders.push_back(mods / ("vendor.mod" + std::to_string(mod)));
        folders.push_back(mods / "configs" / ("mod" + std::to_string(mod)));
    }
    return folders;
}

// Small files are text (configs, XML), the rest half random, half repetitive bytes, so the
// archives compress about as well as real payloads.
inline std::string content(std::mt19937_64 &random, size_t size, bool text)
{
    static const char *const words[] = {"<item>", "</item>", "name", "value=", "true", "false", "0.75", "\r\n", "shell",
        "damage", "vehicle", "  ", "colour", "#FFAA00", "alpha", "scale"};
    std::string data;
    data.reserve(size + 16);
    if (text) {
        while (data.size() < size)
            data += words[random() % std::size(words)];
    } else {
        while (data.size() < size) {
            const bool repetitive = random() % 2;
            const uint64_t word = random();
            for (int i = 0; i < 512; ++i) {
                const uint64_t bytes = repetitive ? word : random();
                data.append(reinterpret_cast<const char *>(&bytes), sizeof bytes);
            }
        }
    }
    data.resize(size);
    return data;
}

// Returns, for each archive, the (file, entry name) pairs it packs.
inline std::vector<QList<std::pair<QString, QString>>> generateTree(const fs::path &root)
{
    std::mt19937_64 random(20240128);
    const std::vector<fs::path> folders = modFolders();
    for (const fs::path &folder : folders)
        fs::create_directories(root / folder);

    std::vector<QList<std::pair<QString, QString>>> archives(archiveCount);
    for (int i = 0; i < fileCount; ++i) {
        // 1 % large (1-3 MB), 15 % medium (16-200 KB), the rest small (256 B - 8 KB).
        const int kind = i % 100;
        const auto between = [&](size_t low, size_t high) { return low + random() % (high - low); };
        const size_t size = kind == 0 ? between(1 << 20, 3 << 20)
            : kind < 16               ? between(16 << 10, 200 << 10)
                                      : between(256, 8 << 10);
        const char *extension = kind == 0 ? ".wotmod" : kind < 16 ? ".dds" : ".xml";
        const size_t folder = random() % folders.size();
        const fs::path relative = folders[folder] / ("file" + std::to_string(i) + extension);

        if (!(std::ofstream(root / relative, std::ios::binary) << content(random, size, kind >= 16)))
            throw support::Error(QStringLiteral("Cannot write %1").arg(qs(root / relative)));
        archives[folder % archiveCount].append({qs(root / relative), qs(relative)});
    }
    return archives;
}

inline void runTool(std::vector<std::string> arguments)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid
        || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw support::Error(QStringLiteral("%1 failed").arg(QString::fromStdString(arguments.front())));
}

// Processor time (user + system) of this process and of its finished children.
inline double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        getrusage(who, &usage);
        for (const timeval &time : {usage.ru_utime, usage.ru_stime})
            total += time.tv_sec + time.tv_usec / 1e6;
    }
    return total;
}

// Everything a benchmark makes below its scratch folder is removed at the end, so the folder
// must hold nothing of anyone else; the tools, the platform layer and Qt find their homes in it,
// not the user's. False (after a message) when the folder is not empty.
inline bool useScratch(const fs::path &scratch, const char *program)
{
    if (fs::exists(scratch) && !fs::is_empty(scratch)) {
        std::fprintf(stderr, "%s: %s is not empty\n", program, scratch.c_str());
        return false;
    }
    fs::create_directories(scratch / "home");
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(variable, (scratch / "home").c_str(), 1);
    return true;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Side
{
    const char *name;
    std::function<void()> run;
    std::vector<double> wall = {}, cpu = {};
};

// Times ours and the tool alternately, each after prepare (not timed) and followed by check,
// which throws when the side left the wrong result. Processor time is shown beside the wall
// time, as it tells real work from waiting when other programs share the machine. Returns true
// when the goal is met.
inline bool compare(Side ours, Side tool, const std::function<void()> &prepare,
    const std::function<void(const char *side)> &check, int runs)
{
    const auto timed = [&](Side &side) {
        prepare();
        sync(); // the previous run's write-back must not land on this one
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        side.run();
        side.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        side.cpu.push_back(cpuSeconds() - cpuStart);
        check(side.name);
    };
    for (int run = 0; run < runs; ++run) {
        // Alternating who goes first, so neither side always finds the caches as the other left them.
        Side *order[] = {&ours, &tool};
        if (run % 2)
            std::swap(order[0], order[1]);
        for (Side *side : order)
            timed(*side);
        std::printf("  run %d: %-14s %.3f s (cpu %.3f s)   %-10s %.3f s (cpu %.3f s)\n", run + 1, ours.name,
            ours.wall.back(), ours.cpu.back(), tool.name, tool.wall.back(), tool.cpu.back());
    }
    const double ratio = median(ours.wall) / median(tool.wall);
    std::printf("%-14s median %.3f s (cpu %.3f s), %-10s median %.3f s (cpu %.3f s): ratio %.2f (goal <= %.1f: %s)\n\n",
        ours.name, median(ours.wall), median(ours.cpu), tool.name, median(tool.wall), median(tool.cpu), ratio, goal,
        ratio <= goal ? "met" : "MISSED");
    return ratio <= goal;
}

} // namespace bench
