/*
 * Builds the program-wide state, then sends configuration problems and the connections' reports to
 * the runtime log.
 */
#include "core/app_context.h"

namespace core {

// Members are initialised in the order the header declares them: flags must precede log, and
// builtin must precede connections, which reads the member because the parameter has been moved
// from.
AppContext::AppContext(BuiltinSettings builtinSettings, platform::Platform platformServices,
    support::Prompter &prompterImpl, QString configFolderPath)
    : builtin(std::move(builtinSettings))
    , platform(std::move(platformServices))
    , prompter(prompterImpl)
    , configFolder(std::move(configFolderPath))
    , log(flags.AdminMode)
    , connections(net::BuiltinServer {builtin.host, quint16(builtin.port), builtin.user, builtin.password, builtin.tls,
          builtin.caFile, builtin.pinnedPublicKey})
    , settings(*this)
    , language(*this)
{
    for (const QString &problem : builtin.problems)
        log.LogLine(QStringLiteral("ERROR: ") + problem);
    connections.setLimitReport([this](const QString &line) { log.LogLine(line); });
    connections.setMisuseReport([this](const QString &line) { log.LogLine(line); });
}

} // namespace core
