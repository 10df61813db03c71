#pragma once

#include <QList>
#include <QString>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace library {

struct LibraryState;

// The size of one folder that the cleaning page offers to clean, keyed by the caption of its
// check box there ("Game mods Folder", ...).
struct CleaningFolderSize
{
    QString caption;
    qint64 bytes = 0;
};

// The start-up maintenance lists of the server, applied to the game folder and the player's
// saved choices at every start while the server offers them. Every line comes from the server:
// a path that would leave the game folder, a version that is not a plain folder name and a key
// that is not a plain file name are skipped.

// DeleteList.txt: the listed files (relative to the game folder) are deleted.
void ProcessDeleteList(core::AppContext &context, net::FtpConnection &ftp);
// versiondelete.txt: mods\<version> and res_mods\<version> are deleted with their content.
void ProcessVersionDelete(core::AppContext &context, net::FtpConnection &ftp);
// ConfigUpdateNew.txt: each line not yet in ConfigUpdateOld.txt resets the saved choices of its
// key (MyConfig\<key>.opt3, NewXVMconfig\<key>.gxc) once; the new list then becomes the old one.
void ProcessConfigUpdate(core::AppContext &context, net::FtpConnection &ftp);

// The sizes of the game's mods, res_mods, cache, screenshot and replay folders (all files below
// them; folders whose name starts with a dot are not entered; a missing folder counts 0).
QList<CleaningFolderSize> CleaningFolderSizes(const core::AppContext &context);
// " (" + bytes / 1000000 + " MB)", appended to the check box captions.
QString folderSizeSuffix(qint64 bytes);

// The lists above on the main connection (connected first when needed), then the folder sizes.
// A failing step ends the lists with an "ERROR: " log line; the caller goes on with the
// synchronisation either way, so a broken list never keeps the library from being updated.
QList<CleaningFolderSize> StartupMaintenance(core::AppContext &context, LibraryState &state);

} // namespace library
