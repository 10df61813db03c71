#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
class InstallView;
class InstallEngine;
} // namespace library

namespace presets {

class Presets;

// The parts of the data folder a Varnok Config (.VNC) carries: the player's XVM and option
// choices and the list of the last install.
extern const QString XvmChoicesFolder; // "NewXVMconfig"
extern const QString OptionChoicesFolder; // "MyConfig"
extern const QString LastUserInstallFile; // "LastUserInstall.txt"

// True for an entry name of a .VNC that belongs to one of those parts.
bool isConfigEntry(const QString &entryName);

// Steps that belong to the windows around the transfer; unset ones are skipped. UI thread.
struct ConfigTransferHooks
{
    std::function<void(bool shown)> showBusy; // the "Varnok working..." overlay
};

// The tester's export and import of the player's configuration: a zip of the choices and the
// last install list, and its way back, which re-applies every listed mod's choices and
// installs the mods. UI thread only; the prompter shows the pickers and messages.
class ConfigTransfer
{
public:
    ConfigTransfer(core::AppContext &context, library::LibraryState &state, library::InstallView &mainWindow,
        library::InstallEngine &installEngine, Presets &presets, ConfigTransferHooks hooks = {});

    // "Export actual config!": false when cancelled or failed (the failure was shown).
    bool ExportConfig();
    // "Import / Install Config!": deleteFirst is "Delete exisitng Varnok Files first". True when
    // the install of the listed mods was started.
    bool ImportConfig(bool deleteFirst);

private:
    QStringList queueLastInstall(const QStringList &lines);
    QString dataPath(const QString &relative) const;

    core::AppContext &m_context;
    library::LibraryState &m_state;
    library::InstallView &m_main;
    library::InstallEngine &m_install;
    Presets &m_presets;
    ConfigTransferHooks m_hooks;
};

} // namespace presets
