#pragma once

#include "core/activities.h"
#include "core/builtin_settings.h"
#include "core/installation.h"
#include "core/language.h"
#include "core/runtime_log.h"
#include "core/settings_store.h"
#include "core/ui_requests.h"
#include "core/ui_texts.h"
#include "net/connection_set.h"
#include "platform/platform.h"

#include <QStringList>
#include <atomic>

namespace support {
class Prompter;
}

namespace core {

// Process-wide flags of the start-up; worker threads read some of them, hence atomic.
struct StartupFlags
{
    std::atomic_bool ConnectedFlag {false};
    std::atomic_bool ConnectionFailedFlag {false};
    std::atomic_bool ServerBlocked {false};
    std::atomic_bool AdminMode {false};
    std::atomic_bool PromptCancelled {false};
    std::atomic_bool ServerConfigLoaded {false};
    std::atomic_bool WelcomeReshown {false};
    std::atomic_bool ProgramEnding {false}; // the program was told to end; start-up steps stop
};

// The administrator role named by the first line of Admin.txt.
enum class AdminRole { None, Admin, SkinAdmin, LanguageAdmin, Other };

// The program-wide state, created once by the entry and passed to every subsystem.
// Subsystems that come later keep their own state objects beside it.
struct AppContext
{
    AppContext(BuiltinSettings builtinSettings, platform::Platform platformServices, support::Prompter &prompterImpl,
        QString configFolderPath);

    const BuiltinSettings builtin;
    platform::Platform platform;
    support::Prompter &prompter;
    const QString configFolder; // holds default.gcf and varnok.ini
    Installation installation = Installation::Standalone; // set by the entry

    StartupFlags flags;
    RuntimeLog log;
    net::ConnectionSet connections;
    UiRequests requests;
    Activities activities; // whether anything runs that other actions must not overlap
    UiTexts uiTexts;
    SettingsStore settings;
    Language language;

    QString DataDir; // ends with "/"
    QString GameDir; // without trailing separator
    QString GameVersionDir;
    QString ServerRoot = QStringLiteral("/Brelan4/Varnok");
    QStringList ServerSettings;
    QString ServerNickName;
    AdminRole adminRole = AdminRole::None;
    QString adminPassword; // expected by the admin prompt; from the server configuration

    QString dataFile(const QString &name) const { return DataDir + name; }
    // A copy that the system's package manager installed is also updated by it.
    bool installedByPackageManager() const { return installation == Installation::PackageManager; }
};

} // namespace core
