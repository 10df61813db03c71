#pragma once

#include "admin/console_action.h"
#include "net/server_write.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {
struct AppContext;
}

namespace admin {

// The two server lists with which every player's program cleans the game folder at each start:
// DeleteList.txt (files below the game folder) and versiondelete.txt (old game-version folders).
inline const QString DeleteListName = QStringLiteral("DeleteList.txt");
inline const QString VersionDeleteListName = QStringLiteral("versiondelete.txt");

// A name "Add Version" accepts: one plain Windows folder name (no separators, drive, wildcard or
// reserved character, nothing Windows would cut off at the end).
bool IsPlainVersionName(const QString &name);

// The "Delete Files on UserPC" page's server work on the console's connection. The working
// copies lie in DataDir/Admin.
class CleanUpLists : public ConsoleAction
{
    Q_OBJECT
public:
    explicit CleanUpLists(core::AppContext &context, QObject *parent = nullptr);
    ~CleanUpLists() override;

    // "Load Lists from Server": loaded follows; a list the server lacks is reported ("No
    // DeleteFile on Server found", "No Delete Version List on Server found") and comes empty.
    void Load();
    // "OK Save": the file list as DeleteList.txt ("OK"); without lines the server's list is
    // deleted, which switches the players' deletion off ("OK (DELETED LIST ON SERVER because 0
    // Lines"). When the server's list is no longer the one loaded, the operator is asked first.
    void SaveFileList(const QStringList &lines);
    // "Add Version": refused for an empty or non-plain name; the current game version (every
    // player's mods in it would go at each start) only after a question. The name joins a fresh
    // copy of the server's list; versionsChanged follows.
    void AddVersion(const QString &version);
    // "Remove selected": the version leaves a fresh copy of the server's list; the last one
    // removed deletes the list on the server ("OK (DELETED VERSION LIST ON SERVER because 0 items").
    void RemoveVersion(const QString &version);

signals:
    void loaded(const QStringList &files, const QStringList &versions);
    void fileListSaved(const QStringList &lines);
    void versionsChanged(const QStringList &versions);

private:
    QString workingCopy(const QString &name) const;
    // The server's lines of a list; empty when it has none. The copy goes to local.
    static QStringList fetch(net::FtpConnection &ftp, const QString &name, const QString &local);

    std::optional<QStringList> m_loadedFiles; // the server's file list as last loaded or saved
};

} // namespace admin
