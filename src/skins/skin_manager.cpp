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

QString localSkinsFolder(const core::AppContext &context)
{
    return support::makePathCaseInsensitive(context.DataDir, QStringLiteral("Skins"));
}

QString localPreview(const core::AppContext &context, const QString &name)
{
    return support::resolveCaseInsensitive(context.DataDir, ImgFolder + QLatin1Char('/') + name);
}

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

void sortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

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
    if (size <= 0)
        return false;
    const QString zip = localSkinsFolder(context) + QLatin1Char('/') + skin + QStringLiteral(".zip");
    try {
        ftp.get(folder + QLatin1Char('/') + skin + QStringLiteral(".zip"), zip);
        extractSkinArchive(context, zip, skin);
    } catch (const support::Error &) {
        removeFileIfPresent(zip);
        throw;
    }
    removeFileIfPresent(zip);
    return true;
}

} // namespace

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
    QTemporaryDir staging(cache + QStringLiteral("/.varnok-skin-XXXXXX"));
    if (!staging.isValid())
        throw support::Error(cache + QStringLiteral(": ") + staging.errorString());
    support::extractArchive(zipPath, staging.path());
    const QString wanted = skin + QStringLiteral(".wotmod");
    const QFileInfo extracted(support::resolveCaseInsensitive(staging.path(), wanted));
    if (!extracted.isFile() || extracted.isSymLink())
        throw support::Error(QFileInfo(zipPath).fileName() + QStringLiteral(" holds no ") + wanted);
    std::error_code error;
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
{ }

net::FtpConnection &SkinManager::ftp()
{
    return m_context.connections.connection(net::ConnectionId::Skins);
}

void SkinManager::connectToSkins()
{
    core::OpenAtServerRoot(m_context, net::ConnectionId::Skins);
    ftp().changeDirectory(skinsFolder());
}

QString SkinManager::skinsFolder(const QString &relative) const
{
    const QString root = m_context.ServerRoot + QStringLiteral("/SKINS");
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

// The connection stays open between choices (a choice costs its listing, not a login); a session
// the server ended meanwhile is opened again once.
void SkinManager::onServer(const std::function<void()> &step)
{
    if (ftp().isConnected()) {
        try {
            step();
            return;
        } catch (const support::Error &) {
            ftp().disconnect();
        }
    }
    connectToSkins();
    step();
}

QList<net::FtpEntry> SkinManager::listFolder(const QString &relative)
{
    QList<net::FtpEntry> entries;
    onServer([this, &relative, &entries] { entries = ftp().list(skinsFolder(relative)); });
    return entries;
}

const QList<net::FtpEntry> &SkinManager::previewListing(const QString &imgFolder)
{
    auto found = m_previewListings.find(imgFolder);
    if (found == m_previewListings.end()) {
        QList<net::FtpEntry> entries;
        try {
            entries = listFolder(imgFolder);
        } catch (const support::Error &) {
            // A folder without previews: nothing to show, which the player sees.
        }
        found = m_previewListings.insert(imgFolder, entries);
    }
    return *found;
}

// The cached copy of a description or picture, fetched when the cache lacks it or holds a
// copy of another size than the server's. Empty when the server has none.
QString SkinManager::previewFile(const QString &imgFolder, const QString &name)
{
    const QList<net::FtpEntry> &entries = previewListing(imgFolder);
    const QString local = localPreview(m_context, name);
    const net::FtpEntry *entry = findEntry(entries, name);
    const QFileInfo cached(local);
    if (cached.isFile() && (!entry || entry->size <= 0 || entry->size == cached.size()))
        return local;
    if (!entry)
        return {};
    support::makePathCaseInsensitive(m_context.DataDir, ImgFolder);
    bool fetched = false;
    onServer([&] {
        if (listedSize(ftp(), entries, skinsFolder(imgFolder), name) > 0) {
            ftp().get(skinsFolder(imgFolder) + QLatin1Char('/') + name, local);
            fetched = true;
        }
    });
    return fetched ? local : QString();
}

void SkinManager::showPictures(const QString &imgFolder, const QStringList &names, bool hideWhenAbsent)
{
    for (int n = 1; n <= names.size(); ++n) {
        QString file;
        try {
            file = previewFile(imgFolder, names.at(n - 1));
        } catch (const support::Error &error) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        }
        if (m_view && !m_view->showPicture(n, file, hideWhenAbsent) && !file.isEmpty())
            QFile::remove(file); // the next choice fetches it again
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

// Server errors inside a choice end that choice with a log line; the window stays usable.
void SkinManager::runGuarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const support::Error &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: Skin Manager: ") + error.text());
        m_context.log.requestShow();
        ftp().disconnect();
    }
}

QString SkinManager::chosenSkinPath() const
{
    if (collectionMode() || m_tank.isEmpty() || m_skin.isEmpty())
        return {};
    return SkinPath {m_country, m_type, m_tank, m_skin}.text();
}

void SkinManager::Open()
{
    if (m_view) {
        m_view->showAdminButton(m_hooks.adminPageAllowed
                ? m_hooks.adminPageAllowed()
                : m_context.adminRole == core::AdminRole::Admin || m_context.adminRole == core::AdminRole::SkinAdmin);
    }
    Favourites favourites(m_context);
    if (!favourites.exists()) {
        try {
            favourites.save();
        } catch (const support::Error &error) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        }
    }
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
    if (m_countries.isEmpty()) {
        try {
            const QString countryFile = skinsFolder(QStringLiteral("Country.txt"));
            if (ftp().size(countryFile) <= 0) {
                m_context.prompter.message(QStringLiteral("Skins DISABLED by Server Admin"));
                Close();
                return;
            }
            const QString local = localSkinsFolder(m_context) + QStringLiteral("/Country.txt");
            ftp().get(countryFile, local);
            m_countries = safeNames(support::TextFile::read(local).lines, QStringLiteral("country"));
        } catch (const support::Error &error) {
            m_context.prompter.message(QStringLiteral("Connection Error: ") + error.text());
            Close();
            return;
        }
        QStringList uploadCountries = m_countries;
        uploadCountries.removeAll(CollectionCountry);
        emit uploadCountriesChanged(uploadCountries);
        if (m_view)
            m_view->setCountries(m_countries);
    }
    if (m_view)
        m_view->showWindow();
}

void SkinManager::Close()
{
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
    if (collectionMode()) {
        runGuarded([this] {
            const QString list = skinsFolder(QStringLiteral("Collection/Collections.skin"));
            qint64 size = -1;
            onServer([this, &list, &size] { size = ftp().size(list); });
            if (size <= 0) {
                m_context.log.LogLine(QStringLiteral("ERROR: Collection.skin not found on Server"));
                m_context.log.requestShow();
                return;
            }
            const QString local = m_context.dataFile(QStringLiteral("Collections.skin"));
            ftp().get(list, local);
            m_skins = safeNames(support::TextFile::read(local).lines, QStringLiteral("collection"));
            sortNames(m_skins);
            if (m_view)
                m_view->setSkins(m_skins, m_skins.value(0));
            if (!m_skins.isEmpty())
                ChooseSkin(m_skins.first());
        });
        return;
    }
    runGuarded([this] {
        QStringList types;
        for (const net::FtpEntry &entry : listFolder(m_country)) {
            if (entry.isDirectory)
                types.append(entry.name);
        }
        types = safeNames(types, QStringLiteral("type"));
        sortNames(types);
        if (m_view)
            m_view->setTypes(types);
    });
}

void SkinManager::ChooseType(const QString &type)
{
    if (type.isEmpty() || collectionMode())
        return;
    m_type = type;
    m_tank.clear();
    m_skin.clear();
    m_skins.clear();
    clearChoiceDisplay();
    if (m_view)
        m_view->setSkins({}, {});
    runGuarded([this] {
        QStringList tanks;
        for (const net::FtpEntry &entry : listFolder(m_country + QLatin1Char('/') + m_type)) {
            if (entry.isDirectory)
                tanks.append(entry.name);
        }
        tanks = safeNames(tanks, QStringLiteral("tank"));
        sortNames(tanks);
        if (m_view)
            m_view->setTanks(tanks);
    });
}

void SkinManager::ChooseTank(const QString &tank)
{
    if (tank.isEmpty() || collectionMode())
        return;
    m_tank = tank;
    m_skin.clear();
    m_skins.clear();
    clearChoiceDisplay();
    runGuarded([this] {
        // Everything but the preview folder is a skin archive "<Skin>.zip".
        QStringList skins;
        for (const net::FtpEntry &entry : listFolder(SkinPath {m_country, m_type, m_tank, {}}.tankFolder())) {
            if (entry.name == ImgFolder || entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
                continue;
            skins.append(entry.name.chopped(std::min<qsizetype>(4, entry.name.size())));
        }
        m_skins = safeNames(skins, QStringLiteral("skin"));
        sortNames(m_skins);
        if (m_view)
            m_view->setSkins(m_skins, m_skins.value(0));
        if (!m_skins.isEmpty())
            ChooseSkin(m_skins.first());
    });
}

void SkinManager::ChooseSkin(const QString &skin)
{
    if (skin.isEmpty())
        return;
    if (collectionMode()) {
        ChooseCollection(skin);
        return;
    }
    if (m_tank.isEmpty() || !library::isSkinNamePart(skin))
        return;
    m_skin = skin;
    if (m_view) {
        m_view->showButtons(true, true);
        m_view->showEntries(false);
        m_view->setStatus(skinInstalled(m_context, skin) ? InstallStatus::Yes : InstallStatus::No);
    }
    runGuarded([this, skin] {
        const QString imgFolder = SkinPath {m_country, m_type, m_tank, {}}.tankFolder() + QLatin1Char('/') + ImgFolder;
        const QString description = previewFile(imgFolder, skin + QStringLiteral(".zip.txt"));
        QStringList lines;
        if (!description.isEmpty())
            lines = support::TextFile::read(description).lines;
        if (lines.isEmpty()) {
            m_authorLink.clear();
            if (m_view)
                m_view->setAuthor(QStringLiteral("Author: NA"));
        } else {
            m_authorLink = lines.value(1).trimmed();
            if (m_view)
                m_view->setAuthor(QStringLiteral("Author: ") + lines.first());
        }
        const QString base = skin + QStringLiteral(".zip-");
        showPictures(imgFolder, {base + "1.jpg", base + "2.jpg", base + "3.jpg"}, true);
        if (m_view)
            m_view->scrollToTop();
    });
}

QList<SkinPath> SkinManager::readCollection(const QString &name)
{
    QList<SkinPath> entries;
    const QString list = skinsFolder(QStringLiteral("Collection/") + name + QStringLiteral(".sklst"));
    if (ftp().size(list) <= 0)
        return entries;
    const QString local = localSkinsFolder(m_context) + QLatin1Char('/') + name + QStringLiteral(".sklst");
    ftp().get(list, local);
    for (const QString &line : support::TextFile::read(local).lines) {
        if (line.trimmed().isEmpty())
            continue;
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
    m_skin = name;
    m_entries.clear();
    if (m_view) {
        m_view->showEntries(true);
        m_view->showButtons(true, true);
        m_view->setEntries({});
    }
    runGuarded([this, name] {
        onServer([this, &name] { m_entries = readCollection(name); });
        QStringList texts;
        for (const SkinPath &entry : m_entries)
            texts.append(entry.text());
        if (m_view) {
            m_view->setEntries(texts);
            m_view->setStatus(allInstalled(m_context, m_entries) ? InstallStatus::Yes : InstallStatus::NotComplete);
        }
        showPictures(QStringLiteral("Collection/IMG"), {name + "1.jpg", name + "2.jpg", name + "3.jpg"}, false);
        if (m_view)
            m_view->scrollToTop();
    });
}

void SkinManager::ChooseCollectionEntry(const QString &skinPath)
{
    const std::optional<SkinPath> entry = SkinPath::parse(skinPath);
    if (!entry)
        return;
    runGuarded([this, entry] {
        const QString base = entry->skin + QStringLiteral(".zip-");
        showPictures(entry->tankFolder() + QLatin1Char('/') + ImgFolder,
            {base + "1.jpg", base + "2.jpg", base + "3.jpg"}, false);
        ftp().disconnect();
    });
}

void SkinManager::OpenAuthorLink()
{
    // The address is the author's own text: only web addresses are opened, never a program.
    const QUrl url(m_authorLink, QUrl::StrictMode);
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
    if (collectionMode())
        RemoveCollection();
    else
        RemoveSkin();
}

void SkinManager::enterBusy()
{
    m_busy = true;
    if (m_view)
        m_view->setBusy(true);
    if (m_hooks.setBusy)
        m_hooks.setBusy(true);
    m_welcomeWasVisible = m_hooks.welcomeVisible && m_hooks.welcomeVisible();
    if (m_welcomeWasVisible && m_hooks.showWelcome)
        m_hooks.showWelcome(false);
}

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
    m_busy = false;
    emit installFinished();
}

void SkinManager::InstallSkin()
{
    ftp().disconnect();
    if (m_skin.isEmpty() || m_tank.isEmpty()) {
        m_context.prompter.message(QStringLiteral("Nothing selected !"));
        return;
    }
    if (!CheckSkinsAllowed(m_context, m_library))
        return;
    enterBusy();
    const QString skin = m_skin;
    const QStringList tankSkins = m_skins;
    const QString tankFolder = SkinPath {m_country, m_type, m_tank, {}}.tankFolder();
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
    support::startWorker(
        QStringLiteral("downloadskin"), [this, &context, &connection, skin, tankSkins, tankFolder, folder] {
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
// in the cache, so a skin the server lacks never costs the installed one.
void SkinManager::finishSingleInstall(const QString &skin, const QStringList &tankSkins, const QString &tankFolder)
{
    bool installed = false;
    if (skinCached(m_context, skin)) {
        for (const QString &other : tankSkins) {
            if (other == skin || !removeFileIfPresent(skinGameFile(m_context, other)))
                continue;
            m_context.log.LogLine(
                QStringLiteral("INFO: Deleted Skin: ") + other + QStringLiteral(" because conflict with: ") + skin);
            if (m_context.flags.AdminMode)
                m_context.log.requestShow();
        }
        try {
            copySkinToGame(m_context, skin);
            installed = true;
            Favourites favourites(m_context);
            favourites.load();
            for (const QString &other : tankSkins)
                favourites.lines.removeAll(tankFolder + QLatin1Char('/') + other);
            favourites.lines.append(tankFolder + QLatin1Char('/') + skin);
            favourites.save();
        } catch (const support::Error &error) {
            m_context.log.LogLine(
                QStringLiteral("ERROR: Skin ") + skin + QStringLiteral(" not installed: ") + error.text());
            m_context.log.requestShow();
        }
    }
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
    support::startWorker(QStringLiteral("downloadcollection"), [this, &context, &connection, name] {
        QList<SkinPath> entries;
        try {
            core::OpenAtServerRoot(context, net::ConnectionId::Skins);
            support::runOnUiThread([this, name, &entries] { entries = readCollection(name); });
            QHash<QString, QList<net::FtpEntry>> tankListings; // one listing per tank folder
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const SkinPath &entry = entries.at(i);
                try {
                    if (skinInstalled(context, entry.skin))
                        continue;
                    if (!skinCached(context, entry.skin)) {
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
    removeFileIfPresent(skinGameFile(m_context, m_skin));
    if (m_view)
        m_view->setStatus(InstallStatus::No);
    removeFileIfPresent(skinCacheFile(m_context, m_skin));
    Favourites favourites(m_context);
    favourites.load();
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
    QStringList texts;
    for (const SkinPath &entry : m_entries) {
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
    if (m_view)
        m_view->setStatus(InstallStatus::NotComplete);
    afterRemoval();
}

void SkinManager::afterRemoval()
{
    m_installed.RefreshInstalledSkins();
    if (m_hooks.setBusy && !m_busy)
        m_hooks.setBusy(false);
}

} // namespace skins
