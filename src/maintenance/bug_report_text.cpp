/*
 * Builds the plain text of a bug report from facts gathered beforehand, and collects the
 * configuration values that must be masked in it. The composer hands one growing list of lines to
 * the section functions in a fixed order and masks the whole list at the end, so a section may
 * append raw text. The secrets are collected separately and passed in with the facts, longest
 * first, an order the masking relies on. Sections that read file contents catch support::Error
 * themselves, so one unreadable file does not cost the rest of the report.
 */
#include "maintenance/bug_report_text.h"

#include "core/app_context.h"
#include "core/server_config.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace maintenance {

namespace {

// The mask has a fixed length, so it does not tell how long the hidden value was.
const QString HiddenValue = QStringLiteral("********");

// A log's last whole lines, after the line that tells how many came before.
QStringList logTail(const QString &path)
{
    // Read errors pass through to the callers, which treat them differently: pythonLog() tries a
    // copy, historySection() writes the error into the report.
    const support::TextTail tail = support::readLastLines(path, ReportLogTailBytes);
    QStringList lines;
    if (tail.leftOutLines > 0)
        lines.append(leftOutLine(tail.leftOutLines));
    return lines + tail.lines;
}

// python.log of the game folder; a file the game holds open is read through a copy first.
std::optional<QStringList> pythonLog(const QString &gameDir)
{
    // No value means that there is no log to read. A log that is there but can be neither read nor
    // copied throws instead.
    if (gameDir.isEmpty())
        return std::nullopt;
    const QString log = support::resolveCaseInsensitive(gameDir, QStringLiteral("python.log"));
    if (!QFileInfo(log).isFile())
        return std::nullopt;
    try {
        return logTail(log);
    } catch (const support::Error &) {
        // QFile::copy() does not overwrite, so a python2.log left by an earlier report has to go
        // first or the copy would fail. When there is none, remove() just returns false, which is
        // ignored.
        const QString copy = support::resolveCaseInsensitive(gameDir, QStringLiteral("python2.log"));
        QFile::remove(copy);
        if (!QFile::copy(log, copy))
            throw support::Error(QStringLiteral("Cannot read %1").arg(log));
        return logTail(copy);
    }
}

QString existence(bool exists)
{
    return exists ? QStringLiteral("YES EXISTS (") : QStringLiteral("NO DOESNT EXISTS (");
}

// The element <user>...</user> of a preferences line: the rest of the line may hold a password.
QString userElement(const QString &line, qsizetype start)
{
    // From "<user>bob</user><x>1</x>" this returns "<user>bob</user>".
    const QString close = QStringLiteral("</user>");
    const qsizetype end = line.indexOf(close, start);
    if (end >= 0)
        return line.mid(start, end + close.size() - start);
    // Without a closing tag the element ends before the next "<": "<user>bob<x>1" gives
    // "<user>bob". The search starts at start + 1 because start itself is the "<" of the opening
    // tag and would give an empty result.
    const qsizetype next = line.indexOf(QLatin1Char('<'), start + 1);
    return next < 0 ? line.mid(start) : line.mid(start, next - start);
}

// The files directly in a folder below the game folder, by their full paths; a folder that is
// not there holds none.
QStringList filesIn(const QString &gameDir, const QString &relative)
{
    const QString folder = support::resolveCaseInsensitive(gameDir, relative);
    QStringList paths;
    // A missing folder gives an empty list here, not an error. Subfolders are neither listed nor
    // entered.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files)
        paths.append(QDir::toNativeSeparators(file.filePath()));
    return paths;
}

void appendEmpty(QStringList &lines, int count)
{
    for (int i = 0; i < count; ++i)
        lines.append(QString());
}

void pythonSection(const BugReportFacts &facts, QStringList &lines)
{
    const QString gamePathLine = QStringLiteral("User have set Gamepath too: ") + facts.gamePathSetting;
    const QString versionLine = QStringLiteral("Varnok Version ") + facts.versionCaption;
    // Stays empty both when there is no log and when reading it failed, so the two cases give the
    // same line in the report. The game path and the version follow in either case.
    std::optional<QStringList> python;
    try {
        python = pythonLog(facts.gameDir);
    } catch (const support::Error &) { }
    if (python) {
        lines += *python;
        lines.append(QString());
    } else {
        lines.append(QStringLiteral("NO PYTHON FOUND !"));
    }
    lines << gamePathLine << QString() << versionLine << QString();
}

void timeSection(const BugReportFacts &facts, QStringList &lines)
{
    // A default-constructed QLocale is the program's default locale, so the date is written the
    // way the player's system writes it unless the program has set another.
    const QLocale locale;
    lines << QStringLiteral("Date / Time of BugReport (User Time): ")
          << locale.toString(facts.time.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(facts.time.time(), QLocale::LongFormat)
          << QString();
    lines << QStringLiteral("PING to Server:") << facts.pingText << QString();
}

void illegalModSection(const BugReportFacts &facts, QStringList &lines)
{
    const QString script = QStringLiteral("res/scripts/client/gui/mods/mod__.pyc");
    // The kind of entry counts too: a folder with the script's name, or a file called profile, is
    // reported as not existing. The check ignores letter case, while the printed path keeps the
    // spelling used here and may differ from the one on disk.
    const bool scriptExists
        = !facts.gameDir.isEmpty() && QFileInfo(support::resolveCaseInsensitive(facts.gameDir, script)).isFile();
    const bool profileExists = !facts.gameDir.isEmpty()
        && QFileInfo(support::resolveCaseInsensitive(facts.gameDir, QStringLiteral("profile"))).isDir();
    lines << QStringLiteral("Illegal Mod (res) + \\profile")
          << existence(scriptExists) + QDir::toNativeSeparators(facts.gameDir + QLatin1Char('/') + script)
          << existence(profileExists) + QDir::toNativeSeparators(facts.gameDir + QStringLiteral("/profile"))
            + QStringLiteral("   DIRECTORY")
          << QString();
}

void userTextSection(const BugReportFacts &facts, QStringList &lines)
{
    appendEmpty(lines, 2);
    lines << QStringLiteral("Problem CAT:") << facts.category;
    appendEmpty(lines, 2);
    lines << QStringLiteral("Upload Text FROM THE USER:");
    // "\r\n" has to come first among the alternatives. With "\r" ahead of it, "a\r\nb" would split
    // into "a", an empty line and "b" instead of two lines.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    lines += facts.description.split(lineEnd);
}

void preferencesSection(const BugReportFacts &facts, QStringList &lines)
{
    // A missing or unreadable file leaves no trace in the report. Otherwise each match adds a
    // blank line, a caption and the element, so several accounts give several blocks.
    if (!QFileInfo(facts.preferencesFile).isFile())
        return;
    try {
        for (const QString &line : support::TextFile::read(facts.preferencesFile).lines) {
            const qsizetype at = line.indexOf(QStringLiteral("<user>"));
            if (at > 0)
                lines << QString() << QStringLiteral("USERNAME FROM preferences.xml :") << userElement(line, at);
        }
    } catch (const support::Error &) { }
}

void installedModsSection(const BugReportFacts &facts, QStringList &lines)
{
    appendEmpty(lines, 2);
    lines << QStringLiteral("THEORETICAL INSTALLED MODS (INF_ACTIVE):");
    // These are names from the program's own data folder. gameFolderSection() lists what really
    // lies in the game folder, so the two can be compared.
    const QString folder = support::resolveCaseInsensitive(facts.dataDir, QStringLiteral("INF_ACTIVE"));
    lines += QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    appendEmpty(lines, 3);
}

void gameFolderSection(const BugReportFacts &facts, QStringList &lines)
{
    lines << QStringLiteral("File Directory Read out from Varnok SETTING WINDOW !!") << facts.gamePathSetting
          << QString();
    // The version fills the %1 of each folder: 1.9 gives "res_mods/1.9/audioww" and "mods/1.9". An
    // empty one is treated as an error below, since "mods/%1" would then name the mods folder
    // itself.
    const QString version = facts.gameVersionDir;
    const struct
    {
        QString title, folder;
    } listings[] = {
        {QStringLiteral("REAL INSTALLED MODS FROM  (?WOT? DIRECTORY + audioww):"),
            QStringLiteral("res_mods/%1/audioww").arg(version)},
        {QStringLiteral("REAL INSTALLED MODS (?WOT? DIRECTORY + objects):"),
            QStringLiteral("res_mods/%1/objects").arg(version)},
        {QStringLiteral("REAL INSTALLED MODS (?WOT? DIRECTORY + scripts):"),
            QStringLiteral("res_mods/%1/scripts").arg(version)},
        {QStringLiteral("REAL INSTALLED MODS (?WOT? DIRECTORY + scripts\\client\\gui\\mods\\):"),
            QStringLiteral("res_mods/%1/scripts/client/gui/mods").arg(version)},
        {QStringLiteral("REAL INSTALLED MODS (?WOT? DIRECTORY + mods\\") + version + QStringLiteral("):"),
            QStringLiteral("mods/%1").arg(version)},
    };
    // The game folder itself must be there; a folder below it that is not holds no files.
    if (facts.gameDir.isEmpty() || version.isEmpty() || !QFileInfo(facts.gameDir).isDir()) {
        lines << QStringLiteral("ERROR Varnok Settings: selected WOT DIRECTORY inside of Varnok DOESNT EXISTS OR "
                                "OTHER ERROR by scanning this directory");
    } else {
        // A title is written even when its folder is missing or empty, so the reader can tell that
        // it was looked at.
        for (const auto &listing : listings) {
            lines << listing.title;
            lines += filesIn(facts.gameDir, listing.folder);
            appendEmpty(lines, 2);
        }
    }
    appendEmpty(lines, 3);
}

void drivesSection(const BugReportFacts &facts, QStringList &lines)
{
    // Ten attempts in all: "c:/", "c:/Games/", "d:/" and so on up to "g:/Games/". The heading
    // comes before the check, so a drive that is not there still shows as tried.
    for (const QChar drive : {u'c', u'd', u'e', u'f', u'g'}) {
        for (const bool games : {false, true}) {
            lines << QStringLiteral("Try to get directorys of ") + drive.toUpper() + QStringLiteral(":/")
                    + (games ? QStringLiteral("Games") : QString())
                  << QString();
            const QString windowsFolder = drive + QStringLiteral(":/") + (games ? QStringLiteral("Games/") : QString());
            // Calling an empty std::function throws, so a caller that set no driveFolder is
            // treated like one that knows no such folder.
            const QString folder = facts.driveFolder ? facts.driveFolder(windowsFolder) : QString();
            const QDir dir(folder);
            // The test for an empty path cannot be left to exists(): QDir of an empty string is
            // the current directory, which would be listed as if it were the drive.
            if (folder.isEmpty() || !dir.exists())
                continue;
            lines += dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
            appendEmpty(lines, 2);
        }
    }
}

void libraryArchivesSection(const BugReportFacts &facts, QStringList &lines)
{
    lines << QStringLiteral("Available Brelan Zip Files");
    const QDir zips(support::resolveCaseInsensitive(facts.dataDir, QStringLiteral("ZIP")));
    if (facts.dataDir.isEmpty() || !zips.exists())
        lines << QStringLiteral("ERROR/notExist Brelan Zip File Directory");
    else
        lines += zips.entryList({QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    appendEmpty(lines, 3);
}

void historySection(const BugReportFacts &facts, QStringList &lines)
{
    // The name is appended without a separator, so dataDir has to end with one.
    const QString history = facts.dataDir + QStringLiteral("vnloghistory.log");
    if (facts.dataDir.isEmpty() || !QFileInfo(history).isFile())
        return;
    try {
        lines += logTail(history);
    } catch (const support::Error &error) {
        lines << QStringLiteral("ERROR: ") + error.text();
    }
}

void addSecret(QStringList &secrets, const QString &value)
{
    // Short values and plain numbers would match all over the report, in dates, versions and
    // sizes, and make it unreadable. So "8080" and "ab" are left out, while "ab12" is taken.
    bool number = false;
    value.toLongLong(&number);
    if (value.size() >= 3 && !number && !secrets.contains(value))
        secrets.append(value);
}

} // namespace

QString leftOutLine(qint64 lines)
{
    return QStringLiteral("[... %1 earlier lines left out ...]").arg(lines);
}

QStringList ComposeBugReport(const BugReportFacts &facts)
{
    QStringList lines;
    pythonSection(facts, lines);
    timeSection(facts, lines);
    illegalModSection(facts, lines);
    userTextSection(facts, lines);
    preferencesSection(facts, lines);
    installedModsSection(facts, lines);
    gameFolderSection(facts, lines);
    drivesSection(facts, lines);
    libraryArchivesSection(facts, lines);
    historySection(facts, lines);
    // Masking comes after all sections, so log lines, file names and the player's own description
    // pass through it as well.
    for (QString &line : lines)
        line = hideSecrets(std::move(line), facts.secrets);
    return lines;
}

QStringList configurationSecrets(const core::AppContext &context)
{
    QStringList secrets;
    const core::BuiltinSettings &b = context.builtin;
    for (const QString &value : {b.host, b.user, b.password, b.backupDnsHost, b.backupHost, b.pingHost,
             b.pinnedPublicKey, b.adminPassword, b.testerPassword, context.adminPassword})
        addSecret(secrets, value);

    const QString ini = QDir(context.configFolder).filePath(QStringLiteral("varnok.ini"));
    if (QFileInfo::exists(ini)) {
        const QSettings settings(ini, QSettings::IniFormat);
        for (const QString &key : settings.allKeys()) {
            // A value with commas reads as a list; each part and the whole are hidden.
            const QVariant value = settings.value(key);
            // A value red,blue gives the parts "red" and "blue" and the whole "red,blue". A value
            // without commas is a list of one, and addSecret() drops the repetition.
            const QStringList parts = value.toStringList();
            addSecret(secrets, parts.join(QLatin1Char(',')));
            for (const QString &part : parts)
                addSecret(secrets, part.trimmed());
        }
    }

    // The reader needs a log to write to. A local one keeps its messages out of the log in the
    // context.
    std::atomic_bool quiet {false};
    core::RuntimeLog ignoredLog(quiet);
    try {
        if (const auto gcf = core::readServerConfigFile(context.configFolder, ignoredLog)) {
            // A missing installFolderName becomes an empty string, which addSecret() drops as too
            // short.
            for (const QString &value : {gcf->host, gcf->user, gcf->password, gcf->serverRoot, gcf->adminPassword,
                     gcf->installFolderName.value_or(QString()), gcf->nickName})
                addSecret(secrets, value);
            if (gcf->isProtected())
                addSecret(secrets, gcf->protection);
        }
    } catch (const support::Error &) {
        // A default.gcf the program cannot read has not let it start either.
    }
    // Longest first, so a secret that contains another is hidden whole.
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return secrets;
}

QString hideSecrets(QString line, const QStringList &secrets)
{
    // The order matters: with "ftp.host" before "host" the text "ftp.host" becomes the mask alone,
    // the other way round "ftp." would stay readable. The list must not hold an empty string,
    // which matches between all characters; addSecret() keeps it out.
    for (const QString &secret : secrets)
        line.replace(secret, HiddenValue);
    return line;
}

} // namespace maintenance
