#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace skins {

// The skin files on this computer: the game files mods/<GameVersionDir>/<Skin>.wotmod, the
// install cache DataDir/Skins/<Skin>.wotmod, and the favourites list Fav.skin. Paths in the game
// folder and the data folder are matched case-insensitively. Skin names given here are known to
// be one safe part (library::isSkinNamePart).

// Why skins cannot go into the game folder now: the game version folder (from the server's
// settings) is empty or not one plain folder name. Empty when they can. The paths below throw
// support::Error with it.
QString skinFolderRefusal(const core::AppContext &context);

QString skinGameFile(const core::AppContext &context, const QString &skin);
QString skinCacheFile(const core::AppContext &context, const QString &skin);
bool skinInstalled(const core::AppContext &context, const QString &skin);
bool skinCached(const core::AppContext &context, const QString &skin);

// Copies the cached skin over its game file; the game file is replaced in one step, so the game
// never sees half a skin. Throws support::Error.
void copySkinToGame(const core::AppContext &context, const QString &skin);

// Deletes a file when present; true when it was there.
bool removeFileIfPresent(const QString &path);

// The favourites file Fav.skin: one skin path per line, saved after every change (8-bit).
class Favourites
{
public:
    explicit Favourites(const core::AppContext &context);

    // Reads Fav.skin; a missing or unreadable file is an empty list.
    void load();
    void save() const;
    bool exists() const;
    void remove(); // deletes Fav.skin

    QStringList lines;

private:
    QString m_file;
};

// The installed-skins list (InstalledSkins): every "*.wotmod" below mods/<GameVersionDir>/ whose
// file name is also in the install cache, as file names with extension, in the order found.
// The window of "My Collection" shows it; the incompatibility check asks whether it is empty.
class InstalledSkinList : public QObject
{
    Q_OBJECT
public:
    explicit InstalledSkinList(const core::AppContext &context, QObject *parent = nullptr);

    // Rebuilds the list. UI thread.
    void RefreshInstalledSkins();
    const QStringList &InstalledSkins() const { return m_skins; }

signals:
    void changed(const QStringList &skins);

private:
    const core::AppContext &m_context;
    QStringList m_skins;
};

// "My Collection": deletes one installed skin (a file name with ".wotmod") from the game
// folder and the cache and drops every favourite of that name, whatever tank it came from.
void DeleteInstalledSkin(const core::AppContext &context, const QString &fileName);
// "Delete ALL Skins from WoT": the game files of the listed skins, the whole install cache and
// the favourites go; an empty cache folder stays.
void DeleteAllSkins(const core::AppContext &context, const QStringList &installedFileNames);

} // namespace skins
