/*
 * Deletes a file, link or folder tree below a root folder without following links on the way, and
 * judges whether a folder may serve as a game folder or is the direct child of another. A target's
 * relative part is checked as text, then walked name by name, each folder opened from the
 * descriptor of the one before. The walk yields the open parent folder and the name found in it,
 * which inspection reports on and removal unlinks. A missing target is an ordinary result;
 * refusals and system errors travel as exceptions.
 */
#include "support/confined_removal.h"

#include "support/safe_path.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace support {

namespace {

// O_NOFOLLOW covers only the last component of a path, so these flags are used with one name at a
// time.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Owns one descriptor, -1 meaning none. The declared moves rule out copies, so no descriptor is
// closed twice.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    Fd &operator=(Fd &&other) noexcept
    {
        // The old descriptor goes to the other object and is closed when that one is destroyed.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw Error(QStringLiteral("%1 %2: %3").arg(what, path, errnoText(error)));
}

// The names a folder holds, without "." and "..". Read completely before anything in it is
// deleted: what readdir returns while entries go is not defined.
std::vector<std::string> folderNames(int folderFd, const QString &path)
{
    // closedir closes the descriptor it was given, so the listing gets one of its own and folderFd
    // stays usable. Opening "." again also starts the reading at the beginning, which a dup would
    // not.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        const int error = errno;
        // fdopendir takes over the descriptor only on success. The error is saved first because
        // close may change errno.
        if (own >= 0)
            ::close(own);
        fail(QStringLiteral("Cannot read folder"), path, error);
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// The entry of that name in the folder: the exact spelling when present, else the first case
// variant in code-unit order, as support::resolveCaseInsensitive chooses.
std::optional<std::string> findEntry(int folderFd, const QString &name, const QString &folderPath)
{
    const QByteArray exact = QFile::encodeName(name);
    struct stat status
    {
    };
    // Without following links, a link whose target is gone still counts as present.
    if (::fstatat(folderFd, exact.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return exact.toStdString();
    if (errno != ENOENT)
        fail(QStringLiteral("Cannot look at"), folderPath + QLatin1Char('/') + name, errno);
    const QString folded = name.toCaseFolded();
    std::optional<QString> best;
    for (const std::string &entry : folderNames(folderFd, folderPath)) {
        const QString candidate = QFile::decodeName(entry.c_str());
        // Keeping the smallest match makes the choice independent of the listing order: for "Mods"
        // in a folder with "mods" and "MODS", "MODS" wins because "M" sorts before "m".
        if (candidate.toCaseFolded() == folded && (!best || candidate < *best))
            best = candidate;
    }
    if (!best)
        return std::nullopt;
    return QFile::encodeName(*best).toStdString();
}

// The folder that holds the target, opened without following a link below the root, and the
// target's name there (empty when it does not exist).
struct Location
{
    // Kept open so that a later deletion acts in the very folder the walk reached, even if its
    // path is renamed meanwhile.
    Fd folder;
    QString folderPath;
    std::string name;
};

// Returns nothing when the root or a folder on the way is missing or is a file, and an empty name
// when just the last part is missing.
std::optional<Location> locate(const ConfinedPath &target)
{
    const std::optional<QStringList> parts = safeParts(target.relative);
    if (!parts)
        throw RefusedPath(QStringLiteral("Refused unsafe path: %1").arg(target.relative));
    if (!QDir::isAbsolutePath(target.root))
        throw RefusedPath(QStringLiteral("Refused a folder that is not an absolute path: %1").arg(target.root));

    QString path = QDir::cleanPath(target.root);
    // The root itself may be a link (a game folder on another disk); nothing below it is followed.
    Fd folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail(QStringLiteral("Cannot open folder"), path, errno);
    }
    // Stops before the last part: for "a/b/c" it opens a, then b inside a, and leaves c to the
    // lookup below.
    for (qsizetype i = 0; i + 1 < parts->size(); ++i) {
        const std::optional<std::string> name = findEntry(folder.get(), parts->at(i), path);
        if (!name)
            return std::nullopt;
        path += QLatin1Char('/') + QFile::decodeName(name->c_str());
        Fd next(::openat(folder.get(), name->c_str(), FolderFlags));
        if (!next.valid()) {
            const int error = errno;
            // Linux says ENOTDIR or ELOOP for a link, depending on the flags checked first.
            struct stat status {};
            // ENOTDIR can mean a link or a plain file, so the entry itself is examined: a link is
            // refused, a file means the target is missing.
            if ((error == ELOOP || error == ENOTDIR)
                && ::fstatat(folder.get(), name->c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode))
                throw RefusedPath(QStringLiteral("Refused a path through the link %1").arg(path));
            if (error == ENOENT || error == ENOTDIR) // a file cannot hold the target
                return std::nullopt;
            fail(QStringLiteral("Cannot open folder"), path, error);
        }
        folder = std::move(next);
    }
    // The last part is looked up but not opened, so a target that is itself a link is accepted and
    // removal deletes the link, not what it points to.
    std::optional<std::string> name = findEntry(folder.get(), parts->last(), path);
    return Location {std::move(folder), path, name.value_or(std::string())};
}

// Declared ahead because removeTree and removeEntry call each other. Each folder level keeps one
// descriptor open.
void removeEntry(int folderFd, const std::string &name, const QString &path);

// Empties and removes the folder name inside folderFd. A folder that became a link or a file
// since it was listed is removed as that.
void removeTree(int folderFd, const std::string &name, const QString &path)
{
    Fd tree(::openat(folderFd, name.c_str(), FolderFlags));
    if (!tree.valid()) {
        if (errno == ELOOP || errno == ENOTDIR) {
            if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
                fail(QStringLiteral("Cannot delete"), path, errno);
            return;
        }
        if (errno == ENOENT)
            return;
        fail(QStringLiteral("Cannot open folder"), path, errno);
    }
    for (const std::string &child : folderNames(tree.get(), path))
        removeEntry(tree.get(), child, path + QLatin1Char('/') + QFile::decodeName(child.c_str()));
    // An entry added after the listing makes this fail as not empty, which is thrown; an already
    // vanished folder counts as removed.
    if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        fail(QStringLiteral("Cannot delete folder"), path, errno);
}

void removeEntry(int folderFd, const std::string &name, const QString &path)
{
    // Most entries are files: try that first, which also removes links and saves a stat.
    if (::unlinkat(folderFd, name.c_str(), 0) == 0 || errno == ENOENT)
        return;
    if (errno == EISDIR || errno == EPERM) { // Linux says EISDIR for a folder, POSIX allows EPERM
        struct stat status
        {
        };
        if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
            removeTree(folderFd, name, path);
            return;
        }
        // The stat may have changed errno, so a permission error is set again for the message.
        errno = EPERM;
    }
    fail(QStringLiteral("Cannot delete"), path, errno);
}

// The canonical path is empty for something that does not exist; the cleaned absolute path then
// stands in, with links unresolved.
QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

bool isSameOrAbove(const QString &folder, const QString &other)
{
    // The added slash keeps "/games/wot" from counting as above "/games/wot2"; the root "/"
    // already ends in one.
    return other == folder || other.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

QString ConfinedPath::path() const
{
    return root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\')) ? root + relative
                                                                               : root + QLatin1Char('/') + relative;
}

EntryState inspectConfined(const ConfinedPath &target)
{
    try {
        const std::optional<Location> location = locate(target);
        return location && !location->name.empty() ? EntryState::Present : EntryState::Missing;
    } catch (const RefusedPath &) {
        // Just refusals become a state; other failures, such as an unreadable folder, still throw.
        return EntryState::Refused;
    }
}

// Returns false when there was nothing to delete. If it throws inside a tree, part of the tree may
// already be gone.
bool removeConfined(const ConfinedPath &target)
{
    const std::optional<Location> location = locate(target);
    if (!location || location->name.empty())
        return false;
    const QString path = location->folderPath + QLatin1Char('/') + QFile::decodeName(location->name.c_str());
    removeEntry(location->folder.get(), location->name, path);
    return true;
}

bool isValidGameDir(const QString &gameDir, const QStringList &protectedFolders)
{
    if (gameDir.isEmpty() || !QDir::isAbsolutePath(gameDir) || !QFileInfo(gameDir).isDir())
        return false;
    const QString game = canonicalOrClean(gameDir);
    if (game == QLatin1String("/"))
        return false;
    for (const QString &folder : protectedFolders) {
        // Refuses a folder that is or contains a protected one: with "/home/u/data" protected,
        // "/home/u" fails, while "/home/u/data/wot" passes this test.
        if (!folder.isEmpty() && isSameOrAbove(game, canonicalOrClean(folder)))
            return false;
    }
    return QFileInfo(resolveCaseInsensitive(gameDir, QStringLiteral("WorldOfTanks.exe"))).isFile();
}

bool isDirectChild(const QString &folder, const QString &parent)
{
    if (folder.isEmpty() || parent.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    // Cleaning drops a trailing slash, which would otherwise leave the file name empty.
    const QFileInfo entry(QDir::cleanPath(folder));
    const QString name = entry.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Links are resolved in the parent paths but not in the child, so a link lying directly in
    // parent counts as its child wherever it points.
    return canonicalOrClean(entry.path()) == canonicalOrClean(parent);
}

} // namespace support
