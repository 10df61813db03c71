#pragma once

#include "core/server_worker.h"
#include "net/server_write.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace core {
struct AppContext;
}

namespace admin {

// A place in the server's skin tree as the "Skins" page chose it; the parts below the last
// chosen one are empty.
struct SkinTreeChoice
{
    QString country = {}, type = {}, tank = {};
    QString file = {}; // a skin archive of the tank, "<Skin>.zip"

    // "<Country>/<Type>/<Tank>" (as far as chosen), relative to SKINS.
    QString folder() const;
};

// What a chosen skin archive shows: its pictures (local copies in DataDir/IMG, empty when the
// server has none) and author description.
struct SkinPreview
{
    std::array<QString, 3> pictures;
    QString author, authorUrl;
};

// The author drop-down before Admin/skincreators.txt exists.
QStringList PresetSkinCreators();

// The "Skins" page of the admin console: skins on and off for all players (Country.txt), the
// country list and the type and tank folders, publishing a .wotmod as <Skin>.zip, a skin's
// pictures and author description, deleting skins, and the list of known skin authors. Every
// server action runs on a worker with the page's own connection (SkinTreeAdmin), one at a time;
// results come back as signals. Names typed on the page or listed by the server become folders
// and files only when each is one safe name part; others are refused with a message (typed) or
// left out with a log line (listed). Country.txt changes on a fresh copy under the operators'
// lock, so two operators lose nothing.
class SkinTreeAdmin : public QObject
{
    Q_OBJECT
public:
    static inline const QString CountryListName = QStringLiteral("Country.txt");
    static inline const QString Placeholder = QStringLiteral("Text...");

    explicit SkinTreeAdmin(core::AppContext &context, QObject *parent = nullptr);

    bool busy() const { return m_worker.busy(); }

    // The page shown: a fresh session in SKINS ("Connect Error" when none), then skinsState
    // and, with skins on, countriesLoaded.
    void PageShown();
    // "Skins ON / OFF ?". OFF deletes Country.txt; ON fetches it, or, when the server has none
    // and countries is not empty, uploads countries as Country.txt.
    void SetSkinsOn(bool on, const QStringList &countries);
    void ReloadCountries();
    void AddCountry(const QString &name);
    void RemoveCountry(const QString &country); // the folder stays on the server

    // Choices: the folders of the choice (typesListed, tanksListed) or its entries except IMG
    // (filesListed), then a skin's preview (previewLoaded).
    void Choose(const SkinTreeChoice &choice);

    // "+" and "-" of the type and tank lists, under the chosen country (and type). A folder that
    // still holds files is refused by the server; the error is shown and the list stays.
    void AddFolder(const SkinTreeChoice &parent, const QString &name);
    void RemoveFolder(const SkinTreeChoice &choice);

    // "Upload File": the .wotmod chosen in the file dialog (cancelled: nothing happens; the
    // path field gets pathChosen) becomes <Skin>.zip beside it and in the tank folder, and,
    // unless addToLog is false, "New Skin: ..." in the server log. "ok uploaded", filesListed.
    void UploadFile(const SkinTreeChoice &tank, bool addToLog);
    // Picture n (1 to 3) of the chosen skin: "+" asks for a picture file, "-" deletes it.
    void AddPicture(const SkinTreeChoice &skin, int n);
    void RemovePicture(const SkinTreeChoice &skin, int n);
    // "Upload Author Info": IMG/<File>.txt with the author and the address; progress tells
    // "Uploade Info's" and "Upload fertig".
    void UploadAuthorInfo(const SkinTreeChoice &skin, const QString &author, const QString &authorUrl);
    // "Delete Skin": the archive with its description, pictures and version file (fileRemoved).
    void DeleteSkin(const SkinTreeChoice &skin);

    // Admin/skincreators.txt, or the presets.
    QStringList SkinCreators() const;
    void SaveSkinCreators(const QStringList &names);

    // The console closed.
    void Close() { m_worker.disconnect(); }

signals:
    void busyChanged(bool busy);
    void skinsState(bool on);
    void countriesLoaded(const QStringList &countries);
    void typesListed(const QStringList &types);
    void tanksListed(const QStringList &tanks);
    void filesListed(const QStringList &files);
    void previewLoaded(const admin::SkinPreview &preview);
    void folderAdded(const admin::SkinTreeChoice &parent, const QString &name);
    void folderRemoved(const admin::SkinTreeChoice &choice);
    void pathChosen(const QString &pathWithoutExtension);
    void pictureChanged(int n, const QString &file); // empty: deleted
    void progress(const QString &text);
    void fileRemoved(const QString &file);

private:
    QString skinsFolder(const QString &relative = {}) const;
    void openSkins(net::FtpConnection &ftp);
    QString adminFile(const QString &name) const;
    QString countryCopy() const;
    bool refuseName(const QString &name, const QString &what) const;
    bool refuseChoice(const SkinTreeChoice &choice) const;
    QStringList safeNames(const QStringList &names, const QString &where) const;
    QStringList fetchCountries(net::FtpConnection &ftp);
    QStringList changeCountries(net::FtpConnection &ftp, const net::ServerFileChange &change);
    QStringList listFiles(net::FtpConnection &ftp, const QString &tankFolder);
    void start(const QString &what, core::ServerWorker::Action action);

    core::AppContext &m_context;
    core::ServerWorker m_worker;
};

} // namespace admin
