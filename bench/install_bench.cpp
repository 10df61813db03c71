// Times the two steps that move a mod's files on disk against the standard tools doing the
// same work: support::mergeCopy (library -> game folder) against `cp -a`, and
// support::extractArchive (downloaded archive -> library) against `unzip -oq`.
//
//   install_bench SCRATCH [RUNS]
//
// Builds a tree of about 200 MB in 5,000 files (a few large, many small, nested the way mod
// payloads are) and four deflate archives of it below SCRATCH, then runs each step RUNS times
// (default 5), both sides in alternating order, each into an empty target, with the dirty pages
// of the previous run written back first, and prints the medians and their ratio. SCRATCH must
// be empty or missing; it is left empty. Exits 1 when a ratio is above the goal, 2 on errors.

#include "bench_tree.h"
#include "support/archive.h"
#include "support/win_path.h"

#include <cstdlib>

using namespace bench;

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
        std::fprintf(stderr, "install_bench: %s is not empty\n", scratch.c_str());
        return 2;
    }
    const fs::path tree = scratch / "tree", zips = scratch / "zips", target = scratch / "game";

    int status = 2;
    try {
        const auto archives = generateTree(tree);
        std::vector<std::string> zipFiles;
        fs::create_directories(zips);
        for (size_t i = 0; i < archives.size(); ++i) {
            zipFiles.push_back((zips / ("mod" + std::to_string(i) + ".zip")).string());
            support::createArchive(QString::fromStdString(zipFiles.back()), archives[i]);
        }
        const TreeSize size = measure(tree);
        std::printf("tree: %ld files, %.1f MB; %zu archives, %.1f MB; %d runs\n\n", size.files, size.bytes / 1e6,
            zipFiles.size(), measure(zips).bytes / 1e6, runs);

        // Each run goes into an empty target that must end up holding the expected files.
        const auto emptyTarget = [&] {
            fs::remove_all(target);
            fs::create_directories(target);
        };
        const auto sameTree = [&](const char *side) {
            if (measure(target) != size)
                throw support::Error(QStringLiteral("%1 left a different tree").arg(QString::fromLatin1(side)));
        };
        Side copy {"mergeCopy", [&] { support::mergeCopy(qs(tree), qs(target)); }};
        Side cp {"cp -a", [&] { runTool({"cp", "-a", (tree / ".").string(), target.string()}); }};
        Side extract {"extractArchive", [&] {
                          for (const std::string &zip : zipFiles)
                              support::extractArchive(QString::fromStdString(zip), qs(target));
                      }};
        Side unzip {"unzip -oq", [&] {
                        for (const std::string &zip : zipFiles)
                            runTool({"unzip", "-oq", zip, "-d", target.string()});
                    }};
        const bool copyMet = compare(copy, cp, emptyTarget, sameTree, runs);
        const bool extractMet = compare(extract, unzip, emptyTarget, sameTree, runs);
        status = copyMet && extractMet ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "install_bench: %s\n", error.what());
    }
    for (const fs::path &made : {tree, zips, target})
        fs::remove_all(made);
    return status;
}
