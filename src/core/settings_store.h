#pragma once

#include "core/settings.h"

#include <QObject>

namespace core {

struct AppContext;

// Settings.txt, dCats.txt and wotpaths.txt on disk, and the current values in memory.
// Windows show the values when applied() fires and write their state back on aboutToSave().
class SettingsStore : public QObject
{
    Q_OBJECT
public:
    explicit SettingsStore(AppContext &context);

    SettingsValues &values() { return m_values; }
    const SettingsValues &values() const { return m_values; }

    QString settingsPath() const;

    // Loads Settings.txt (writing the default file first when there is none, or when the file
    // cannot be read) and applies it. Returns false when the start-up must end: the default
    // file could not be restored, or a value could not be applied (the error has been shown).
    bool loadAtStartup();

    // Writes the values to Settings.txt (UTF-16), dCats.txt and wotpaths.txt.
    void SaveSettings();

    // Replaces Settings.txt with the default file (8-bit), detecting the game path.
    void WriteDefaultSettings();

signals:
    void applied();
    void aboutToSave();
    void saved();

private:
    bool ApplySettings(const QStringList &lines);

    AppContext &m_context;
    SettingsValues m_values;
};

} // namespace core
