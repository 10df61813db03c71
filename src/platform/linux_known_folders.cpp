#include "platform/linux_known_folders.h"

#include "support/safe_path.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// "X:" alone or followed by a separator.
bool isDrivePath(const QString &path)
{
    return path.size() >= 2 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':'
        && (path.size() == 2 || path[2] == u'\\' || path[2] == u'/');
}

// The path with every link resolved; for a file that does not exist yet, its folder's.
QString canonicalPath(const QString &path)
{
    const QFileInfo file(QDir::cleanPath(path));
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + u'/' + file.fileName();
}

} // namespace

LinuxKnownFolders::LinuxKnownFolders(QString prefixDir, const Registry &registry)
    : m_prefixDir(std::move(prefixDir))
    , m_registry(registry)
{ }

QString LinuxKnownFolders::appData() const
{
    // $XDG_DATA_HOME, else ~/.local/share
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString LinuxKnownFolders::gameAppData() const
{
    const auto fromRegistry = m_registry.stringValue(Registry::Hive::CurrentUser,
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
        QStringLiteral("AppData"));
    if (fromRegistry && isDrivePath(*fromRegistry))
        return localPath(*fromRegistry);

    // Wine names the profile after the Unix user; Proton prefixes always use "steamuser".
    const QString users = support::resolveCaseInsensitive(m_prefixDir, QStringLiteral("drive_c/users"));
    QString user = qEnvironmentVariable("USER");
    const QString steamUser = QStringLiteral("steamuser");
    if (user.isEmpty() || (!QFileInfo(users + u'/' + user).isDir() && QFileInfo(users + u'/' + steamUser).isDir()))
        user = steamUser;
    return support::resolveCaseInsensitive(users, user + QStringLiteral("/AppData/Roaming"));
}

QString LinuxKnownFolders::localPath(const QString &windowsPath) const
{
    if (!isDrivePath(windowsPath))
        return windowsPath;

    // Wine maps drives through links in dosdevices; C: is drive_c even in a prefix whose links
    // were never created.
    const QString drive = windowsPath.left(2).toLower();
    QString root = m_prefixDir + QStringLiteral("/dosdevices/") + drive;
    if (QFileInfo::exists(root))
        root = QFileInfo(root).canonicalFilePath();
    else if (drive == u"c:")
        root = m_prefixDir + QStringLiteral("/drive_c");

    // Windows resolves "." and ".." by the text of the path, which also keeps us on the drive.
    QStringList parts;
    const QString rest = windowsPath.mid(2).replace(u'\\', u'/');
    for (const QString &part : rest.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != u".") {
            parts.append(part);
        }
    }
    if (parts.isEmpty())
        return root;
    const QString relative = parts.join(u'/');
    // A name Windows would not accept (a ":" in it, say) cannot be a file in the prefix.
    if (!support::isSafeRelative(relative))
        return QString();
    return support::resolveCaseInsensitive(root, relative);
}

QString LinuxKnownFolders::windowsPath(const QString &localPath) const
{
    if (isDrivePath(localPath))
        return localPath;
    const QString file = canonicalPath(localPath);
    if (file.isEmpty())
        return QString();

    QList<std::pair<QString, QString>> drives; // letter, canonical folder
    drives.append({QStringLiteral("C"), QFileInfo(m_prefixDir + QStringLiteral("/drive_c")).canonicalFilePath()});
    const QFileInfoList devices
        = QDir(m_prefixDir + QStringLiteral("/dosdevices"))
              .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo &device : devices) {
        const QString name = device.fileName();
        if (name.size() == 2 && isDrivePath(name))
            drives.append({name.left(1).toUpper(), device.canonicalFilePath()});
    }

    QString best;
    qsizetype bestLength = -1;
    for (const auto &[letter, folder] : drives) {
        if (folder.isEmpty())
            continue;
        const bool inside = file == folder || file.startsWith(folder == u"/" ? folder : folder + u'/');
        if (!inside || folder.size() <= bestLength)
            continue;
        QString rest = file.mid(folder.size());
        if (rest.startsWith(u'/'))
            rest.remove(0, 1);
        best = letter + QStringLiteral(":\\") + rest.replace(u'/', u'\\');
        bestLength = folder.size();
    }
    return best;
}

} // namespace platform
