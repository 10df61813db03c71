#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace core {
struct AppContext;
}

namespace maintenance {

// The game's python.log and the log history grow without bound; a report carries at most this
// much of the end of each.
inline constexpr qint64 ReportLogTailBytes = qint64(2) << 20;

// What the report is made of, gathered on the UI thread so the report can be written off it.
struct BugReportFacts
{
    QString gameDir; // GameDir
    QString gamePathSetting; // the settings window's game path
    QString gameVersionDir;
    QString dataDir; // DataDir
    QString versionCaption; // the main window's caption
    QString pingText; // the ping label's text
    QDateTime time;
    QString category;
    QString description;
    QString preferencesFile; // the game's preferences.xml
    // The local folder of a folder of the game's drives ("c:/Games/"); empty when none.
    std::function<QString(const QString &windowsFolder)> driveFolder;
    // Values that must not leave the computer (see configurationSecrets).
    QStringList secrets;
};

// The text report, section by section; every line with the secrets hidden. python.log and the
// log history give their last ReportLogTailBytes of whole lines after a line telling how many
// came before. Reads the game and data folders; failures become the report's own error lines.
QStringList ComposeBugReport(const BugReportFacts &facts);

// Every value of the configuration folder's varnok.ini and default.gcf and of the built-in
// settings (server accounts, admin and tester passwords), as far as they could identify the
// server or open it: numbers and values shorter than three characters stay readable.
QStringList configurationSecrets(const core::AppContext &context);

// The line with every secret in it replaced by "********".
QString hideSecrets(QString line, const QStringList &secrets);

// The line of the report that tells how many lines of a log were left out.
QString leftOutLine(qint64 lines);

} // namespace maintenance
