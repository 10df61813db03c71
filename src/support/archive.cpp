#include "support/archive.h"

#include "support/error.h"
#include "support/safe_path.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>

namespace support {

namespace {

// File type bits of a Unix mode, kept in the upper half of the external attributes.
constexpr zip_uint32_t typeMask = 0170000;
constexpr zip_uint32_t regularFile = 0100000;
constexpr zip_uint32_t directory = 0040000;

struct ZipDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

// libzip takes UTF-8 names on every platform (and Qt uses UTF-8 for file names on Unix).
QByteArray nativeName(const QString &path)
{
    return path.toUtf8();
}

ZipArchive openArchive(const QString &zipPath, int flags)
{
    int code = 0;
    zip_t *archive = zip_open(nativeName(zipPath).constData(), flags, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Error(QStringLiteral("Cannot open archive %1: %2").arg(zipPath, text));
    }
    return ZipArchive(archive);
}

QString entryName(zip_t *archive, zip_uint64_t index, const QString &zipPath)
{
    // Names without the UTF-8 flag are decoded as code page 437, as ZIP tools do.
    const char *name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (!name)
        throw Error(QStringLiteral("Damaged archive %1: %2").arg(zipPath, QString::fromUtf8(zip_strerror(archive))));
    return QString::fromUtf8(name);
}

struct Entry
{
    zip_uint64_t index = 0;
    QString relativePath; // "/" separators, safe
    bool isDir = false;
    qint64 size = 0; // as the archive declares it
};

QString mebibytes(qint64 bytes)
{
    return QString::number(bytes >> 20) + QStringLiteral(" MiB");
}

// Every entry must be a safe plain file or folder that the filter accepts, and the archive must
// stay within the expansion limits, before a single byte is written.
QList<Entry> checkedEntries(
    zip_t *archive, const QString &zipPath, const EntryFilter &filter, const ExpansionLimits &limits)
{
    QList<Entry> entries;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(archive, i, zipPath);
        const std::optional<QStringList> parts = safeParts(name);
        if (!parts)
            throw Error(QStringLiteral("Archive %1 holds an unsafe entry name: %2").arg(zipPath, name));
        if (filter && !filter(name))
            throw Error(name);

        Entry entry {zip_uint64_t(i), parts->join(QLatin1Char('/')),
            name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))};
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & typeMask;
            if (type == directory)
                entry.isDir = true;
            else if (type != 0 && type != regularFile)
                throw Error(QStringLiteral("Archive %1 holds a link or special file: %2").arg(zipPath, name));
        }

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw Error(QStringLiteral("Damaged archive %1, entry %2: no size").arg(zipPath, name));
        entry.size = qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(limits.totalBytes) + 1));
        total += entry.size;
        if (total > limits.totalBytes)
            throw Error(QStringLiteral("Refused archive %1: it would expand to more than %2")
                            .arg(zipPath, mebibytes(limits.totalBytes)));
        const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
        if (entry.size > limits.ratioFloor && entry.size > limits.ratio * std::max<qint64>(packed, 1))
            throw Error(QStringLiteral("Refused archive %1: entry %2 would expand from %3 to %4 bytes")
                            .arg(zipPath, name)
                            .arg(packed)
                            .arg(entry.size));
        entries.append(entry);
    }
    return entries;
}

// Reads the entry to its end: libzip reports a CRC mismatch only there. An entry that holds
// more than it declared is damaged: the declared sizes are what the limits were checked on.
void extractEntry(zip_t *archive, const Entry &entry, const QString &path, const QString &zipPath)
{
    const auto damaged = [&](const QString &text) {
        return Error(QStringLiteral("Damaged archive %1, entry %2: %3").arg(zipPath, entry.relativePath, text));
    };
    ZipFile in(zip_fopen_index(archive, entry.index, 0));
    if (!in)
        throw damaged(QString::fromUtf8(zip_strerror(archive)));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    // On the stack: a heap block of this size per entry made the threads' heaps grow and shrink
    // with every file.
    std::array<char, 1 << 16> buffer;
    qint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            throw damaged(QString::fromUtf8(zip_file_strerror(in.get())));
        if (n == 0)
            break;
        written += n;
        if (written > entry.size)
            throw damaged(QStringLiteral("larger than declared"));
        if (out.write(buffer.data(), n) != n)
            throw Error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    }
    if (written != entry.size)
        throw damaged(QStringLiteral("smaller than declared"));
    if (!out.flush())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
}

struct NewEntry
{
    QString source; // empty for a folder entry
    QString name;
};

// libzip writes to a temporary file beside zipPath and renames it into place in zip_close,
// so a failure leaves an existing archive as it was.
void writeArchive(const QString &zipPath, const QList<NewEntry> &entries)
{
    // libzip would delete the file instead of writing an archive without entries.
    if (entries.isEmpty())
        throw Error(QStringLiteral("Cannot create archive %1: nothing to put in it").arg(zipPath));

    ZipArchive archive = openArchive(zipPath, ZIP_CREATE | ZIP_TRUNCATE);
    const auto failed = [&]() {
        return Error(QStringLiteral("Cannot create archive %1: %2")
                         .arg(zipPath, QString::fromUtf8(zip_strerror(archive.get()))));
    };
    for (const NewEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        if (entry.source.isEmpty()) {
            if (zip_dir_add(archive.get(), name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                throw failed();
            continue;
        }
        zip_source_t *source = zip_source_file(archive.get(), nativeName(entry.source).constData(), 0, -1);
        if (!source)
            throw failed();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw failed();
        }
        if (zip_set_file_compression(archive.get(), index, ZIP_CM_DEFLATE, 0) != 0)
            throw failed();
    }
    if (zip_close(archive.get()) != 0)
        throw failed();
    archive.release(); // zip_close freed it
}

QString checkedEntryName(const QString &name)
{
    const std::optional<QStringList> parts = safeParts(name);
    if (!parts)
        throw Error(QStringLiteral("Refused unsafe archive entry name: %1").arg(name));
    return parts->join(QLatin1Char('/'));
}

const QString StagingPrefix = QStringLiteral(".varnok-extract-");

// Spells an archive's entries as they land on Windows and chooses where each is staged: a name
// that differs only in letter case from one met earlier in the same folder takes the earlier
// spelling. What lies below a first and second folder (c1/c2/rest) is staged in a folder of its
// own for each c1/c2, at rest, so that at commit the whole folder can move to c1/c2 and leave
// nothing behind; a file of one or two parts is staged under a fresh name, and a folder of one
// or two parts is only created at commit. A library archive holds "Files/<n>/..." besides its
// "INF_*/<n>.inf" lists: one folder and two files to stage.
class StagedSpelling
{
public:
    explicit StagedSpelling(std::function<QString()> freshName)
        : m_freshName(std::move(freshName))
    { }

    struct Spelled
    {
        QString path; // relative, "/" separators
        QString staged; // where a file is written; empty for a folder
        bool isNew = false; // met for the first time (in any case)
    };

    Spelled spell(const Entry &entry, const QString &zipPath)
    {
        const QStringList parts = entry.relativePath.split(QLatin1Char('/'));
        QString folded, spelled;
        QString root; // the staged folder standing for c1/c2, for entries below it
        qsizetype rootLength = 0; // of spelled c1/c2 and its "/"
        bool isNew = false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool isDir = entry.isDir || i + 1 < parts.size();
            folded += QLatin1Char('/') + parts[i].toCaseFolded();
            auto known = m_known.find(folded);
            if (known == m_known.end()) {
                const QString path = i ? spelled + QLatin1Char('/') + parts[i] : parts[i];
                known = m_known.insert(folded, {path, isDir, QString()});
                isNew = true;
                if (i >= 2 && isDir) {
                    const QString folder = root + QLatin1Char('/') + path.mid(rootLength);
                    if (!QDir().mkdir(folder))
                        throw Error(QStringLiteral("Cannot create folder %1").arg(folder));
                }
            } else if (known->isDir != isDir) {
                throw Error(QStringLiteral("Refused archive %1: %2 is both a file and a folder")
                                .arg(zipPath, entry.relativePath));
            }
            spelled = known->path;
            if (i == 1 && parts.size() > 2) {
                if (known->staged.isEmpty()) {
                    known->staged = m_freshName();
                    if (!QDir().mkdir(known->staged))
                        throw Error(QStringLiteral("Cannot create folder %1").arg(known->staged));
                    m_roots.append({spelled, known->staged});
                }
                root = known->staged;
                rootLength = spelled.size() + 1;
            }
        }
        if (entry.isDir)
            return {spelled, QString(), isNew};
        if (!root.isEmpty())
            return {spelled, root + QLatin1Char('/') + spelled.mid(rootLength), isNew};
        Known &file = m_known[folded];
        if (file.staged.isEmpty())
            file.staged = m_freshName();
        return {spelled, file.staged, isNew};
    }

    const QList<StagedFolder> &roots() const { return m_roots; }

private:
    struct Known
    {
        QString path;
        bool isDir = false;
        QString staged; // a file of one or two parts, or the folder staged for c1/c2
    };
    std::function<QString()> m_freshName;
    QHash<QString, Known> m_known; // case-folded path -> its first spelling
    QList<StagedFolder> m_roots;
};

} // namespace

ExtractionTarget::ExtractionTarget(const QString &targetDir)
    : m_path(targetDir)
    , m_folders(std::make_unique<FolderCache>())
{ }

ExtractionTarget::~ExtractionTarget() = default;

QString ExtractionTarget::stagingName()
{
    const std::lock_guard lock(m_mutex);
    if (!m_staging) {
        if (!QDir().mkpath(m_path))
            throw Error(QStringLiteral("Cannot create folder %1").arg(m_path));
        // Inside the target, so moving into place is a rename on the same file system.
        auto staging = std::make_unique<QTemporaryDir>(QDir(m_path).filePath(StagingPrefix + QStringLiteral("XXXXXX")));
        if (!staging->isValid())
            throw Error(QStringLiteral("Cannot extract into %1: %2").arg(m_path, staging->errorString()));
        m_staging = std::move(staging);
    }
    return m_staging->filePath(QString::number(++m_stagedNames));
}

StagedExtraction::StagedExtraction(
    const QString &zipPath, const QString &targetDir, const EntryFilter &filter, const ExpansionLimits &limits)
    : m_ownTarget(std::make_unique<ExtractionTarget>(targetDir))
    , m_target(m_ownTarget.get())
{
    stage(zipPath, filter, limits);
}

StagedExtraction::StagedExtraction(
    const QString &zipPath, ExtractionTarget &target, const EntryFilter &filter, const ExpansionLimits &limits)
    : m_target(&target)
{
    stage(zipPath, filter, limits);
}

void StagedExtraction::stage(const QString &zipPath, const EntryFilter &filter, const ExpansionLimits &limits)
{
    ZipArchive archive = openArchive(zipPath, ZIP_RDONLY | ZIP_CHECKCONS);
    const QList<Entry> entries = checkedEntries(archive.get(), zipPath, filter, limits);
    try {
        StagedSpelling spelling([this] {
            m_staged.append(m_target->stagingName());
            return m_staged.constLast();
        });
        for (const Entry &entry : entries) {
            const StagedSpelling::Spelled spelled = spelling.spell(entry, zipPath);
            if (spelled.isNew)
                m_entries.append({spelled.path, entry.isDir, false, spelled.staged});
            if (!entry.isDir)
                extractEntry(archive.get(), entry, spelled.staged, zipPath);
        }
        m_roots = spelling.roots();
    } catch (...) {
        removeStaged();
        throw;
    }
}

StagedExtraction::~StagedExtraction()
{
    removeStaged();
}

StagedExtraction::StagedExtraction(StagedExtraction &&) noexcept = default;
StagedExtraction &StagedExtraction::operator=(StagedExtraction &&) noexcept = default;

void StagedExtraction::removeStaged()
{
    for (const QString &staged : std::as_const(m_staged)) {
        if (!QFile::remove(staged))
            QDir(staged).removeRecursively();
    }
    clearStaged();
}

void StagedExtraction::clearStaged()
{
    m_staged.clear();
    m_roots.clear();
    m_entries.clear();
}

void StagedExtraction::placeLast(const std::function<bool(const QString &relativePath)> &matches)
{
    for (StagedEntry &entry : m_entries)
        entry.last = entry.last || matches(entry.path);
}

void StagedExtraction::commit()
{
    mergeMoveStaged(m_entries, m_roots, m_target->path(), m_target->m_folders.get());
    // What is left is the emptied folders of those merged into folders the target had: they go
    // with the target's staging folder.
    clearStaged();
}

void extractArchive(const QString &zipPath, const QString &targetDir)
{
    StagedExtraction(zipPath, targetDir).commit();
}

int removeStaleStaging(const QString &targetDir)
{
    int removed = 0;
    const QFileInfoList leftovers = QDir(targetDir).entryInfoList(
        {StagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &folder : leftovers) {
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

void createArchive(const QString &zipPath, const QList<std::pair<QString, QString>> &files)
{
    QList<NewEntry> entries;
    for (const auto &[source, name] : files) {
        // libzip opens the sources only when it writes the archive, and its error then names
        // none of them.
        const QFileInfo info(source);
        if (!info.isFile() || !info.isReadable())
            throw Error(QStringLiteral("Cannot create archive %1: %2 is not a readable file").arg(zipPath, source));
        entries.append({source, checkedEntryName(name)});
    }
    writeArchive(zipPath, entries);
}

void createArchiveFromFolder(const QString &zipPath, const QString &folder, const QString &entryPrefix)
{
    const QDir root(folder);
    if (!root.exists())
        throw Error(QStringLiteral("Cannot create archive %1: no folder %2").arg(zipPath, folder));
    const QString prefix = entryPrefix.isEmpty() ? QString() : checkedEntryName(entryPrefix) + QLatin1Char('/');
    const QString archiveFile = QFileInfo(zipPath).absoluteFilePath();

    QList<NewEntry> entries;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (info.absoluteFilePath() == archiveFile)
            continue; // an archive being replaced inside the folder it packs
        if (info.isSymLink() || (!info.isFile() && !info.isDir()))
            throw Error(QStringLiteral("Cannot create archive %1: %2 is not a plain file or folder")
                            .arg(zipPath, info.filePath()));
        const QString name = checkedEntryName(prefix + root.relativeFilePath(info.filePath()));
        if (info.isFile())
            entries.append({info.filePath(), name});
        else if (QDir(info.filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            entries.append({QString(), name});
    }
    std::sort(entries.begin(), entries.end(), [](const NewEntry &a, const NewEntry &b) { return a.name < b.name; });
    writeArchive(zipPath, entries);
}

QStringList archiveEntryNames(const QString &zipPath)
{
    ZipArchive archive = openArchive(zipPath, ZIP_RDONLY);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.append(entryName(archive.get(), i, zipPath));
    return names;
}

} // namespace support
