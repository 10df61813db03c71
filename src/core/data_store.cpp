/*
 * Picks the folder that holds the program's data, creates the tree below it, and then brings the
 * configured server and the settings into effect. PrepareDataStore drives the whole sequence and
 * leaves its results in AppContext for later stages. The order matters: DataDir must be set before
 * the folders are made and claimed, and the claim comes before the connection is touched. A step
 * that fails ends the sequence early with a PrepareResult other than Ready.
 */
#include "core/data_store.h"

#include "core/app_context.h"
#include "core/server_config.h"
#include "core/server_link.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"

#include <QDir>

namespace core {

const QStringList &dataStoreFolders()
{
    static const QStringList folders
        = {"IMG", "Files", "ZIP", "INF_INFO", "INF_FILES", "INF_ACTIVE", "MyConfig", "NewXVMconfig", "TXT"};
    return folders;
}

std::optional<QString> dataDirFor(const QString &appData, const QString &installFolderName)
{
    const QString name = installFolderName.isEmpty() ? QStringLiteral("Varnok") : installFolderName;
    const auto joined = support::safeJoin(appData, name);
    if (!joined)
        return std::nullopt;
    // The trailing slash lets callers append a relative name directly, as PrepareDataStore does
    // with DataDir + folder.
    return *joined + QLatin1Char('/');
}

namespace {

// Points the main connection at the configured server and asks for the server password when
// the server is protected.
PrepareResult applyServerConfig(AppContext &context, const ServerConfig &config, const DataStoreHooks &hooks)
{
    // Lowered first so that it stays false when the reconnect below fails and the function returns
    // Stopped.
    context.flags.ServerConfigLoaded = false;
    context.log.LogLine(QStringLiteral("INFO: Found serverconfig (default.gcf)"));
    net::FtpConnection &main = context.connections.main();
    main.setHost(config.host);
    main.setPort(quint16(config.port));
    main.setUser(config.user);
    main.setPassword(config.password);
    main.setTlsMode(config.transportSecurity == TransportSecurity::Explicit ? net::TlsMode::Explicit
            : config.transportSecurity == TransportSecurity::Implicit       ? net::TlsMode::Implicit
                                                                            : net::TlsMode::None);
    context.ServerRoot = config.serverRoot;
    context.adminPassword = config.adminPassword;
    context.ServerNickName = config.nickName;

    // The start-up connected with the built-in server; go over to the configured one.
    if (main.isConnected()) {
        // An open session still belongs to the previous host, so it is dropped and ConnectMain
        // opens one with the values just set. Without an open session nothing is connected here.
        main.disconnect();
        if (!ConnectMain(context, net::FallbackVariant::FV))
            return PrepareResult::Stopped;
    }

    if (config.isProtected()) {
        context.flags.ServerConfigLoaded = true;
        context.flags.PromptCancelled = false;
        // The hook is tested before it is called because calling an empty std::function throws; an
        // unset hook therefore counts as giving up.
        if (!hooks.askServerPassword || !hooks.askServerPassword(config.protection))
            return PrepareResult::EndProgram;
    }
    context.flags.ServerConfigLoaded = true;
    context.log.LogLine(QStringLiteral("INFO: Load serverconfig successful"));
    return PrepareResult::Ready;
}

} // namespace

PrepareResult PrepareDataStore(AppContext &context, const DataStoreHooks &hooks)
{
    context.uiTexts.reset();
    context.log.requestShow();
    // Stays empty unless a configuration supplies a nickname later.
    context.ServerNickName.clear();

    std::optional<ServerConfig> config;
    try {
        config = readServerConfigFile(context.configFolder, context.log);
    } catch (const support::Error &error) {
        context.prompter.message(error.text(), support::Prompter::Kind::Error);
        return PrepareResult::Stopped;
    }

    const QString appData = context.platform.folders->appData();
    std::optional<QString> dataDir = dataDirFor(appData);
    if (config) {
        // An absent folder name gives nullopt here and so the logged fallback, while a present but
        // empty one already means "Varnok" inside dataDirFor and logs nothing.
        dataDir = config->installFolderName ? dataDirFor(appData, *config->installFolderName) : std::nullopt;
        if (!dataDir) {
            context.log.LogLine(QStringLiteral("INFO: Loacal Directory Error. Use default Varnok Directory"));
            dataDir = dataDirFor(appData);
        }
    }
    context.DataDir = *dataDir;

    QDir root;
    // The empty entry comes first and stands for DataDir itself. mkpath also succeeds for a folder
    // that exists, so later starts pass through this loop unchanged.
    for (const QString &folder : QStringList {QString()} + dataStoreFolders()) {
        if (!root.mkpath(context.DataDir + folder)) {
            context.log.LogLine(QStringLiteral("ERROR: Cannot create folder ") + context.DataDir + folder);
            return PrepareResult::Stopped;
        }
    }
    // Two programs would synchronise and install into one library at the same time.
    if (hooks.claimDataFolder && !hooks.claimDataFolder(context.DataDir)) {
        context.log.LogLine(QStringLiteral("INFO: Varnok already runs on ") + context.DataDir);
        context.DataDir.clear(); // not this program's folder: it writes nothing there
        return PrepareResult::EndProgram;
    }

    if (config) {
        // Placed after the claim, so a program that lost the folder neither reconnects nor asks
        // for a password.
        const PrepareResult applied = applyServerConfig(context, *config, hooks);
        if (applied != PrepareResult::Ready)
            return applied;
    }

    if (!context.settings.loadAtStartup())
        return PrepareResult::Stopped;
    // The log was asked to show at the beginning and is hidden only at this point, so each early
    // return above leaves its messages visible.
    if (!context.settings.values().logByStartup)
        context.log.requestHide();
    return PrepareResult::Ready;
}

} // namespace core
