// default.gcf: read from the configuration folder, then written again and read back, which must
// give the same configuration; and the field scrambler on the input as text.
#include "fuzz_check.h"

#include "core/runtime_log.h"
#include "core/server_config.h"
#include "support/error.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

bool same(const core::ServerConfig &a, const core::ServerConfig &b)
{
    return a.host == b.host && a.port == b.port && a.user == b.user && a.password == b.password
        && a.serverRoot == b.serverRoot && a.protection == b.protection && a.adminPassword == b.adminPassword
        && a.transportSecurity == b.transportSecurity && a.installFolderName == b.installFolderName
        && a.nickName == b.nickName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    // Holds for any text, including the replacement characters that fromUtf8 puts in place of
    // invalid bytes.
    FUZZ_CHECK(core::ServerFieldUnscramble(core::ServerFieldScramble(text)) == text);

    // One folder serves the whole run; writeFile truncates, so a short input keeps no tail of a
    // longer one before it.
    static const QTemporaryDir folder;
    fuzz::writeFile(QDir(folder.path()).filePath(QLatin1String(core::ServerConfigFileName)), input);

    const std::atomic_bool adminMode {false};
    core::RuntimeLog log(adminMode);
    std::optional<core::ServerConfig> config;
    try {
        config = core::readServerConfigFile(folder.path(), log);
    } catch (const support::Error &) {
        // Refusing the file with support::Error is a valid outcome; another kind of exception
        // would escape and end the run.
        return 0;
    }
    FUZZ_CHECK(config && config->port >= 1 && config->port <= 65535);
    // Stands outside the try on purpose of the check: lines built from an accepted configuration
    // must parse, so an error here ends the run.
    const core::ServerConfig reread = core::parseServerConfig(core::buildServerConfigLines(*config), log);
    FUZZ_CHECK(same(*config, reread));
    return 0;
}
