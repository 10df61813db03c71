/*
 * Turns the argument list into a CommandLine, or into an exit code and a text when the program
 * should end at once. The self-update option is cut out by hand first, the rest goes through
 * QCommandLineParser, then help and version are answered, and the configuration folder is checked
 * last. Errors give exit code 2, help and version give 0. Nothing is printed here; the caller gets
 * the text in output.
 */
#include "app/command_line.h"

#include "app/startup.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace app {

// exitCode and output are written only on the paths that return nullopt; on success they keep what
// the caller put in.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, const QString &executableFolder,
    int &exitCode, QString &output, core::Installation installation)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Varnok - mod manager for World of Tanks.\n\n"
                       "Environment: XDG_DATA_HOME chooses where the data folder lives, WINEPREFIX the Wine prefix\n"
                       "that holds the game, QT_QPA_PLATFORM=offscreen runs without a display."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
        QStringLiteral("Show the version, and whether the package manager installed this copy, and exit."));
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
        QStringLiteral("Folder holding default.gcf and varnok.ini "
                       "(default: the executable's folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption logStderr(
        QStringLiteral("log-stderr"), QStringLiteral("Also write every runtime-log line to standard error."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Once the library is up to date, enter the main window, save a picture of it "
                       "to FILE (PNG) and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
        QStringLiteral("Once the library is up to date, open the player's windows in turn, save a picture of "
                       "each to DIR (<window class>.png) and exit."),
        QStringLiteral("DIR"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(screenshot);
    parser.addOption(screenshots);
    parser.addOption(configDir);
    parser.addOption(logStderr);

    // A self-update starts the new program with the old one's options and, after them,
    // "--after-update <pid> <hand-over file>": two values, which the parser cannot take.
    QStringList rest = arguments;
    qint64 afterUpdatePid = 0;
    QString handoverFile;
    const qsizetype afterUpdate = rest.indexOf(QStringLiteral("--after-update"));
    if (afterUpdate >= 0) {
        bool ok = false;
        // value() gives an empty text past the end of the list, so missing values fail the check
        // below instead of reading out of range: "--after-update 4711" alone yields pid 4711 and
        // an empty file, hence exit code 2.
        afterUpdatePid = rest.value(afterUpdate + 1).toLongLong(&ok);
        handoverFile = rest.value(afterUpdate + 2);
        if (!ok || afterUpdatePid <= 0 || handoverFile.isEmpty()) {
            exitCode = 2;
            output = QStringLiteral("--after-update needs the old program's process id and the hand-over file.\n");
            return std::nullopt;
        }
        // The option and its two values must go together, because the parser refuses options it
        // was not told about. {"varnok", "--log-stderr", "--after-update", "4711", "/tmp/h"}
        // leaves {"varnok", "--log-stderr"}.
        rest.remove(afterUpdate, 3);
    }

    // parse() reports a failure back, whereas process() would end the program itself.
    if (!parser.parse(rest)) {
        exitCode = 2;
        output = parser.errorText() + QLatin1Char('\n') + parser.helpText();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        exitCode = 0;
        // Qt writes this placeholder into the usage line while no application object exists.
        output = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("varnok"));
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        exitCode = 0;
        output = VersionIdentity + QLatin1Char('\n');
        if (installation == core::Installation::PackageManager)
            output += QStringLiteral("Installed by the system's package manager, which also updates it.\n");
        return std::nullopt;
    }
    CommandLine result;
    result.configFolder = parser.isSet(configDir) ? parser.value(configDir) : executableFolder;
    // Checked after help and version, so both still answer when the folder is wrong. The default
    // folder is checked as well as a given one.
    if (!QFileInfo(result.configFolder).isDir()) {
        exitCode = 2;
        output = QStringLiteral("Configuration folder not found: ") + result.configFolder + QLatin1Char('\n');
        return std::nullopt;
    }
    result.logToStderr = parser.isSet(logStderr);
    // These options have no default, so value() is empty when one was not given.
    result.screenshot = parser.value(screenshot);
    result.windowPictures = parser.value(screenshots);
    result.afterUpdatePid = afterUpdatePid;
    result.handoverFile = handoverFile;
    return result;
}

} // namespace app
