#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace core {

struct AppContext;

// The library and user folders created in DataDir at start-up, in this order.
const QStringList &dataStoreFolders();

// DataDir for a roaming application-data folder: appData + "/Varnok/", or appData + "/" +
// the server configuration's install folder name + "/". A folder name that would lead
// outside appData gives nullopt.
std::optional<QString> dataDirFor(const QString &appData, const QString &installFolderName = {});

// How the first start-up stage asks the user.
struct DataStoreHooks
{
    // Shows the server password prompt and waits until the typed text equals expected;
    // false when the user gave up. Unset: a protected server cannot be entered.
    std::function<bool(const QString &expected)> askServerPassword;
    // Makes this program the only one on the data folder; false when another program has it
    // (and was asked to come forward). Unset: no check.
    std::function<bool(const QString &dataDir)> claimDataFolder;
};

enum class PrepareResult {
    Ready, // go on with the start-up
    Stopped, // the start-up ends here; the error has been shown or logged
    EndProgram, // the user gave up at the server password prompt, or another program has the folder
};

// The first start-up stage: reads the server configuration (default.gcf in the configuration
// folder) when there is one, chooses DataDir, creates its folders, applies the configuration
// to the main connection and loads and applies the settings.
PrepareResult PrepareDataStore(AppContext &context, const DataStoreHooks &hooks = {});

} // namespace core
