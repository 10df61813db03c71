#include "platform/linux_known_folders.h"
#include "platform/linux_processes.h"
#include "platform/linux_shell.h"
#include "platform/qt_media.h"
#include "platform/wine_prefix.h"
#include "platform/wine_registry.h"

namespace platform {

Platform Platform::create(const Options &options)
{
    const QString prefix = winePrefix();
    Platform platform;
    // The folders read the registry and the processes map paths through the folders; the
    // members are destroyed in reverse order, so each outlives its users.
    platform.registry = std::make_unique<WineRegistry>(prefix);
    platform.folders = std::make_unique<LinuxKnownFolders>(prefix, *platform.registry);
    platform.processes = std::make_unique<LinuxProcesses>(*platform.folders);
    platform.shell = std::make_unique<LinuxShell>(options.runner, prefix);
    platform.media = std::make_unique<QtMedia>();
    return platform;
}

} // namespace platform
