#include "admin/skin_tree_admin.h"

#include "admin/server_log_book.h"
#include "core/app_context.h"
#include "library/skin_path.h"
#include "net/ftp_connection.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace admin {

using support::Error;

namespace {

const QString ImgFolder = QStringLiteral("IMG");
const QString WotmodSuffix = QStringLiteral(".wotmod");

void sortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// A server command whose failure does not matter (a folder already there, a file already
// gone); a lost connection still ends the action.
template <class Command> void ignoringErrors(net::FtpConnection &ftp, Command command)
{
    try {
        command();
    } catch (const Error &) {
        if (!ftp.isConnected())
            throw;
    }
}

QString pictureName(const QString &file, int n)
{
    return ImgFolder + QLatin1Char('/') + file + QStringLiteral("-%1.jpg").arg(n);
}

} // namespace

QString SkinTreeChoice::folder() const
{
    QStringList parts;
    for (const QString &part : {country, type, tank}) {
        if (part.isEmpty())
            break;
        parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

QStringList PresetSkinCreators()
{
    return {QStringLiteral("unknown"), QStringLiteral("Varnok Team"), QStringLiteral("Brelan"),
        QStringLiteral("Community"), QStringLiteral("Wargaming")};
}

SkinTreeAdmin::SkinTreeAdmin(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_worker(context, net::ConnectionId::SkinTreeAdmin)
{
    connect(&m_worker, &core::ServerWorker::busyChanged, this, &SkinTreeAdmin::busyChanged);
}

QString SkinTreeAdmin::skinsFolder(const QString &relative) const
{
    const QString root = m_context.ServerRoot + QStringLiteral("/SKINS");
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

// The page's session in SKINS; any failure to get there is "Connect Error".
void SkinTreeAdmin::openSkins(net::FtpConnection &ftp)
{
    try {
        m_worker.openAtServerRoot();
        ftp.changeDirectory(skinsFolder());
    } catch (const Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: Skins: ") + e.text());
        throw Error(QStringLiteral("Connect Error"));
    }
}

QString SkinTreeAdmin::adminFile(const QString &name) const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Admin")) + QLatin1Char('/') + name;
}

QString SkinTreeAdmin::countryCopy() const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Skins")) + QLatin1Char('/')
        + CountryListName;
}

bool SkinTreeAdmin::refuseName(const QString &name, const QString &what) const
{
    if (library::isSkinNamePart(name))
        return false;
    m_context.prompter.message(
        what + QStringLiteral(": \"") + name + QStringLiteral("\" cannot be a folder or file name"));
    return true;
}

// Choices come from lists that hold safe names only; anything else is a caller's mistake and
// never reaches the server.
bool SkinTreeAdmin::refuseChoice(const SkinTreeChoice &choice) const
{
    bool below = false;
    for (const QString &part : {choice.file, choice.tank, choice.type, choice.country}) {
        if (part.isEmpty() && !below)
            continue;
        below = true;
        if (!library::isSkinNamePart(part))
            return true;
    }
    return choice.country.isEmpty();
}

QStringList SkinTreeAdmin::safeNames(const QStringList &names, const QString &where) const
{
    QStringList safe;
    for (const QString &name : names) {
        if (library::isSkinNamePart(name))
            safe.append(name);
        else if (!name.trimmed().isEmpty())
            m_context.log.LogLine(
                QStringLiteral("ERROR: Skins: not a folder or file name in ") + where + QStringLiteral(": ") + name);
    }
    return safe;
}

void SkinTreeAdmin::start(const QString &what, core::ServerWorker::Action action)
{
    m_worker.enqueue(what, std::move(action));
}

// Country.txt into the working copy; nullopt-like empty when the server has none.
QStringList SkinTreeAdmin::fetchCountries(net::FtpConnection &ftp)
{
    const qint64 size = ftp.size(skinsFolder(CountryListName));
    if (size <= 0)
        return {};
    ftp.get(skinsFolder(CountryListName), countryCopy(), net::Download::text(size));
    return safeNames(support::TextFile::read(countryCopy()).lines, CountryListName);
}

QStringList SkinTreeAdmin::changeCountries(net::FtpConnection &ftp, const net::ServerFileChange &change)
{
    const net::WriteLog log = [this](const QString &line) { m_context.log.LogLine(line); };
    ftp.changeDirectory(m_context.ServerRoot);
    net::ServerLock lock(ftp, log);
    ftp.changeDirectory(skinsFolder());
    return safeNames(net::updateServerFile(ftp, CountryListName, countryCopy(), change, log), CountryListName);
}

void SkinTreeAdmin::PageShown()
{
    start(QStringLiteral("Skins"), [this](net::FtpConnection &ftp) {
        ftp.disconnect();
        openSkins(ftp);
        const bool on = ftp.size(CountryListName) > 0;
        const QStringList countries = on ? fetchCountries(ftp) : QStringList();
        return core::ServerWorker::Report([this, on, countries] {
            emit skinsState(on);
            if (on)
                emit countriesLoaded(countries);
        });
    });
}

void SkinTreeAdmin::SetSkinsOn(bool on, const QStringList &countries)
{
    start(QStringLiteral("Skins ON / OFF"), [this, on, countries](net::FtpConnection &ftp) {
        openSkins(ftp);
        if (!on) {
            ignoringErrors(ftp, [&] { net::removeFile(ftp, CountryListName); });
            return core::ServerWorker::Report([this] { emit skinsState(false); });
        }
        QStringList shown = fetchCountries(ftp);
        if (shown.isEmpty() && !countries.isEmpty()) {
            shown = changeCountries(ftp, [countries](QStringList &lines) {
                if (lines.isEmpty())
                    lines = countries;
            });
        }
        const bool nowOn = !shown.isEmpty();
        return core::ServerWorker::Report([this, nowOn, shown] {
            emit skinsState(nowOn);
            emit countriesLoaded(shown);
        });
    });
}

void SkinTreeAdmin::ReloadCountries()
{
    start(QStringLiteral("Country"), [this](net::FtpConnection &ftp) {
        openSkins(ftp);
        const QStringList countries = fetchCountries(ftp);
        return core::ServerWorker::Report([this, countries] { emit countriesLoaded(countries); });
    });
}

void SkinTreeAdmin::AddCountry(const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name == Placeholder || refuseName(name, QStringLiteral("Country")))
        return;
    start(QStringLiteral("Country +"), [this, name](net::FtpConnection &ftp) {
        openSkins(ftp);
        ignoringErrors(ftp, [&] { ftp.makeDirectory(name); });
        const QStringList countries = changeCountries(ftp, [name](QStringList &lines) {
            if (!lines.contains(name))
                lines.append(name);
        });
        return core::ServerWorker::Report([this, countries] { emit countriesLoaded(countries); });
    });
}

void SkinTreeAdmin::RemoveCountry(const QString &country)
{
    if (country.isEmpty()) {
        m_context.prompter.message(QStringLiteral("Nothing selected"));
        return;
    }
    start(QStringLiteral("Country -"), [this, country](net::FtpConnection &ftp) {
        openSkins(ftp);
        const QStringList countries = changeCountries(ftp, [country](QStringList &lines) { lines.removeAll(country); });
        return core::ServerWorker::Report([this, countries] { emit countriesLoaded(countries); });
    });
}

// The tank folder's entries except IMG: the skin archives, with extension.
QStringList SkinTreeAdmin::listFiles(net::FtpConnection &ftp, const QString &tankFolder)
{
    QStringList names;
    for (const net::FtpEntry &entry : ftp.list(skinsFolder(tankFolder))) {
        if (entry.name.compare(ImgFolder, Qt::CaseInsensitive) != 0)
            names.append(entry.name);
    }
    names = safeNames(names, tankFolder);
    sortNames(names);
    return names;
}

void SkinTreeAdmin::Choose(const SkinTreeChoice &choice)
{
    if (refuseChoice(choice))
        return;
    if (!choice.file.isEmpty()) {
        start(QStringLiteral("Skins"), [this, choice](net::FtpConnection &ftp) {
            openSkins(ftp);
            ftp.changeDirectory(skinsFolder(choice.folder()));
            SkinPreview preview;
            const QString cache = support::makePathCaseInsensitive(m_context.DataDir, ImgFolder);
            for (int n = 1; n <= 3; ++n) {
                const QString local = cache + QLatin1Char('/') + choice.file + QStringLiteral("-%1.jpg").arg(n);
                if (const qint64 size = ftp.size(pictureName(choice.file, n)); size > 0) {
                    ftp.get(pictureName(choice.file, n), local, net::Download::file(size));
                    preview.pictures[n - 1] = local;
                }
            }
            const QString description = ImgFolder + QLatin1Char('/') + choice.file + QStringLiteral(".txt");
            if (const qint64 size = ftp.size(description); size > 0) {
                const QString local = cache + QLatin1Char('/') + choice.file + QStringLiteral(".txt");
                ftp.get(description, local, net::Download::text(size));
                const QStringList lines = support::TextFile::read(local).lines;
                preview.author = lines.value(0);
                preview.authorUrl = lines.value(1);
            }
            return core::ServerWorker::Report([this, preview] { emit previewLoaded(preview); });
        });
        return;
    }
    start(QStringLiteral("Skins"), [this, choice](net::FtpConnection &ftp) {
        openSkins(ftp);
        if (!choice.tank.isEmpty()) {
            const QStringList files = listFiles(ftp, choice.folder());
            return core::ServerWorker::Report([this, files] { emit filesListed(files); });
        }
        QStringList folders;
        for (const net::FtpEntry &entry : ftp.list(skinsFolder(choice.folder()))) {
            if (entry.isDirectory)
                folders.append(entry.name);
        }
        folders = safeNames(folders, choice.folder());
        sortNames(folders);
        const bool types = choice.type.isEmpty();
        return core::ServerWorker::Report([this, folders, types] {
            if (types)
                emit typesListed(folders);
            else
                emit tanksListed(folders);
        });
    });
}

void SkinTreeAdmin::AddFolder(const SkinTreeChoice &parent, const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name == Placeholder || refuseChoice(parent))
        return;
    if (refuseName(name, parent.type.isEmpty() ? QStringLiteral("Typ") : QStringLiteral("Tank")))
        return;
    start(QStringLiteral("Skins +"), [this, parent, name](net::FtpConnection &ftp) {
        openSkins(ftp);
        ftp.changeDirectory(skinsFolder(parent.folder()));
        ftp.makeDirectory(name);
        // A tank gets its preview folder at once, so pictures and descriptions can follow.
        if (!parent.type.isEmpty())
            ftp.makeDirectory(name + QLatin1Char('/') + ImgFolder);
        return core::ServerWorker::Report([this, parent, name] { emit folderAdded(parent, name); });
    });
}

void SkinTreeAdmin::RemoveFolder(const SkinTreeChoice &choice)
{
    if (choice.type.isEmpty() || refuseChoice(choice)) {
        m_context.prompter.message(QStringLiteral("Nothing selected"));
        return;
    }
    start(QStringLiteral("Skins -"), [this, choice](net::FtpConnection &ftp) {
        openSkins(ftp);
        if (!choice.tank.isEmpty())
            ignoringErrors(
                ftp, [&] { ftp.removeDirectory(skinsFolder(choice.folder()) + QLatin1Char('/') + ImgFolder); });
        ftp.removeDirectory(skinsFolder(choice.folder()));
        return core::ServerWorker::Report([this, choice] { emit folderRemoved(choice); });
    });
}

void SkinTreeAdmin::UploadFile(const SkinTreeChoice &tank, bool addToLog)
{
    if (tank.tank.isEmpty() || refuseChoice(tank))
        return;
    const QString chosen = m_context.prompter.openFile(QStringLiteral("Upload File"), QStringLiteral("*.wotmod"));
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    if (!info.fileName().endsWith(WotmodSuffix, Qt::CaseInsensitive) || !info.isFile()) {
        m_context.prompter.message(QStringLiteral("No .wotmod FILE !"));
        return;
    }
    const QString base = chosen.left(chosen.size() - WotmodSuffix.size());
    const QString skin = QFileInfo(base).fileName();
    if (refuseName(skin, QStringLiteral("Skin")))
        return;
    emit pathChosen(base);
    start(QStringLiteral("Upload File"), [this, tank, addToLog, chosen, base, skin](net::FtpConnection &ftp) {
        const net::WriteLog log = [this](const QString &line) { m_context.log.LogLine(line); };
        const QString archive = base + QStringLiteral(".zip");
        const QString archiveName = skin + QStringLiteral(".zip");
        support::createArchive(archive, {{chosen, skin + WotmodSuffix}});
        try {
            openSkins(ftp);
            ftp.changeDirectory(skinsFolder(tank.folder()));
            net::putAtomically(ftp, archive, archiveName, log);
        } catch (const Error &e) {
            m_context.log.LogLine(QStringLiteral("ERROR: SKIN FILE.zip UPLOAD FAIL !!! ") + archiveName);
            m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
            m_context.log.requestShow();
            return core::ServerWorker::Report();
        }
        ftp.changeDirectory(m_context.ServerRoot);
        {
            net::ServerLock lock(ftp, log);
            WriteServerLog(ftp, adminFile(QString::fromLatin1(ServerLogFileName)),
                addToLog ? SkinLogEntry(tank.country, tank.type, skin) : QString(), QDate::currentDate(), log,
                EntryRepeat::Once);
        }
        const QStringList files = listFiles(ftp, tank.folder());
        ftp.disconnect();
        return core::ServerWorker::Report([this, files] {
            m_context.prompter.message(QStringLiteral("ok uploaded"));
            emit filesListed(files);
        });
    });
}

void SkinTreeAdmin::AddPicture(const SkinTreeChoice &skin, int n)
{
    if (skin.file.isEmpty() || refuseChoice(skin) || n < 1 || n > 3)
        return;
    const QString picture
        = m_context.prompter.openFile(QStringLiteral("image%1").arg(n), QStringLiteral("*.jpg *.png"));
    if (picture.isEmpty())
        return;
    start(QStringLiteral("Skins picture +"), [this, skin, n, picture](net::FtpConnection &ftp) {
        openSkins(ftp);
        ftp.changeDirectory(skinsFolder(skin.folder()));
        ignoringErrors(ftp, [&] { ftp.makeDirectory(ImgFolder); });
        net::putAtomically(
            ftp, picture, pictureName(skin.file, n), [this](const QString &line) { m_context.log.LogLine(line); });
        return core::ServerWorker::Report([this, n, picture] { emit pictureChanged(n, picture); });
    });
}

void SkinTreeAdmin::RemovePicture(const SkinTreeChoice &skin, int n)
{
    if (skin.file.isEmpty() || refuseChoice(skin) || n < 1 || n > 3)
        return;
    start(QStringLiteral("Skins picture -"), [this, skin, n](net::FtpConnection &ftp) {
        bool removed = true;
        try {
            openSkins(ftp);
            net::removeFile(ftp, skinsFolder(skin.folder()) + QLatin1Char('/') + pictureName(skin.file, n));
        } catch (const Error &e) {
            m_context.log.LogLine(QStringLiteral("ERROR: Skins picture: ") + e.text());
            removed = false;
        }
        return core::ServerWorker::Report([this, n, removed] {
            if (!removed) {
                m_context.prompter.message(QStringLiteral("Error"));
                return;
            }
            emit pictureChanged(n, QString());
            m_context.prompter.message(QStringLiteral("OK"));
        });
    });
}

void SkinTreeAdmin::UploadAuthorInfo(const SkinTreeChoice &skin, const QString &author, const QString &authorUrl)
{
    if (skin.file.isEmpty() || refuseChoice(skin)) {
        m_context.prompter.message(QStringLiteral("Error: Nothing selected."));
        return;
    }
    emit progress(QStringLiteral("Uploade Info's"));
    if (author.isEmpty()) {
        emit progress(QStringLiteral("Upload fertig"));
        return;
    }
    start(QStringLiteral("Upload Author Info"), [this, skin, author, authorUrl](net::FtpConnection &ftp) {
        const QString local = adminFile(QStringLiteral("tempupauth.txt"));
        support::TextFile::write(local, {author, authorUrl}, support::TextEncoding::Ansi);
        try {
            openSkins(ftp);
            ftp.changeDirectory(skinsFolder(skin.folder()));
            ignoringErrors(ftp, [&] { ftp.makeDirectory(ImgFolder); });
            net::putAtomically(ftp, local, ImgFolder + QLatin1Char('/') + skin.file + QStringLiteral(".txt"),
                [this](const QString &line) { m_context.log.LogLine(line); });
        } catch (const Error &) {
            QFile::remove(local);
            throw;
        }
        QFile::remove(local);
        return core::ServerWorker::Report([this] { emit progress(QStringLiteral("Upload fertig")); });
    });
}

void SkinTreeAdmin::DeleteSkin(const SkinTreeChoice &skin)
{
    if (skin.file.isEmpty() || refuseChoice(skin)) {
        m_context.prompter.message(QStringLiteral("Nothing selected"));
        return;
    }
    start(QStringLiteral("Delete Skin"), [this, skin](net::FtpConnection &ftp) {
        openSkins(ftp);
        ftp.changeDirectory(skinsFolder(skin.folder()));
        const QString img = ImgFolder + QLatin1Char('/') + skin.file;
        for (const QString &name : {img + QStringLiteral(".txt"), pictureName(skin.file, 1), pictureName(skin.file, 2),
                 pictureName(skin.file, 3), img + QStringLiteral("version.txt")}) {
            if (ftp.size(name) >= 0)
                net::removeFile(ftp, name);
        }
        net::removeFile(ftp, skin.file);
        return core::ServerWorker::Report([this, skin] { emit fileRemoved(skin.file); });
    });
}

QStringList SkinTreeAdmin::SkinCreators() const
{
    const QString file = support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/skincreators.txt"));
    if (!QFileInfo(file).isFile())
        return PresetSkinCreators();
    try {
        return support::TextFile::read(file).lines;
    } catch (const Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        return PresetSkinCreators();
    }
}

void SkinTreeAdmin::SaveSkinCreators(const QStringList &names)
{
    try {
        support::TextFile::write(adminFile(QStringLiteral("skincreators.txt")), names, support::TextEncoding::Utf16LE);
    } catch (const Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
    }
}

} // namespace admin
