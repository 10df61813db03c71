#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace core {

struct AppContext;

// The library and user folders created in DataDir at start-up, in this order.
const QStringList &dataStoreFolders();

// DataDir for a roaming application-data folder: appData + "/Varnok/", or appData + "/" +
// the server configuration's install folder name + "/". A folder name that would lead
// outside appData gives nullopt.
std::optional<QString> dataDirFor(const QString &appData, const QString &installFolderName = {});

// The first start-up stage: chooses DataDir, creates its folders, loads and applies the
// settings. installFolderName comes from the server configuration file when there is one.
// Returns false when the start-up must end.
bool PrepareDataStore(AppContext &context, const QString &installFolderName = {});

} // namespace core
