#pragma once

#include "core/installation.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

struct CommandLine
{
    QString configFolder; // holds default.gcf and varnok.ini
    bool logToStderr = false;
    // Once the library is up to date: enter the main window, save a picture of it here, exit.
    QString screenshot;
    // Once the library is up to date: open the player's windows in turn, save a picture of each
    // (framed as the window manager frames it) into this folder, exit.
    QString windowPictures;
    // Started by a self-update ("--after-update <pid> <file>"): the old program's process id and
    // the file to write once the windows exist. 0 and empty otherwise.
    qint64 afterUpdatePid = 0;
    QString handoverFile;
};

// Parses the program's arguments. Returns nullopt when the program should end at once
// (after --help or --version, or after an error); exitCode and output then say how and what to
// print. --version also says whether the package manager installed this copy.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, const QString &executableFolder,
    int &exitCode, QString &output, core::Installation installation = core::Installation::Standalone);

} // namespace app
