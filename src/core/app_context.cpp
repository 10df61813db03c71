#include "core/app_context.h"

namespace core {

AppContext::AppContext(BuiltinSettings builtinSettings, platform::Platform platformServices,
    support::Prompter &prompterImpl, QString configFolderPath)
    : builtin(std::move(builtinSettings))
    , platform(std::move(platformServices))
    , prompter(prompterImpl)
    , configFolder(std::move(configFolderPath))
    , log(flags.AdminMode)
    , connections(net::BuiltinServer {builtin.host, quint16(builtin.port), builtin.user, builtin.password})
    , settings(*this)
    , language(*this)
{ }

} // namespace core
