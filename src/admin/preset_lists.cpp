/*
 * Runs the console's preset operations as named server actions and hands their results back as
 * signals. Each server method copies its arguments into a lambda and passes it to run(), which
 * opens the server and gives the lambda a fresh publisher. The lambda does the server work and
 * returns a Report, whose closure emits the signals and is the only place that changes
 * m_loadedDescriptions; an empty Report emits nothing. That map carries a preset's description
 * from selection to a later save. The notice methods bypass this path.
 */
#include "admin/preset_lists.h"

#include "core/app_context.h"
#include "presets/preset_publisher.h"

namespace admin {

PresetLists::PresetLists(core::AppContext &context, QObject *parent)
    : ConsoleAction(context, parent)
{ }

PresetLists::~PresetLists()
{
    // Has to happen here, while m_loadedDescriptions still exists: a running action holds this,
    // and its Report may write to the map. The base destructor would run after the members are
    // gone.
    waitUntilIdle();
}

void PresetLists::run(const QString &name, std::function<Report(presets::PresetPublisher &)> action)
{
    start(name, [this, action = std::move(action)](net::FtpConnection &) {
        openServer();
        presets::PresetPublisher publisher(m_context, net::ConnectionId::Admin);
        return action(publisher);
    });
}

void PresetLists::LoadList()
{
    run(QStringLiteral("LoadPresetList"), [this](presets::PresetPublisher &p) {
        const QStringList names = p.loadList();
        return Report([this, names] { emit listChanged(names); });
    });
}

void PresetLists::AddPreset(const QStringList &list, const QString &name)
{
    run(QStringLiteral("AddPreset"), [this, list, name](presets::PresetPublisher &p) {
        QStringList names = list;
        // The publisher works on the local copy, and that same copy goes out with listChanged. On
        // false the caller's list stays as it was and no signal follows.
        if (!p.addPreset(names, name))
            return Report();
        return Report([this, names] { emit listChanged(names); });
    });
}

void PresetLists::RemovePreset(const QStringList &list, const QString &name, const QStringList &modNumbers)
{
    run(QStringLiteral("RemovePreset"), [this, list, name, modNumbers](presets::PresetPublisher &p) {
        QStringList names = list;
        if (!p.removePreset(names, name, modNumbers))
            return Report();
        return Report([this, names, name] {
            // Without this, a new preset of the same name would be saved against the removed one's
            // description.
            m_loadedDescriptions.remove(name);
            emit presetRemoved(name);
            emit listChanged(names);
        });
    });
}

void PresetLists::SelectPreset(const QString &name)
{
    run(QStringLiteral("SelectPreset"), [this, name](presets::PresetPublisher &p) {
        const presets::PresetPublisher::Preset preset = p.selectPreset(name);
        return Report([this, name, preset] {
            m_loadedDescriptions.insert(name, preset.description);
            emit presetSelected(name, preset.modNumbers, preset.description);
        });
    });
}

void PresetLists::SaveModList(const QString &name, const QStringList &modNumbers)
{
    run(QStringLiteral("SavePresetMods"), [name, modNumbers](presets::PresetPublisher &p) {
        p.saveModList(name, modNumbers);
        return Report();
    });
}

void PresetLists::LoadActiveMods(const QString &name)
{
    run(QStringLiteral("LoadActiveMods"), [this, name](presets::PresetPublisher &p) {
        const QStringList mods = p.loadActiveMods(name);
        return Report([this, name, mods] { emit activeModsSaved(name, mods); });
    });
}

void PresetLists::UploadAllChoices(const QString &name)
{
    run(QStringLiteral("UploadAllChoices"), [name](presets::PresetPublisher &p) {
        p.uploadAllChoices(name);
        return Report();
    });
}

void PresetLists::UploadChoiceFile(const QString &name, const QString &modNumber, const QString &file)
{
    run(QStringLiteral("UploadChoiceFile"), [name, modNumber, file](presets::PresetPublisher &p) {
        p.uploadChoiceFile(name, modNumber, file);
        return Report();
    });
}

void PresetLists::UploadXvmChoices(const QString &name, const QString &config)
{
    run(QStringLiteral("UploadPresetXvm"), [name, config](presets::PresetPublisher &p) {
        p.uploadXvmChoices(name, config);
        return Report();
    });
}

void PresetLists::DeleteXvmChoices(const QString &name)
{
    run(QStringLiteral("DeletePresetXvm"), [name](presets::PresetPublisher &p) {
        p.deleteXvmChoices(name);
        return Report();
    });
}

void PresetLists::SaveDescription(const QString &name, const QStringList &lines)
{
    // Looked up before the action starts, so the lambda carries its own copy and doesn't touch the
    // map. nullopt means no description is on record for the name; a preset selected with an empty
    // description gives an empty list instead.
    const std::optional<QStringList> loaded
        = m_loadedDescriptions.contains(name) ? std::optional(m_loadedDescriptions.value(name)) : std::nullopt;
    run(QStringLiteral("SavePresetInfo"), [this, name, lines, loaded](presets::PresetPublisher &p) {
        if (!p.saveDescription(name, lines, loaded))
            return Report();
        // Only a successful save moves the record on: after loading "a" and saving "b", the next
        // save passes "b" as loaded; had the save failed, it would still pass "a".
        return Report([this, name, lines] { m_loadedDescriptions.insert(name, lines); });
    });
}

void PresetLists::CheckMissingMods(const QStringList &modNumbers)
{
    run(QStringLiteral("CheckPresetMods"), [this, modNumbers](presets::PresetPublisher &p) {
        const QStringList result = p.checkMissingMods(modNumbers);
        return Report([this, result] { emit checked(result); });
    });
}

QString PresetLists::loadNotice() const
{
    // Called directly, without run(), so it doesn't open the server and the result returns to the
    // caller at once.
    return presets::PresetPublisher(m_context).loadNotice();
}

void PresetLists::saveNotice(const QString &text) const
{
    presets::PresetPublisher(m_context).saveNotice(text);
}

} // namespace admin
