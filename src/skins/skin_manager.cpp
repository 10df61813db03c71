/*
 * Lets the player browse the server's skins and install or remove them, singly or as collections.
 * Each choice clears the levels below it and submits its listing to a worker pool; the work runs
 * on a pool connection and hands back a closure that updates the members and the window. Installs
 * use the separate Skins connection in a worker thread, fetch into a local cache and copy from
 * there to the game folder. Open builds a fresh pool and Close destroys it, while m_busy spans an
 * install from enterBusy to leaveBusy.
 */
#include "skins/skin_manager.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/skin_path.h"
#include "net/ftp_connection.h"
#include "skins/skin_files.h"
#include "skins/skin_incompatibility.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace skins {

namespace {

const QString ImgFolder = QStringLiteral("IMG");
// Like a parallel mirror: enough to overlap the round trips of a skin's four preview files.
constexpr int BrowsingConnections = 4;

QString localSkinsFolder(const core::AppContext &context)
{
    return support::makePathCaseInsensitive(context.DataDir, QStringLiteral("Skins"));
}

// The result points into entries, so it is valid only as long as that list lives unchanged. The
// match is case-sensitive, and a folder of the same name is passed over.
const net::FtpEntry *findEntry(const QList<net::FtpEntry> &entries, const QString &name)
{
    for (const net::FtpEntry &entry : entries) {
        if (!entry.isDirectory && entry.name == name)
            return &entry;
    }
    return nullptr;
}

// The size of a file the listing names: -1 when absent; a size the listing does not tell is
// asked of the server.
qint64 listedSize(
    net::FtpConnection &ftp, const QList<net::FtpEntry> &entries, const QString &folder, const QString &name)
{
    const net::FtpEntry *entry = findEntry(entries, name);
    if (!entry)
        return -1;
    return entry->size == net::FtpEntry::UnknownSize ? ftp.size(folder + QLatin1Char('/') + name) : entry->size;
}

// Case is ignored, so "abrams" comes before "Tiger". The order matters beyond looks: ChooseCountry
// and ChooseTank select the first name of the sorted list by themselves.
void sortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// True for an empty list as well, so a caller for which "no entries" is not "installed" has to
// test for that itself.
bool allInstalled(const core::AppContext &context, const QList<SkinPath> &entries)
{
    return std::all_of(entries.cbegin(), entries.cend(),
        [&context](const SkinPath &entry) { return skinInstalled(context, entry.skin); });
}

QString notFoundLine(const QString &skin)
{
    return QStringLiteral("Skin not found on Server : ") + skin + QStringLiteral(".zip");
}

// Downloads <skin>.zip of folder (absolute) when the server has it, extracts the skin into the
// cache and deletes the archive. False when the server has no archive.
bool fetchSkin(
    const core::AppContext &context, net::FtpConnection &ftp, const QString &folder, const QString &skin, qint64 size)
{
    // Covers both the -1 that listedSize gives for an absent file and an archive of zero bytes.
    if (size <= 0)
        return false;
    const QString zip = localSkinsFolder(context) + QLatin1Char('/') + skin + QStringLiteral(".zip");
    try {
        ftp.get(folder + QLatin1Char('/') + skin + QStringLiteral(".zip"), zip, net::Download::file(size));
        extractSkinArchive(context, zip, skin);
    } catch (const support::Error &) {
        // A broken download or an archive that does not extract must not stay behind in the Skins
        // folder. The error goes on to the caller, which words the log line.
        removeFileIfPresent(zip);
        throw;
    }
    removeFileIfPresent(zip);
    return true;
}

} // namespace

// Takes exactly four parts, in the order country, type, tank, skin. "a/b/c/d" has four; "a/b/c"
// has three and "/a/b/c/d" has five, the first of them empty, so both are rejected.
std::optional<SkinPath> SkinPath::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 4 || !std::all_of(parts.cbegin(), parts.cend(), library::isSkinNamePart))
        return std::nullopt;
    return SkinPath {parts.at(0), parts.at(1), parts.at(2), parts.at(3)};
}

void extractSkinArchive(const core::AppContext &context, const QString &zipPath, const QString &skin)
{
    const QString cache = localSkinsFolder(context);
    // The archive is unpacked into a folder of its own, so only the wanted file reaches the cache;
    // the rest goes when QTemporaryDir deletes the folder on leaving the function, by exception
    // too. It lies under the Skins folder rather than the system's temporary one because the
    // rename below cannot move a file between file systems.
    QTemporaryDir staging(cache + QStringLiteral("/.varnok-skin-XXXXXX"));
    if (!staging.isValid())
        throw support::Error(cache + QStringLiteral(": ") + staging.errorString());
    support::extractArchive(zipPath, staging.path());
    const QString wanted = skin + QStringLiteral(".wotmod");
    const QFileInfo extracted(support::resolveCaseInsensitive(staging.path(), wanted));
    // isFile() follows links and is true for a link to a file, so a link is ruled out separately:
    // the rename would put the link itself into the cache.
    if (!extracted.isFile() || extracted.isSymLink())
        throw support::Error(QFileInfo(zipPath).fileName() + QStringLiteral(" holds no ") + wanted);
    std::error_code error;
    // The rename also gives the file the spelling the cache expects, whatever case the archive
    // used. The form with an error code is used so that a failure leaves as support::Error, the
    // type the callers catch.
    std::filesystem::rename(extracted.filePath().toStdString(), skinCacheFile(context, skin).toStdString(), error);
    if (error)
        throw support::Error(
            skinCacheFile(context, skin) + QStringLiteral(": ") + QString::fromStdString(error.message()));
}

SkinManager::SkinManager(
    core::AppContext &context, const library::LibraryState &library, InstalledSkinList &installed, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_library(library)
    , m_installed(installed)
{
    // Registers a question, not a value: the lambda reads m_busy at the time it is called, so
    // enterBusy and leaveBusy need not report anything to the activities.
    context.activities.add(this, [this] { return m_busy; });
}

net::FtpConnection &SkinManager::ftp()
{
    return m_context.connections.connection(net::ConnectionId::Skins);
}

void SkinManager::connectToSkins()
{
    core::OpenAtServerRoot(m_context, net::ConnectionId::Skins);
    ftp().changeDirectory(skinsFolder());
}

// Builds an absolute server path: with ServerRoot "/srv", an empty argument gives "/srv/SKINS" and
// "Collection/IMG" gives "/srv/SKINS/Collection/IMG".
QString SkinManager::skinsFolder(const QString &relative) const
{
    const QString root = m_context.ServerRoot + QStringLiteral("/SKINS");
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

net::FtpWorkerPool &SkinManager::pool()
{
    // Open normally makes the pool. This covers a call that comes while there is none, since Close
    // destroys it.
    if (!m_pool) {
        m_pool = std::make_unique<net::FtpWorkerPool>(
            ftp().settings(), skinsFolder(), BrowsingConnections, int(LaneCount));
    }
    return *m_pool;
}

// A choice at this level: what the earlier choice at it (or below) still waits for is dropped.
void SkinManager::newChoice(Lane lane)
{
    pool().supersede(lane);
    // Without this, a listing that arrives late would show the previews of the choice just left.
    // The listing itself is still stored when it comes.
    m_previewsWaitFor.clear();
    m_showWaitingPreviews = nullptr;
}

// Server errors end the choice with a log line; the window stays usable.
void SkinManager::browse(Lane lane, net::FtpWorkerPool::Work work)
{
    pool().submit(lane, std::move(work), [this](const QString &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: Skin Manager: ") + error);
        m_context.log.requestShow();
    });
}

// The safe names of the sub-folders of a folder, sorted.
void SkinManager::browseFolders(
    Lane lane, const QString &relative, const QString &what, const std::function<void(const QStringList &)> &show)
{
    // The work carries its own copy of the folder path and touches no member; the members and the
    // window are used only in the closure it returns. The other browsing work keeps the same
    // split.
    browse(lane, [this, folder = skinsFolder(relative), what, show](net::FtpConnection &ftp) {
        QStringList names;
        for (const net::FtpEntry &entry : ftp.list(folder)) {
            if (entry.isDirectory)
                names.append(entry.name);
        }
        return [this, names, what, show] {
            QStringList safe = safeNames(names, what);
            sortNames(safe);
            show(safe);
        };
    });
}

void SkinManager::requestPreviewListing(const QString &imgFolder)
{
    // A folder is asked for once: m_previewListings holds the answers and m_previewListingsAsked
    // the requests still under way.
    if (m_previewListings.contains(imgFolder) || m_previewListingsAsked.contains(imgFolder))
        return;
    m_previewListingsAsked.insert(imgFolder);
    // Kept whatever the player chooses meanwhile: it serves every later visit to the tank.
    pool().submit(
        net::FtpWorkerPool::KeptLane,
        [this, folder = skinsFolder(imgFolder), imgFolder](net::FtpConnection &ftp) {
            const QList<net::FtpEntry> entries = ftp.list(folder);
            return [this, imgFolder, entries] { previewListingArrived(imgFolder, entries); };
        },
        // A folder without previews: nothing to show, which the player sees.
        [this, imgFolder](const QString &) { previewListingArrived(imgFolder, {}); });
}

// Stores the answer and, if the current choice is waiting for this very folder, resumes its
// showPreviews. An error comes here as an empty list and is stored like any other answer, so every
// slot without a cached file then shows as absent.
void SkinManager::previewListingArrived(const QString &imgFolder, const QList<net::FtpEntry> &entries)
{
    m_previewListingsAsked.remove(imgFolder);
    m_previewListings.insert(imgFolder, entries);
    if (m_previewsWaitFor == imgFolder && m_showWaitingPreviews) {
        // The function is moved to a local and the waiting state cleared before the call, because
        // showPreviews may set that state anew, and assigning to a std::function while it runs
        // would destroy the captures it is using.
        const std::function<void()> show = std::move(m_showWaitingPreviews);
        m_previewsWaitFor.clear();
        m_showWaitingPreviews = nullptr;
        show();
    }
}

void SkinManager::showPreviews(
    const QString &imgFolder, const QString &description, const QStringList &pictures, bool hideWhenAbsent)
{
    // Without the folder's listing the call parks itself in m_showWaitingPreviews and asks for the
    // listing; previewListingArrived then makes the same call again, which gets past this point
    // because the listing is stored by then.
    const auto listing = m_previewListings.constFind(imgFolder);
    if (listing == m_previewListings.cend()) {
        for (int n = 1; n <= pictures.size(); ++n)
            presentPreview(n, {}, false); // no stale pictures of the previous choice meanwhile
        m_previewsWaitFor = imgFolder;
        m_showWaitingPreviews = [this, imgFolder, description, pictures, hideWhenAbsent] {
            showPreviews(imgFolder, description, pictures, hideWhenAbsent);
        };
        requestPreviewListing(imgFolder);
        return;
    }
    // A copy, not a reference: the fetches below carry it into the workers, while
    // previewListingArrived may insert into m_previewListings in the meantime. Qt shares the
    // list's data, so the copy costs little.
    const QList<net::FtpEntry> entries = *listing;
    if (!m_previewCache)
        m_previewCache.emplace(m_context.DataDir, ImgFolder);
    // With a description and three pictures the slots run from 0 to 3. Without one they start at
    // 1, so the author line and its link are left as they were.
    for (int slot = description.isEmpty() ? 1 : 0; slot <= pictures.size(); ++slot) {
        const QString name = slot == 0 ? description : pictures.at(slot - 1);
        const QString local = m_previewCache->path(name);
        const net::FtpEntry *entry = findEntry(entries, name);
        const qint64 cachedSize = m_previewCache->size(name);
        // A cached file is used when its size equals the listed one, and also when there is
        // nothing to compare it with: no entry, or a listed size of zero or below. A cached 5000
        // bytes against a listed 5000 is shown at once; against a listed 6200 it is fetched again.
        if (cachedSize >= 0 && (!entry || entry->size <= 0 || entry->size == cachedSize)) {
            presentPreview(slot, local, hideWhenAbsent);
            continue;
        }
        if (!entry) {
            presentPreview(slot, {}, hideWhenAbsent);
            continue;
        }
        // Empties the slot while the fetch runs. Whether an absent picture hides its slot is
        // decided only when the outcome is known, hence false here.
        presentPreview(slot, {}, false);
        // Each slot is submitted on its own, so the files can travel over several connections at
        // once. They share SkinLane, so the next skin choice supersedes them together.
        pool().submit(
            SkinLane,
            [this, folder = skinsFolder(imgFolder), entries, name, local, slot, hideWhenAbsent](
                net::FtpConnection &ftp) {
                const qint64 serverSize = listedSize(ftp, entries, folder, name);
                const bool present = serverSize > 0;
                if (present)
                    ftp.get(folder + QLatin1Char('/') + name, local, net::Download::file(serverSize));
                const bool arrived = present && QFileInfo::exists(local);
                return [this, name, arrived, local, slot, hideWhenAbsent] {
                    // The cache's record is updated here and not in the work above, so the
                    // parallel fetches never touch m_previewCache.
                    if (arrived)
                        m_previewCache->remember(name);
                    presentPreview(slot, arrived ? local : QString(), hideWhenAbsent);
                };
            },
            [this, slot, hideWhenAbsent](const QString &error) {
                m_context.log.LogLine(QStringLiteral("ERROR: ") + error);
                presentPreview(slot, {}, hideWhenAbsent);
            });
    }
    if (m_view)
        m_view->scrollToTop();
}

// Slot 0 is the description (author and link), 1 to 3 the pictures.
void SkinManager::presentPreview(int slot, const QString &file, bool hideWhenAbsent)
{
    if (slot == 0) {
        QStringList lines;
        try {
            // An empty path stands for "no description" and leaves lines empty, which shows as
            // "Author: NA" below. A file that cannot be read ends the same way, after a log line.
            if (!file.isEmpty())
                lines = support::TextFile::read(file).lines;
        } catch (const support::Error &error) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        }
        // The first line is the author and the second the link. value(1) gives an empty string for
        // a file of one line, and OpenAuthorLink takes that as no link.
        m_authorLink = lines.isEmpty() ? QString() : lines.value(1).trimmed();
        if (m_view)
            m_view->setAuthor(
                lines.isEmpty() ? QStringLiteral("Author: NA") : QStringLiteral("Author: ") + lines.first());
        return;
    }
    if (m_view && !m_view->showPicture(slot, file, hideWhenAbsent) && !file.isEmpty()) {
        QFile::remove(file); // the next choice fetches it again
        // The record has to go with the file: otherwise the remembered size could still match the
        // server's, and showPreviews would present a path that no longer exists.
        m_previewCache->forget(QFileInfo(file).fileName());
    }
}

void SkinManager::clearChoiceDisplay()
{
    if (!m_view)
        return;
    for (int n = 1; n <= 3; ++n)
        m_view->showPicture(n, {}, false);
    m_view->setStatus(InstallStatus::Unknown);
    m_view->setAuthor(QStringLiteral("Author: "));
    m_authorLink.clear();
}

// The names come from server listings and text files and later become parts of server and local
// paths, so one that isSkinNamePart rejects is left out and logged; what gives its kind for the
// message. Blank names, such as empty lines of Country.txt, go without a log line. Order and
// duplicates are kept.
QStringList SkinManager::safeNames(const QStringList &names, const QString &what)
{
    QStringList safe;
    for (const QString &name : names) {
        if (library::isSkinNamePart(name))
            safe.append(name);
        else if (!name.trimmed().isEmpty())
            m_context.log.LogLine(
                QStringLiteral("ERROR: Skipped ") + what + QStringLiteral(" with a bad name: ") + name);
    }
    return safe;
}

QString SkinManager::chosenSkinPath() const
{
    // In collection mode m_skin holds the name of a collection, which has no
    // country/type/tank/skin path.
    if (collectionMode() || m_tank.isEmpty() || m_skin.isEmpty())
        return {};
    return SkinPath {m_country, m_type, m_tank, m_skin}.text();
}

// Goes through the reasons not to open, then connects, loads the countries and only then shows the
// window. Apart from the case of a running install, each early exit calls the closed hook,
// directly or through Close.
void SkinManager::Open()
{
    // Its install runs on the skins connection: the window shows it, and nothing reconnects.
    if (m_busy) {
        if (m_view)
            m_view->showWindow();
        return;
    }
    if (m_context.activities.refuse(m_context.prompter)) {
        if (m_hooks.closed)
            m_hooks.closed();
        return;
    }
    if (m_view) {
        m_view->showAdminButton(m_hooks.adminPageAllowed
                ? m_hooks.adminPageAllowed()
                : m_context.adminRole == core::AdminRole::Admin || m_context.adminRole == core::AdminRole::SkinAdmin);
    }
    Favourites favourites(m_context);
    // Creates the favourites file when there is none. Browsing does not depend on it, so a failure
    // is only logged.
    if (!favourites.exists()) {
        try {
            favourites.save();
        } catch (const support::Error &error) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        }
    }
    // The old session is dropped first, so that the isConnected test below speaks for this attempt
    // alone.
    ftp().disconnect();
    try {
        connectToSkins();
    } catch (const support::Error &error) {
        ftp().disconnect();
        m_context.prompter.message(QStringLiteral("Connection Error: ") + error.text());
    }
    if (!ftp().isConnected()) {
        m_context.prompter.message(QStringLiteral("Not connected :("));
        // The window stays closed; the way into it must open again for the next try.
        if (m_hooks.closed)
            m_hooks.closed();
        return;
    }
    localSkinsFolder(m_context);
    // The countries are fetched once and kept across Close, so later openings skip this step. If
    // the list came out empty, the next Open asks again.
    if (m_countries.isEmpty()) {
        try {
            const QString countryFile = skinsFolder(QStringLiteral("Country.txt"));
            const qint64 size = ftp().size(countryFile);
            if (size <= 0) {
                m_context.prompter.message(QStringLiteral("Skins DISABLED by Server Admin"));
                Close();
                return;
            }
            const QString local = localSkinsFolder(m_context) + QStringLiteral("/Country.txt");
            ftp().get(countryFile, local, net::Download::text(size));
            m_countries = safeNames(support::TextFile::read(local).lines, QStringLiteral("country"));
        } catch (const support::Error &error) {
            m_context.prompter.message(QStringLiteral("Connection Error: ") + error.text());
            Close();
            return;
        }
        // CollectionCountry is taken out of the copy announced for uploads; the window gets the
        // full list.
        QStringList uploadCountries = m_countries;
        uploadCountries.removeAll(CollectionCountry);
        emit uploadCountriesChanged(uploadCountries);
        if (m_view)
            m_view->setCountries(m_countries);
    }
    m_previewCache.reset(); // read again at the first preview: files may have gone meanwhile
    // Browsing has its own connections (opened by the first choice), with this account.
    m_pool = std::make_unique<net::FtpWorkerPool>(ftp().settings(), skinsFolder(), BrowsingConnections, int(LaneCount));
    // The pool has its settings by now, so this connection is not held open while the player
    // browses. An install or a removal opens it again when it needs the server.
    ftp().disconnect();
    if (m_view)
        m_view->showWindow();
}

void SkinManager::Close()
{
    m_pool.reset();
    m_previewsWaitFor.clear();
    m_showWaitingPreviews = nullptr;
    // Requests that went down with the pool may get no answer. Left in this set, they would make
    // requestPreviewListing believe they are still under way and never ask again. Listings that
    // did arrive are kept for the next opening.
    m_previewListingsAsked.clear();
    ftp().disconnect();
    if (m_view)
        m_view->closeWindow();
    if (m_hooks.closed)
        m_hooks.closed();
}

void SkinManager::ChooseCountry(const QString &country)
{
    if (country.isEmpty())
        return;
    // Supersedes the country level before the members change, so an answer to the earlier choice
    // does not fill the lists that are cleared below.
    newChoice(CountryLane);
    m_country = country;
    m_type.clear();
    m_tank.clear();
    m_skin.clear();
    m_skins.clear();
    m_entries.clear();
    clearChoiceDisplay();
    if (m_view) {
        m_view->showButtons(false, false);
        m_view->showEntries(false);
        m_view->setCollectionMode(collectionMode());
        m_view->setTypes({});
        m_view->setTanks({});
        m_view->setSkins({}, {});
    }
    if (!collectionMode()) {
        browseFolders(CountryLane, m_country, QStringLiteral("type"), [this](const QStringList &types) {
            if (m_view)
                m_view->setTypes(types);
        });
        return;
    }
    // Collections have no type or tank level: the list file fills m_skins directly, and choosing
    // the first name fetches that collection's entries at once.
    const QString local = m_context.dataFile(QStringLiteral("Collections.skin"));
    // The return type is spelled out because the two closures returned below have different types,
    // which a deduced return type does not allow.
    browse(CountryLane,
        [this, list = skinsFolder(QStringLiteral("Collection/Collections.skin")), local](
            net::FtpConnection &ftp) -> std::function<void()> {
            const qint64 size = ftp.size(list);
            if (size <= 0) {
                return [this] {
                    m_context.log.LogLine(QStringLiteral("ERROR: Collection.skin not found on Server"));
                    m_context.log.requestShow();
                };
            }
            ftp.get(list, local, net::Download::text(size));
            const QStringList names = support::TextFile::read(local).lines;
            return [this, names] {
                m_skins = safeNames(names, QStringLiteral("collection"));
                sortNames(m_skins);
                // value(0) gives an empty string for an empty list, while first() may not be
                // called on one; hence the test before ChooseSkin.
                if (m_view)
                    m_view->setSkins(m_skins, m_skins.value(0));
                if (!m_skins.isEmpty())
                    ChooseSkin(m_skins.first());
            };
        });
}

// Clears the tank and everything under it, then lists the tanks of the new type. In collection
// mode there is no type to choose, so the call does nothing.
void SkinManager::ChooseType(const QString &type)
{
    if (type.isEmpty() || collectionMode())
        return;
    newChoice(TypeLane);
    m_type = type;
    m_tank.clear();
    m_skin.clear();
    m_skins.clear();
    clearChoiceDisplay();
    if (m_view) {
        m_view->setTanks({});
        m_view->setSkins({}, {});
    }
    browseFolders(
        TypeLane, m_country + QLatin1Char('/') + m_type, QStringLiteral("tank"), [this](const QStringList &tanks) {
            if (m_view)
                m_view->setTanks(tanks);
        });
}

// Starts two requests at once, the tank's skins and its preview listing. Whichever ends first,
// ChooseSkin copes: it uses the listing if it is there and otherwise waits for it.
void SkinManager::ChooseTank(const QString &tank)
{
    if (tank.isEmpty() || collectionMode())
        return;
    newChoice(TankLane);
    m_tank = tank;
    m_skin.clear();
    m_skins.clear();
    clearChoiceDisplay();
    if (m_view)
        m_view->setSkins({}, {});
    const QString tankFolder = SkinPath {m_country, m_type, m_tank, {}}.tankFolder();
    requestPreviewListing(tankFolder + QLatin1Char('/') + ImgFolder); // beside the tank's listing
    browse(TankLane, [this, folder = skinsFolder(tankFolder)](net::FtpConnection &ftp) {
        // Everything but the preview folder is a skin archive "<Skin>.zip".
        QStringList skins;
        for (const net::FtpEntry &entry : ftp.list(folder)) {
            if (entry.name == ImgFolder || entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
                continue;
            // Cuts off ".zip": "Panther.zip" becomes "Panther". The minimum is needed because
            // chopped() must not be given more than the length; a name of two characters becomes
            // empty, and safeNames then drops it without a log line.
            skins.append(entry.name.chopped(std::min<qsizetype>(4, entry.name.size())));
        }
        return [this, skins] {
            m_skins = safeNames(skins, QStringLiteral("skin"));
            sortNames(m_skins);
            if (m_view)
                m_view->setSkins(m_skins, m_skins.value(0));
            if (!m_skins.isEmpty())
                ChooseSkin(m_skins.first());
        };
    });
}

void SkinManager::ChooseSkin(const QString &skin)
{
    if (skin.isEmpty())
        return;
    // The same list in the window holds collections in this mode, so the choice is passed on,
    // including the automatic one made by ChooseCountry.
    if (collectionMode()) {
        ChooseCollection(skin);
        return;
    }
    if (m_tank.isEmpty() || !library::isSkinNamePart(skin))
        return;
    newChoice(SkinLane);
    m_skin = skin;
    if (m_view) {
        m_view->showButtons(true, true);
        m_view->showEntries(false);
        m_view->setStatus(skinInstalled(m_context, skin) ? InstallStatus::Yes : InstallStatus::No);
    }
    // The preview names keep the archive's extension: skin "Panther" has the description
    // "Panther.zip.txt" and the pictures "Panther.zip-1.jpg" to "Panther.zip-3.jpg".
    const QString base = skin + QStringLiteral(".zip-");
    showPreviews(SkinPath {m_country, m_type, m_tank, {}}.tankFolder() + QLatin1Char('/') + ImgFolder,
        skin + QStringLiteral(".zip.txt"), {base + "1.jpg", base + "2.jpg", base + "3.jpg"}, true);
}

// The entries of a collection's list; any thread.
QList<SkinPath> SkinManager::fetchCollection(net::FtpConnection &ftp, const QString &name) const
{
    QList<SkinPath> entries;
    const QString list = skinsFolder(QStringLiteral("Collection/") + name + QStringLiteral(".sklst"));
    const qint64 size = ftp.size(list);
    // A missing or empty list gives no entries and no error. Failures of the transfer or of
    // reading the copy leave as exceptions, which the callers handle in their own way.
    if (size <= 0)
        return entries;
    const QString local = localSkinsFolder(m_context) + QLatin1Char('/') + name + QStringLiteral(".sklst");
    ftp.get(list, local, net::Download::text(size));
    for (const QString &line : support::TextFile::read(local).lines) {
        if (line.trimmed().isEmpty())
            continue;
        // A bad line costs only itself; the rest of the collection is still used.
        if (const std::optional<SkinPath> entry = SkinPath::parse(line))
            entries.append(*entry);
        else
            m_context.log.LogLine(QStringLiteral("ERROR: Skipped collection entry with a bad path: ") + line);
    }
    return entries;
}

void SkinManager::ChooseCollection(const QString &name)
{
    if (!library::isSkinNamePart(name))
        return;
    newChoice(SkinLane);
    m_skin = name;
    m_entries.clear();
    // m_entriesOf names the collection that m_entries belongs to. It stays empty until the list
    // arrives, and RemoveCollection compares it with m_skin to learn whether m_entries can be
    // used.
    m_entriesOf.clear();
    if (m_view) {
        m_view->showEntries(true);
        m_view->showButtons(true, true);
        m_view->setEntries({});
    }
    browse(SkinLane, [this, name](net::FtpConnection &ftp) {
        const QList<SkinPath> entries = fetchCollection(ftp, name);
        return [this, name, entries] {
            m_entries = entries;
            m_entriesOf = name;
            QStringList texts;
            for (const SkinPath &entry : m_entries)
                texts.append(entry.text());
            if (m_view) {
                m_view->setEntries(texts);
                m_view->setStatus(allInstalled(m_context, m_entries) ? InstallStatus::Yes : InstallStatus::NotComplete);
            }
            // All collections share one preview folder, and their pictures have no ".zip-" part:
            // collection "Winter" shows "Winter1.jpg" to "Winter3.jpg".
            showPreviews(QStringLiteral("Collection/IMG"), {}, {name + "1.jpg", name + "2.jpg", name + "3.jpg"}, false);
        };
    });
}

// Shows the pictures of one skin within the collection. m_skin stays on the collection, so Install
// and Remove still act on the whole of it.
void SkinManager::ChooseCollectionEntry(const QString &skinPath)
{
    const std::optional<SkinPath> entry = SkinPath::parse(skinPath);
    if (!entry)
        return;
    newChoice(SkinLane);
    const QString base = entry->skin + QStringLiteral(".zip-");
    showPreviews(entry->tankFolder() + QLatin1Char('/') + ImgFolder, {},
        {base + "1.jpg", base + "2.jpg", base + "3.jpg"}, false);
}

void SkinManager::OpenAuthorLink()
{
    // The address is the author's own text: only web addresses are opened, never a program.
    const QUrl url(m_authorLink, QUrl::StrictMode);
    // The host test also stops a link written without a scheme: it parses as a mere path, has no
    // host and opens nothing.
    if (m_authorLink.isEmpty() || !url.isValid() || url.host().isEmpty())
        return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        m_context.platform.shell->open(m_authorLink);
}

void SkinManager::Install()
{
    if (collectionMode())
        InstallCollection();
    else
        InstallSkin();
}

void SkinManager::Remove()
{
    if (m_busy) { // its install holds the skins connection and the files
        m_context.prompter.message(core::Activities::refusal());
        return;
    }
    if (collectionMode())
        RemoveCollection();
    else
        RemoveSkin();
}

// Marks the start of an install. Every path after it has to end in leaveBusy, failures included,
// or m_busy stays set and both Open and Remove go on refusing.
void SkinManager::enterBusy()
{
    m_busy = true;
    if (m_view)
        m_view->setBusy(true);
    if (m_hooks.setBusy)
        m_hooks.setBusy(true);
    // Remembered before hiding, so that leaveBusy brings the welcome window back only if it was
    // visible.
    m_welcomeWasVisible = m_hooks.welcomeVisible && m_hooks.welcomeVisible();
    if (m_welcomeWasVisible && m_hooks.showWelcome)
        m_hooks.showWelcome(false);
}

// Undoes enterBusy. For a download, the worker's last step posts the call that leads here, so the
// connection is no longer in use when it is closed.
void SkinManager::leaveBusy()
{
    ftp().disconnect();
    m_installed.RefreshInstalledSkins();
    if (m_view) {
        m_view->setBusyCaption(QStringLiteral("Please wait...."));
        m_view->setBusy(false);
    }
    if (m_hooks.setBusy)
        m_hooks.setBusy(false);
    if (m_welcomeWasVisible) {
        // The welcome window comes back without its start-up sequence.
        m_context.flags.WelcomeReshown = true;
        if (m_hooks.showWelcome)
            m_hooks.showWelcome(true);
        if (m_view)
            m_view->showWindow();
    }
    // Cleared after the clean-up and before the signal, so whoever handles installFinished finds
    // the manager idle.
    m_busy = false;
    emit installFinished();
}

void SkinManager::InstallSkin()
{
    ftp().disconnect();
    // Checked before enterBusy, like the refusal below, so these returns have nothing to undo.
    if (m_skin.isEmpty() || m_tank.isEmpty()) {
        m_context.prompter.message(QStringLiteral("Nothing selected !"));
        return;
    }
    if (!CheckSkinsAllowed(m_context, m_library))
        return;
    enterBusy();
    // Copies, because m_skin and m_skins may change before the worker reports back.
    const QString skin = m_skin;
    const QStringList tankSkins = m_skins;
    const QString tankFolder = SkinPath {m_country, m_type, m_tank, {}}.tankFolder();
    // A cached skin needs no server: it goes straight to the copy step, which also ends the busy
    // state.
    if (skinCached(m_context, skin)) {
        finishSingleInstall(skin, tankSkins, tankFolder);
        return;
    }
    if (m_view)
        m_view->setStatus(InstallStatus::No);
    // downloadskin: the transfer and the extraction leave the window responsive.
    core::AppContext &context = m_context;
    net::FtpConnection &connection = ftp();
    const QString folder = skinsFolder(tankFolder);
    core::CopyAccountForWorker(context, net::ConnectionId::Skins);
    support::startWorker(
        QStringLiteral("downloadskin"), [this, &context, &connection, skin, tankSkins, tankFolder, folder] {
            // Stays empty when the fetch went well. Whatever it holds, finishSingleInstall runs
            // next, as it is what leads to leaveBusy.
            QString outcome;
            try {
                if (!connection.isConnected())
                    core::OpenAtServerRoot(context, net::ConnectionId::Skins);
                if (!fetchSkin(
                        context, connection, folder, skin, connection.size(folder + QLatin1Char('/') + skin + ".zip")))
                    outcome = notFoundLine(skin);
            } catch (const support::Error &error) {
                outcome = QStringLiteral("ERROR: Skin ") + skin + QStringLiteral(" not installed: ") + error.text();
            }
            support::runOnUiThread([this, outcome, skin, tankSkins, tankFolder] {
                if (!outcome.isEmpty()) {
                    m_context.log.LogLine(outcome);
                    m_context.log.requestShow();
                }
                finishSingleInstall(skin, tankSkins, tankFolder);
            });
        });
}

// The tank's other skins leave the game folder and the favourites only once the chosen one is
// in the game folder, so a skin the server lacks or a copy that fails never costs the installed
// one.
void SkinManager::finishSingleInstall(const QString &skin, const QStringList &tankSkins, const QString &tankFolder)
{
    bool installed = false;
    // The cache decides, not the worker's outcome. If the skin is not there, the game folder and
    // the favourites are left alone, and only the status and leaveBusy remain.
    if (skinCached(m_context, skin)) {
        try {
            copySkinToGame(m_context, skin);
            installed = true;
        } catch (const support::Error &error) {
            m_context.log.LogLine(
                QStringLiteral("ERROR: Skin ") + skin + QStringLiteral(" not installed: ") + error.text());
            m_context.log.requestShow();
        }
    }
    if (installed) {
        for (const QString &other : tankSkins) {
            // tankSkins contains the chosen skin too, and it must be passed over or the file just
            // copied would be deleted.
            if (other == skin || !removeFileIfPresent(skinGameFile(m_context, other)))
                continue;
            m_context.log.LogLine(
                QStringLiteral("INFO: Deleted Skin: ") + other + QStringLiteral(" because conflict with: ") + skin);
            if (m_context.flags.AdminMode)
                m_context.log.requestShow();
        }
        try {
            Favourites favourites(m_context);
            favourites.load();
            // Kept to avoid a needless write. With T for the tank folder, the lines T/A become T/B
            // when B replaces A, and are saved. Installing B again removes T/B and appends it; if
            // it was the last line already, nothing differs and nothing is written.
            const QStringList before = favourites.lines;
            for (const QString &other : tankSkins)
                favourites.lines.removeAll(tankFolder + QLatin1Char('/') + other);
            favourites.lines.append(tankFolder + QLatin1Char('/') + skin);
            if (favourites.lines != before || !favourites.exists())
                favourites.save();
        } catch (const support::Error &error) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
            m_context.log.requestShow();
        }
    }
    // The player may have moved on to another skin meanwhile, and the status shown then belongs to
    // that one.
    if (m_view && m_skin == skin && !collectionMode())
        m_view->setStatus(installed ? InstallStatus::Yes : InstallStatus::No);
    leaveBusy();
}

void SkinManager::InstallCollection()
{
    ftp().disconnect();
    if (m_skin.isEmpty()) {
        m_context.prompter.message(QStringLiteral("Nothing selected !"));
        return;
    }
    if (!CheckSkinsAllowed(m_context, m_library))
        return;
    enterBusy();
    const QString name = m_skin;
    core::AppContext &context = m_context;
    net::FtpConnection &connection = ftp();
    core::CopyAccountForWorker(context, net::ConnectionId::Skins);
    support::startWorker(QStringLiteral("downloadcollection"), [this, &context, &connection, name] {
        // Declared outside the try, because the closing step on the UI thread needs it after a
        // failure too. It is then empty if the list could not be fetched.
        QList<SkinPath> entries;
        try {
            core::OpenAtServerRoot(context, net::ConnectionId::Skins);
            // The list is fetched afresh instead of using m_entries, which may not have arrived
            // yet.
            entries = fetchCollection(connection, name);
            QHash<QString, QList<net::FtpEntry>> tankListings; // one listing per tank folder
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const SkinPath &entry = entries.at(i);
                // The inner try keeps a failure to its own skin: it is logged and the loop goes
                // on. The outer one catches what stops the whole collection, such as a failed
                // connection or list.
                try {
                    if (skinInstalled(context, entry.skin))
                        continue;
                    // Only a skin missing from the cache costs server traffic and a new caption; a
                    // cached one goes directly to the copy.
                    if (!skinCached(context, entry.skin)) {
                        // i counts from 0, so the third of ten entries shows "working 3 / 10".
                        const QString caption = QStringLiteral("working %1 / %2").arg(i + 1).arg(entries.size());
                        support::runOnUiThread([this, caption] {
                            if (m_view)
                                m_view->setBusyCaption(caption);
                        });
                        const QString folder = skinsFolder(entry.tankFolder());
                        if (!tankListings.contains(folder))
                            tankListings.insert(folder, connection.list(folder));
                        const QString zip = entry.skin + QStringLiteral(".zip");
                        if (!fetchSkin(context, connection, folder, entry.skin,
                                listedSize(connection, tankListings.value(folder), folder, zip))) {
                            context.log.LogLine(notFoundLine(entry.skin));
                            support::runOnUiThread([&context] { context.log.requestShow(); });
                            continue;
                        }
                    }
                    copySkinToGame(context, entry.skin);
                } catch (const support::Error &error) {
                    context.log.LogLine(QStringLiteral("ERROR: Skin ") + entry.skin + QStringLiteral(" not installed: ")
                        + error.text());
                    support::runOnUiThread([&context] { context.log.requestShow(); });
                }
            }
        } catch (const support::Error &error) {
            context.log.LogLine(
                QStringLiteral("ERROR: Collection ") + name + QStringLiteral(" not installed: ") + error.text());
            support::runOnUiThread([&context] { context.log.requestShow(); });
        }
        support::runOnUiThread([this, name, entries] {
            Favourites favourites(m_context);
            favourites.load();
            // Every entry becomes a favourite, including one whose install failed above. The test
            // keeps a path from being listed twice.
            for (const SkinPath &entry : entries) {
                if (!favourites.lines.contains(entry.text()))
                    favourites.lines.append(entry.text());
            }
            try {
                if (!entries.isEmpty())
                    favourites.save();
            } catch (const support::Error &error) {
                m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
            }
            if (m_view && m_skin == name && collectionMode()) {
                m_entries = entries;
                // The emptiness test is needed because allInstalled is true for an empty list,
                // which is what a failed fetch leaves.
                m_view->setStatus(!entries.isEmpty() && allInstalled(m_context, entries) ? InstallStatus::Yes
                                                                                         : InstallStatus::NotComplete);
            }
            leaveBusy();
        });
    });
}

void SkinManager::RemoveSkin()
{
    if (m_skin.isEmpty() || m_tank.isEmpty())
        return;
    // Its cache and favourite entry still go, but the player learns why nothing left the game.
    if (!QFileInfo::exists(skinGameFile(m_context, m_skin)))
        m_context.prompter.message(QStringLiteral("This skin is not installed: ") + m_skin);
    removeFileIfPresent(skinGameFile(m_context, m_skin));
    if (m_view)
        m_view->setStatus(InstallStatus::No);
    // With the cached copy gone too, the next install downloads the archive again instead of
    // taking the skin from the cache.
    removeFileIfPresent(skinCacheFile(m_context, m_skin));
    Favourites favourites(m_context);
    favourites.load();
    // chosenSkinPath is not empty here: skin and tank were tested above, and Remove sends
    // collection mode to RemoveCollection.
    favourites.lines.removeAll(chosenSkinPath());
    try {
        favourites.save();
    } catch (const support::Error &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
    }
    afterRemoval();
}

void SkinManager::RemoveCollection()
{
    if (m_skin.isEmpty())
        return;
    // Its list has not arrived yet, or its fetch failed: it is fetched now, so that what the
    // collection names goes.
    QList<SkinPath> entries = m_entries;
    if (m_entriesOf != m_skin) {
        try {
            connectToSkins();
            entries = fetchCollection(ftp(), m_skin);
            ftp().disconnect();
        } catch (const support::Error &error) {
            ftp().disconnect();
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
            m_context.prompter.message(
                QStringLiteral("The list of the collection %1 could not be fetched, nothing was deleted: %2")
                    .arg(m_skin, error.text()));
            // Leaves before any file is touched, and without afterRemoval, since nothing has
            // changed.
            return;
        }
    }
    QStringList texts;
    // Each skin the list names goes from the game folder and from the cache, even if another
    // collection names it too.
    for (const SkinPath &entry : entries) {
        removeFileIfPresent(skinGameFile(m_context, entry.skin));
        removeFileIfPresent(skinCacheFile(m_context, entry.skin));
        texts.append(entry.text());
    }
    Favourites favourites(m_context);
    favourites.load();
    favourites.lines.removeIf([&texts](const QString &line) { return texts.contains(line); });
    try {
        favourites.save();
    } catch (const support::Error &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
    }
    // Collections use NotComplete where a single skin uses No, as in ChooseCollection and
    // InstallCollection.
    if (m_view)
        m_view->setStatus(InstallStatus::NotComplete);
    afterRemoval();
}

void SkinManager::afterRemoval()
{
    m_installed.RefreshInstalledSkins();
    // A removal never calls enterBusy, so this only releases the hook's side. The m_busy test
    // keeps it from doing so in the middle of an install.
    if (m_hooks.setBusy && !m_busy)
        m_hooks.setBusy(false);
}

} // namespace skins
