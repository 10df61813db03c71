#pragma once

#include "admin/console_action.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace core {
struct AppContext;
}

namespace presets {
class PresetPublisher;
}

namespace admin {

// The "Preset" page's server work: the presets' publishing calls, each run on a worker with the
// console's connection. Results come as signals; messages as the publishing calls give them.
class PresetLists : public ConsoleAction
{
    Q_OBJECT
public:
    explicit PresetLists(core::AppContext &context, QObject *parent = nullptr);
    ~PresetLists() override;

    void LoadList(); // listChanged
    void AddPreset(const QStringList &list, const QString &name); // listChanged when added
    // listChanged and presetRemoved when removed.
    void RemovePreset(const QStringList &list, const QString &name, const QStringList &modNumbers);
    void SelectPreset(const QString &name); // presetSelected
    void SaveModList(const QString &name, const QStringList &modNumbers);
    void LoadActiveMods(const QString &name); // activeModsSaved
    void UploadAllChoices(const QString &name);
    void UploadChoiceFile(const QString &name, const QString &modNumber, const QString &file);
    void UploadXvmChoices(const QString &name, const QString &config);
    void DeleteXvmChoices(const QString &name);
    // Asks first when the server's description is no longer the one this page loaded.
    void SaveDescription(const QString &name, const QStringList &lines);
    void CheckMissingMods(const QStringList &modNumbers); // checked

    // "ADMIN TEXTBOX for Notice": Admin/AdminInfoMemo.txt.
    QString loadNotice() const;
    void saveNotice(const QString &text) const;

signals:
    void listChanged(const QStringList &names);
    void presetRemoved(const QString &name);
    void presetSelected(const QString &name, const QStringList &modNumbers, const QStringList &description);
    void activeModsSaved(const QString &name, const QStringList &modNumbers);
    void checked(const QStringList &result);

private:
    void run(const QString &name, std::function<Report(presets::PresetPublisher &)> action);

    QHash<QString, QStringList> m_loadedDescriptions; // by preset, as last loaded or saved here
};

} // namespace admin
