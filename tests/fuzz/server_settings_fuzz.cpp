// Setting_Server.txt as the start-up reads it: the value lines by number, and the game version
// line, which names a folder inside the game's mods and res_mods.
#include "fuzz_check.h"

#include "core/server_settings.h"
#include "support/error.h"
#include "support/safe_path.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QLatin1String(core::ServerSettingsFileName));
    fuzz::writeFile(path, fuzz::bytes(data, size));

    const QStringList settings = core::loadServerSettings(path);
    for (int line = 0; line <= core::RaceModVersionLine + 1; ++line) {
        try {
            FUZZ_CHECK(core::serverSetting(settings, line) == settings.at(line));
        } catch (const support::Error &) {
            FUZZ_CHECK(line >= settings.size());
        }
    }
    if (settings.size() > core::GameVersionLine) {
        const QString versionFolder = QStringLiteral("res_mods/") + settings.at(core::GameVersionLine);
        if (const std::optional<QString> joined = support::safeJoin(QStringLiteral("/game"), versionFolder)) {
            const QString clean = QDir::cleanPath(*joined);
            FUZZ_CHECK(clean == QLatin1String("/game/res_mods") || clean.startsWith(QLatin1String("/game/res_mods/")));
        }
    }
    return 0;
}
