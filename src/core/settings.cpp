/*
 * Converts the program's settings between a SettingsValues object and a text file in which a key
 * line is followed by its value lines. The reader goes through the lines once and stores what it
 * recognises, so keys may come in any order and unknown ones are ignored. The writer produces all
 * its keys in a fixed order, and the defaults are a ready-made list for the same reader. Whatever
 * the reader does not find keeps the value the object had before, so the caller's starting values
 * act as defaults.
 */
#include "core/settings.h"

namespace core {

namespace {

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// Strict whole-number conversion, as the settings reader has always done it.
int toInteger(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Thrown as a plain QString, which applySettingsLines catches and turns into its return value;
    // a call from elsewhere would need its own handler. Empty text fails as well.
    if (!ok)
        throw QStringLiteral("'%1' is not a valid integer value").arg(text);
    return value;
}

} // namespace

// Keys and values must alternate as the reader expects them; the empty strings are separators it
// skips. The "NO" of DBONCEPERDAY switches that setting off because the reader accepts only "ON"
// as on.
QStringList defaultSettingsLines(const QString &gamePath)
{
    // clang-format off
    return {
        "Game PATH", gamePath, "",
        "Log by Startup?", "no", "",
        "PreLoad Mods?", "yes", "",
        "ProLog?", "no", "",
        "PreLoad Pictures?", "yes",
        "CleanMODS", "yes",
        "CleanRES_MODS", "yes", "",
        "CleanXVMLog", "no", "",
        "CleanPythonLog", "yes", "",
        "CleanBrelanDLContent", "no", "",
        "CleanWOTCache", "yes", "",
        "CleanScreenshots", "no", "",
        "CleanReplays", "no", "",
        "CleanPictures", "no", "",
        "CleanBrelanConfigs", "no", "",
        "deleteskin", "no", "",
        "deleteskinsettings", "no", "",
        "Language", "English", "",
        "DBONCEPERDAY", "NO",
        "startLauncherToo", "no",
    };
    // clang-format on
}

// Returns the text of the first conversion error, or nullopt when the whole list was read. The
// values are written straight into v, so after an error v holds the settings read up to that point
// and its old values for the rest.
std::optional<QString> applySettingsLines(const QStringList &lines, SettingsValues &v)
{
    // Value line k of the key at index i; a file that ends early gives empty values.
    int i = 0;
    // The index is captured by reference, so k always counts from the key line the loop is at:
    // value(1) is the line right below it.
    auto value = [&](int k) { return i + k < lines.size() ? lines.at(i + k) : QString(); };
    // Only an exact lower-case "no" switches off. An empty or missing value, or "NO", counts as
    // on, unlike the settings compared with "yes", where the same values count as off.
    auto notNo = [&](bool &target) { target = value(1) != QLatin1String("no"); };
    // Both numbers are converted before the result is assigned, so a bad or missing coordinate
    // leaves the stored position untouched and ends the reading.
    auto point = [&] { return QPoint(toInteger(value(1)), toInteger(value(2))); };
    auto size = [&] { return QSize(toInteger(value(1)), toInteger(value(2))); };
    // A font takes three lines: name, size and colour. An empty line keeps the current value of
    // that part, so a partly filled font is allowed, but text that is not a number in the size or
    // colour line is an error.
    auto font = [&](FontSetting &f, int first) {
        if (!value(first).isEmpty())
            f.name = value(first);
        if (!value(first + 1).isEmpty())
            f.size = toInteger(value(first + 1));
        if (!value(first + 2).isEmpty())
            f.colour = toInteger(value(first + 2));
    };

    try {
        // Moves on one line at a time and tests value lines as keys too. That is why blank
        // separators are optional and no key needs to declare how many values it has.
        for (; i < lines.size(); ++i) {
            const QString &key = lines.at(i);
            if (key == QLatin1String("Language"))
                v.language = value(1);
            else if (key == QLatin1String("Game PATH"))
                v.gamePath = value(1);
            else if (key == QLatin1String("MultiPathOptions"))
                for (int k = 0; k < 4; ++k)
                    v.multiPath[k] = value(k + 1) == QLatin1String("1");
            else if (key == QLatin1String("Log by Startup?")) {
                // This key can only switch the setting off; for "yes" or anything else the value
                // already in v remains.
                if (value(1) == QLatin1String("no"))
                    v.logByStartup = false;
            } else if (key == QLatin1String("Log Pos"))
                v.logPos = point();
            else if (key == QLatin1String("Extended Log"))
                v.extendedLog = value(1) == QLatin1String("yes");
            else if (key == QLatin1String("Main Pos"))
                v.mainPos = point();
            else if (key == QLatin1String("XVMSETTING Pos"))
                v.xvmPos = point();
            else if (key == QLatin1String("XVM FONT zoom"))
                v.xvmFontZoom = toInteger(value(1));
            else if (key == QLatin1String("Log size"))
                v.logSize = size();
            else if (key == QLatin1String("Main size"))
                v.mainSize = size();
            else if (key == QLatin1String("startLauncherToo"))
                v.startLauncherToo = value(1) == QLatin1String("yes");
            else if (key == QLatin1String("PreLoad Mods?"))
                notNo(v.preloadMods);
            else if (key == QLatin1String("ProLog?"))
                notNo(v.proLog);
            else if (key == QLatin1String("PreLoad Pictures?"))
                notNo(v.preloadPictures);
            else if (key == QLatin1String("CleanMODS"))
                notNo(v.cleanMods);
            else if (key == QLatin1String("CleanRES_MODS"))
                notNo(v.cleanResMods);
            else if (key == QLatin1String("CleanXVMLog"))
                notNo(v.cleanXvmLog);
            else if (key == QLatin1String("CleanPythonLog"))
                notNo(v.cleanPythonLog);
            else if (key == QLatin1String("CleanBrelanDLContent"))
                notNo(v.cleanDownloadContent);
            else if (key == QLatin1String("CleanWOTCache"))
                notNo(v.cleanGameCache);
            else if (key == QLatin1String("CleanScreenshots"))
                notNo(v.cleanScreenshots);
            else if (key == QLatin1String("CleanReplays"))
                notNo(v.cleanReplays);
            else if (key == QLatin1String("CleanPictures"))
                notNo(v.cleanPictures);
            else if (key == QLatin1String("CleanBrelanConfigs"))
                notNo(v.cleanConfigs);
            else if (key == QLatin1String("deleteskin"))
                notNo(v.deleteSkins);
            else if (key == QLatin1String("ExeDesign")) {
                // Converted without toInteger on purpose of the result: text that is not a number
                // selects design 0 and the reading goes on, where other numeric settings would
                // stop it.
                bool ok = false;
                const int index = value(1).toInt(&ok);
                v.exeDesign = ok ? index : 0;
            } else if (key == QLatin1String("DBONCEPERDAY"))
                v.dbOncePerDay = value(1) == QLatin1String("ON");
            else if (key == QLatin1String("FontSettings")) {
                font(v.categoryFont, 1);
                font(v.modListFont, 4);
            }
        }
    } catch (const QString &error) {
        // Keys after the faulty one are not looked at any more.
        return error;
    }
    return std::nullopt;
}

// Writes the lines applySettingsLines can read back. Key texts, the number of value lines and the
// case of words such as "yes" and "ON" are compared exactly there, so they have to change on both
// sides together.
QStringList buildSettingsLines(const SettingsValues &v)
{
    // An unset position is written as 0 and 0, because the reader needs two numbers here. After a
    // round trip it is therefore a set position at the origin, no longer an absent one.
    auto pointLines = [](const std::optional<QPoint> &p) {
        const QPoint q = p.value_or(QPoint());
        return QStringList {QString::number(q.x()), QString::number(q.y())};
    };
    // The explicit 0 by 0 matters: a default QSize is -1 by -1 and would be written that way.
    auto sizeLines = [](const std::optional<QSize> &s) {
        const QSize q = s.value_or(QSize(0, 0));
        return QStringList {QString::number(q.width()), QString::number(q.height())};
    };
    auto fontLines = [](const FontSetting &f) {
        // A marked font is written as three empty lines whatever it holds. The reader skips them,
        // so at the next load the font keeps the values v started with.
        if (f.resetMark)
            return QStringList {"", "", ""};
        return QStringList {
            f.name, f.size ? QString::number(*f.size) : QString(), f.colour ? QString::number(*f.colour) : QString()};
    };

    QStringList s;
    s << "Game PATH" << v.gamePath << "";
    s << "Log by Startup?" << yesNo(v.logByStartup) << "";
    s << "PreLoad Mods?" << yesNo(v.preloadMods) << "";
    s << "ProLog?" << yesNo(v.proLog) << "";
    s << "PreLoad Pictures?" << yesNo(v.preloadPictures);
    s << ""
      << "MultiPathOptions";
    // One line per option; the reader takes the four lines below the key and counts only "1" as
    // on.
    for (bool on : v.multiPath)
        s << (on ? "1" : "0");
    s << ""
      << "Extended Log" << yesNo(v.extendedLog);
    s << ""
      << "Log Pos" << pointLines(v.logPos);
    s << ""
      << "Main Pos" << pointLines(v.mainPos);
    s << ""
      << "Log size" << sizeLines(v.logSize);
    s << ""
      << "XVMSETTING Pos" << pointLines(v.xvmPos);
    s << ""
      << "XVMSETTING size" << sizeLines(v.xvmSize);
    s << ""
      << "Main size" << sizeLines(v.mainSize);
    s << ""
      << "XVM FONT zoom" << QString::number(v.xvmFontZoom);
    s << ""
      << "ExeDesign" << QString::number(v.exeDesign) << "";
    // This setting uses "ON" and "OFF" instead of yesNo, to match the reader's comparison with
    // "ON".
    s << ""
      << "DBONCEPERDAY" << (v.dbOncePerDay ? "ON" : "OFF") << "";
    // From here on the pairs follow each other without blank lines, which the reader accepts
    // because it finds keys by their text.
    s << "CleanMODS" << yesNo(v.cleanMods);
    s << "CleanRES_MODS" << yesNo(v.cleanResMods);
    s << "CleanXVMLog" << yesNo(v.cleanXvmLog);
    s << "CleanPythonLog" << yesNo(v.cleanPythonLog);
    s << "CleanBrelanDLContent" << yesNo(v.cleanDownloadContent);
    s << "CleanWOTCache" << yesNo(v.cleanGameCache);
    s << "CleanScreenshots" << yesNo(v.cleanScreenshots);
    s << "CleanReplays" << yesNo(v.cleanReplays);
    s << "CleanPictures" << yesNo(v.cleanPictures);
    s << "CleanBrelanConfigs" << yesNo(v.cleanConfigs);
    s << "deleteskin" << yesNo(v.deleteSkins);
    s << "startLauncherToo" << yesNo(v.startLauncherToo);
    s << "Language" << v.language << "";
    // Streaming a list appends its elements one by one, so the two fonts give six value lines
    // directly below the key.
    s << "FontSettings" << fontLines(v.categoryFont) << fontLines(v.modListFont) << ""
      << ""
      << "";
    return s;
}

} // namespace core
