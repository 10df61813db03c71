#pragma once

#include "library/shared_downloads.h"
#include "net/ftp_listing.h"
#include "net/ftp_worker_pool.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
}

namespace net {
class FtpConnection;
}

namespace skins {

class InstalledSkinList;

enum class InstallStatus { Unknown, Yes, No, NotComplete };

// A skin path "<Country>/<Type>/<Tank>/<Skin>" whose four parts are each one safe name.
struct SkinPath
{
    QString country, type, tank, skin;

    static std::optional<SkinPath> parse(const QString &text);
    QString tankFolder() const { return country + QLatin1Char('/') + type + QLatin1Char('/') + tank; }
    QString text() const { return tankFolder() + QLatin1Char('/') + skin; }
};

// What the skin manager logic asks of its window (TForm16). UI thread only.
class SkinManagerView
{
public:
    virtual ~SkinManagerView() = default;

    virtual void showWindow() = 0;
    virtual void closeWindow() = 0;
    virtual void showAdminButton(bool shown) = 0;
    virtual void setCountries(const QStringList &countries) = 0;
    // Collections: the type and tank lists hidden, the buttons captioned for collections.
    virtual void setCollectionMode(bool on) = 0;
    virtual void setTypes(const QStringList &types) = 0;
    virtual void setTanks(const QStringList &tanks) = 0;
    // The skin list (or the collection names) in this order; selected names the selected line.
    virtual void setSkins(const QStringList &skins, const QString &selected) = 0;
    // The entry list of a collection with its note; shown or hidden.
    virtual void setEntries(const QStringList &entries) = 0;
    virtual void showEntries(bool shown) = 0;
    virtual void showButtons(bool install, bool remove) = 0;
    virtual void setStatus(InstallStatus status) = 0;
    virtual void setAuthor(const QString &text) = 0;
    // Picture n (1 to 3) from file; an empty file shows none, and with hideWhenAbsent hides the
    // picture. False when the file could not be loaded.
    virtual bool showPicture(int n, const QString &file, bool hideWhenAbsent) = 0;
    virtual void scrollToTop() = 0;
    // The overlay over the whole window ("Please wait....", or the given caption) and the window
    // disabled while busy.
    virtual void setBusy(bool busy) = 0;
    virtual void setBusyCaption(const QString &caption) = 0;
};

// The windows around the skin manager that it does not know; unset ones are skipped.
struct SkinManagerHooks
{
    // The busy state outside the skin manager: the "My Collection" window and the welcome
    // window disabled, the small "Varnok working..." window shown.
    std::function<void(bool busy)> setBusy;
    std::function<bool()> welcomeVisible;
    std::function<void(bool shown)> showWelcome;
    // The skin manager closed: the welcome window's "Skin Manager" button on again, the welcome
    // window back when the main window is not showing.
    std::function<void()> closed;
    // Whether "Switch to Admin Page" leads anywhere; the admin console decides. Unset: the
    // admin roles "Admin" and "SkinAdmin" have it.
    std::function<bool()> adminPageAllowed;
};

// The skin manager's logic: browses the server's SKINS tree (countries, types, tanks, skins and
// collections) over its own connection, shows a skin's description and pictures from the
// preview cache DataDir/IMG, and installs and removes skins and collections in the game's
// mods/<GameVersionDir>/ folder. One skin per tank is installed at a time; installs are kept in
// the favourites (Fav.skin).
//
// Every name the server gives becomes one path part only after library::isSkinNamePart
// accepted it; others are skipped with an "ERROR: " line. A tank's preview folder is listed once
// per run: its sizes tell which descriptions and pictures exist and whether a cached copy is
// still the server's.
//
// Choices never wait for the server: listings and previews run on a few browsing connections
// (net::FtpWorkerPool), a skin's description and pictures in parallel, each shown as it arrives.
// A later choice supersedes what an earlier one still waits for.
class SkinManager : public QObject
{
    Q_OBJECT
public:
    SkinManager(core::AppContext &context, const library::LibraryState &library, InstalledSkinList &installed,
        QObject *parent = nullptr);

    void setView(SkinManagerView *view) { m_view = view; }
    void setHooks(SkinManagerHooks hooks) { m_hooks = std::move(hooks); }

    // Opening and closing the window.
    void Open();
    void Close();

    // The player's choices in the lists.
    void ChooseCountry(const QString &country);
    void ChooseType(const QString &type);
    void ChooseTank(const QString &tank);
    void ChooseSkin(const QString &skin); // a collection's name in collection mode
    void ChooseCollectionEntry(const QString &skinPath);
    void OpenAuthorLink();

    // "Install Skin" / "Install Collect." and "Delete Skin" / "Delete Collect.".
    void Install();
    void Remove();

    bool collectionMode() const { return m_country == CollectionCountry; }
    QStringList countries() const { return m_countries; }
    // The chosen skin's path, empty when none (the collection editor adds it to a collection).
    QString chosenSkinPath() const;
    QString chosenTank() const { return m_tank; }
    bool busy() const { return m_busy; }
    // Every choice's listings and previews have arrived (or were superseded).
    bool settled() const { return !m_pool || m_pool->idle(); }

    static inline const QString CollectionCountry = QStringLiteral("Collection");

signals:
    // The countries the upload window offers ("Collection" left out).
    void uploadCountriesChanged(const QStringList &countries);
    void installFinished(); // an install ended, completed or not

private:
    // The levels of choice, each superseding what the ones below it still wait for.
    enum Lane { CountryLane, TypeLane, TankLane, SkinLane, LaneCount };

    net::FtpConnection &ftp();
    void connectToSkins();
    QString skinsFolder(const QString &relative = {}) const;
    net::FtpWorkerPool &pool();
    void newChoice(Lane lane);
    void browse(Lane lane, net::FtpWorkerPool::Work work);
    void browseFolders(Lane lane, const QString &relative, const QString &what,
        const std::function<void(const QStringList &names)> &show);
    void requestPreviewListing(const QString &imgFolder);
    void previewListingArrived(const QString &imgFolder, const QList<net::FtpEntry> &entries);
    // The description (slot 0, none when empty) and pictures 1 to 3 of names: cached copies at
    // once, the rest fetched in parallel.
    void showPreviews(
        const QString &imgFolder, const QString &description, const QStringList &pictures, bool hideWhenAbsent);
    void presentPreview(int slot, const QString &file, bool hideWhenAbsent);
    void clearChoiceDisplay();
    QStringList safeNames(const QStringList &names, const QString &what);

    void ChooseCollection(const QString &name);
    QList<SkinPath> fetchCollection(net::FtpConnection &ftp, const QString &name) const;
    void InstallSkin();
    void InstallCollection();
    void RemoveSkin();
    void RemoveCollection();
    void enterBusy();
    void leaveBusy();
    void finishSingleInstall(const QString &skin, const QStringList &tankSkins, const QString &tankFolder);
    void afterRemoval();

    core::AppContext &m_context;
    const library::LibraryState &m_library;
    InstalledSkinList &m_installed;
    SkinManagerView *m_view = nullptr;
    SkinManagerHooks m_hooks;

    QStringList m_countries;
    QString m_country, m_type, m_tank, m_skin;
    QStringList m_skins; // of the chosen tank, or the collection names
    QList<SkinPath> m_entries; // of the chosen collection
    QString m_entriesOf; // the collection whose list m_entries holds; empty while none arrived
    QString m_authorLink;
    bool m_welcomeWasVisible = false;
    bool m_busy = false;
    // DataDir/IMG, read once per opening: thousands of cached previews cost no folder scan per choice.
    std::optional<library::LibraryFolder> m_previewCache;
    QHash<QString, QList<net::FtpEntry>> m_previewListings; // preview folder -> its listing, this run
    QSet<QString> m_previewListingsAsked; // on their way
    // The previews a choice shows once its preview folder's listing arrives.
    QString m_previewsWaitFor;
    std::function<void()> m_showWaitingPreviews;
    std::unique_ptr<net::FtpWorkerPool> m_pool; // while the window is open
};

using TForm16Logic = SkinManager;

// Extracts a skin archive into a staging folder and moves only <skin>.wotmod into the install
// cache DataDir/Skins; anything else the archive holds stays out. Throws support::Error when the
// archive is damaged, unsafe or lacks the skin.
void extractSkinArchive(const core::AppContext &context, const QString &zipPath, const QString &skin);

} // namespace skins
