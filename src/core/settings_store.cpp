/*
 * Moves the settings between the text files in the data folder and the values held in m_values. On
 * loading, loadAtStartup obtains the lines of Settings.txt and ApplySettings turns them into
 * values, sets GameDir and emits applied(). Saving runs the other way: aboutToSave() goes out
 * first so that listeners can put their state into the values, then the files are written from
 * them and saved() follows. GameDir is derived from the game path on both routes.
 */
#include "core/settings_store.h"

#include "core/app_context.h"
#include "core/game_paths.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace core {

SettingsStore::SettingsStore(AppContext &context)
    : m_context(context)
{ }

QString SettingsStore::settingsPath() const
{
    return m_context.dataFile(QStringLiteral("Settings.txt"));
}

void SettingsStore::WriteDefaultSettings()
{
    const QString gamePath = DetectGamePath(m_context.platform, m_context.DataDir);
    support::TextFile::write(settingsPath(), defaultSettingsLines(gamePath), support::TextEncoding::Ansi);
}

bool SettingsStore::loadAtStartup()
{
    RuntimeLog &log = m_context.log;
    // Writes the default file and reads it back; nullopt (logged) when even that fails.
    auto defaultLines = [this, &log]() -> std::optional<QStringList> {
        try {
            WriteDefaultSettings();
            return support::TextFile::read(settingsPath()).lines;
        } catch (const support::Error &) {
            log.LogLine(QStringLiteral("ERROR: Restore Setting File FAIL..."));
            return std::nullopt;
        }
    };

    std::optional<QStringList> lines;
    // Taken before a default file is written, because it picks the closing log message. A file
    // that was present but unreadable still counts as existed, so its replacement ends with the
    // INFO line.
    const bool existed = QFileInfo::exists(settingsPath());
    if (existed) {
        try {
            lines = support::TextFile::read(settingsPath()).lines;
        } catch (const support::Error &) {
            log.LogLine(QStringLiteral("ERROR: Loading Setting File --> Restoring now..."));
            QFile::remove(settingsPath());
            lines = defaultLines();
        }
    } else {
        log.LogLine(QStringLiteral("Setting File doesnt exist. Create default..."));
        lines = defaultLines();
    }
    if (!lines || !ApplySettings(*lines))
        return false;
    if (existed)
        log.LogLine(QStringLiteral("INFO: Load settings successful"));
    else
        log.appendToLastLine(QStringLiteral("OK!"));
    return true;
}

bool SettingsStore::ApplySettings(const QStringList &lines)
{
    SettingsValues &v = m_values;

    // The game path list drops empty entries for good.
    try {
        const QStringList stored = loadGamePathList(m_context.DataDir);
        QStringList paths = stored;
        paths.removeAll(QString());
        // The file is rewritten only if an entry was dropped: three stored entries with one empty
        // leave two, and 2 differs from 3.
        if (paths.size() != stored.size())
            saveGamePathList(m_context.DataDir, paths);
        // Reached only when loading and any rewrite succeeded; an error keeps the earlier list and
        // the start-up goes on.
        v.gamePaths = paths;
    } catch (const support::Error &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
    }

    // Hidden categories are kept as stored until the category list says otherwise, so a save
    // before the categories are known does not forget them.
    const QString hidden = m_context.dataFile(QStringLiteral("dCats.txt"));
    if (QFileInfo::exists(hidden)) {
        try {
            v.hiddenCategories = support::TextFile::read(hidden).lines;
            v.hiddenCategories.removeAll(QString());
        } catch (const support::Error &error) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        }
    }

    for (int i = 0; i < lines.size(); ++i)
        m_context.language.LoadLanguageChoice(lines, i);
    const auto error = applySettingsLines(lines, v);
    // A bad line is not reported yet: the values before it are already in v, so GameDir and the
    // listeners are brought up to date first.
    m_context.GameDir = localGameDir(m_context.platform, v.gamePath);
    emit applied();
    if (error) {
        m_context.prompter.message(*error, support::Prompter::Kind::Error);
        return false;
    }
    return true;
}

void SettingsStore::SaveSettings()
{
    emit aboutToSave();
    SettingsValues &v = m_values;
    m_context.GameDir = localGameDir(m_context.platform, v.gamePath);
    const QString dataDir = m_context.DataDir;

    support::TextFile::write(settingsPath(), buildSettingsLines(v), support::TextEncoding::Utf16LE);

    const QString hidden = m_context.dataFile(QStringLiteral("dCats.txt"));
    // No hidden categories means no file; ApplySettings reads dCats.txt only when it exists.
    if (v.hiddenCategories.isEmpty())
        QFile::remove(hidden);
    else
        support::TextFile::write(hidden, v.hiddenCategories, support::TextEncoding::Utf16LE);

    // A new path is added to the list as it stands on disk, then read back so that memory holds
    // what the file holds.
    if (!v.gamePath.isEmpty() && !v.gamePaths.contains(v.gamePath)) {
        QStringList paths = loadGamePathList(dataDir);
        paths.append(v.gamePath);
        saveGamePathList(dataDir, paths);
        v.gamePaths = loadGamePathList(dataDir);
    }
    emit saved();
}

} // namespace core
