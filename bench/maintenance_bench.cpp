// Times the two maintenance steps that move a whole mod pack against the standard tools doing
// the same work: the cleaning of the game's mods and res_mods (maintenance::StartCleaning, whose
// deletions never leave their folder) against `rm -rf`, and switching race mode on with a local
// package (maintenance::InstallRacePackage: the player's res_mods set aside, the package copied
// in) against `mv` and `cp -a`.
//
//   maintenance_bench SCRATCH [RUNS]
//
// Builds a tree of about 200 MB in 5,000 files below SCRATCH (a game folder's mods and res_mods),
// then runs each step RUNS times (default 5), both sides in alternating order, each on a fresh
// copy made before the clock starts, and prints the medians and their ratio. SCRATCH must be
// empty or missing; it is left empty. Exits 1 when a ratio is above the goal, 2 on errors.

#include "bench_tree.h"
#include "core/app_context.h"
#include "maintenance/cleaning.h"
#include "maintenance/race_mode.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>
#include <cstdlib>

using namespace bench;

namespace {

// Cleaning needs no window: the bench answers its question and ignores the rest.
class QuietView : public maintenance::MaintenanceView
{
public:
    void setSettingsOnTop(bool) override { }
    void showCleaningTab() override { }
    void setUpdateProgress(int, int) override { }
    void setUpdateLabel(const QString &) override { }
    void startInstalledStateScan() override { }
    void endProgram() override { }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::atoi(argv[2]) < 1)) {
        std::fprintf(stderr, "usage: %s SCRATCH [RUNS]\n", argv[0]);
        return 2;
    }
    const fs::path scratch = fs::absolute(argv[1]);
    const int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    // Everything made below SCRATCH is removed at the end, so it must hold nothing of anyone else.
    if (fs::exists(scratch) && !fs::is_empty(scratch)) {
        std::fprintf(stderr, "maintenance_bench: %s is not empty\n", scratch.c_str());
        return 2;
    }
    const fs::path tree = scratch / "tree", game = scratch / "prefix/drive_c/Games/World_of_Tanks",
                   dataHome = scratch / "data", package = dataHome / "Varnok/RaceMod";
    // The program's folders: a data folder below its own data home, a Wine prefix with the game.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("WINEPREFIX", (scratch / "prefix").c_str(), 1);
    QCoreApplication application(argc, argv);

    int status = 2;
    try {
        generateTree(tree);
        const TreeSize size = measure(tree);
        std::printf("tree: %ld files, %.1f MB; %d runs\n\n", size.files, size.bytes / 1e6, runs);
        fs::create_directories(package);
        runTool({"cp", "-a", (tree / "res_mods").string(), package.string()});
        std::ofstream(package / "res_mods/version.txt") << "1.0\r\n";
        std::ofstream(package / "race.zip") << "zip";
        const TreeSize packageSize = measure(package);

        support::ScriptedPrompter prompter;
        core::AppContext context({}, platform::Platform::create({}), prompter, qs(scratch));
        context.DataDir = qs(dataHome / "Varnok") + QStringLiteral("/");
        context.GameDir = qs(game);
        context.GameVersionDir = QStringLiteral("1.24.0.0");

        // A game folder holding the whole tree in its mods and res_mods.
        const auto fullGame = [&] {
            fs::remove_all(game);
            fs::create_directories(game);
            std::ofstream(game / "WorldOfTanks.exe") << "MZ";
            runTool({"cp", "-a", (tree / ".").string(), game.string()});
        };
        const auto cleaned = [&](const char *side) {
            if (measure(game).files != 1) // WorldOfTanks.exe
                throw support::Error(QStringLiteral("%1 left files behind").arg(QString::fromLatin1(side)));
        };
        maintenance::CleaningChoices choices;
        choices.mods = choices.resMods = true;
        QuietView view;
        Side cleaning {"StartCleaning", [&] {
                           prompter.queueAnswer(support::Prompter::Yes);
                           maintenance::StartCleaning(context, view, choices);
                       }};
        Side rm {"rm -rf", [&] { runTool({"rm", "-rf", (game / "mods").string(), (game / "res_mods").string()}); }};
        const bool cleaningMet = compare(cleaning, rm, fullGame, cleaned, runs);

        // The player's own small res_mods, which race mode sets aside.
        const auto playersGame = [&] {
            fs::remove_all(game);
            fs::create_directories(game / "res_mods/1.24.0.0");
            std::ofstream(game / "WorldOfTanks.exe") << "MZ";
            std::ofstream(game / "res_mods/1.24.0.0/mine.xml") << "mine";
        };
        const auto switched = [&](const char *side) {
            if (measure(game / "res_mods").files + 1 != packageSize.files || !fs::exists(game / "race.zip")
                || !fs::exists(game / "res_mods_vnb/1.24.0.0/mine.xml"))
                throw support::Error(QStringLiteral("%1 left a different game folder").arg(QString::fromLatin1(side)));
        };
        Side race {"InstallRacePackage", [&] { maintenance::InstallRacePackage(context); }};
        Side shell {"mv + cp -a", [&] {
                        runTool({"mv", (game / "res_mods").string(), (game / "res_mods_vnb").string()});
                        runTool({"cp", "-a", (package / ".").string(), game.string()});
                    }};
        const bool raceMet = compare(race, shell, playersGame, switched, runs);
        status = cleaningMet && raceMet ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "maintenance_bench: %s\n", error.what());
    }
    for (const fs::path &made : {tree, scratch / "prefix", dataHome})
        fs::remove_all(made);
    return status;
}
