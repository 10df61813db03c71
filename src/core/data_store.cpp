#include "core/data_store.h"

#include "core/app_context.h"
#include "support/safe_path.h"

#include <QDir>

namespace core {

const QStringList &dataStoreFolders()
{
    static const QStringList folders = {"IMG",      "Files",    "ZIP",          "INF_INFO", "INF_FILES",
                                        "INF_ACTIVE", "MyConfig", "NewXVMconfig", "TXT"};
    return folders;
}

std::optional<QString> dataDirFor(const QString &appData, const QString &installFolderName)
{
    const QString name = installFolderName.isEmpty() ? QStringLiteral("Varnok") : installFolderName;
    const auto joined = support::safeJoin(appData, name);
    if (!joined)
        return std::nullopt;
    return *joined + QLatin1Char('/');
}

bool PrepareDataStore(AppContext &context, const QString &installFolderName)
{
    context.uiTexts.reset();
    context.log.requestShow();
    context.ServerNickName.clear();

    const QString appData = context.platform.folders->appData();
    auto dataDir = dataDirFor(appData, installFolderName);
    if (!dataDir) {
        context.log.LogLine(QStringLiteral("INFO: Loacal Directory Error. Use default Varnok Directory"));
        dataDir = dataDirFor(appData);
    }
    context.DataDir = *dataDir;

    QDir root;
    for (const QString &folder : QStringList{QString()} + dataStoreFolders()) {
        if (!root.mkpath(context.DataDir + folder)) {
            context.log.LogLine(QStringLiteral("ERROR: Cannot create folder ") + context.DataDir + folder);
            return false;
        }
    }

    if (!context.settings.loadAtStartup())
        return false;
    if (!context.settings.values().logByStartup)
        context.log.requestHide();
    return true;
}

} // namespace core
