/*
 * Holds the accepted index for one server root and judges downloaded files against it. The guard
 * is off at first, on without an index after require(), and on with one after accept(). One mutex
 * covers this state; entry() and refusal() copy what they need under it and do lookups and hashing
 * after releasing it, so a large file does not block other threads.
 */
#include "trust/download_guard.h"

#include "update/signing.h"

#include <QFileInfo>

namespace trust {

namespace {

QString withoutTrailingSlash(const QString &root)
{
    // "/a/" becomes "/a", and "/" becomes empty, so relativeTo can add its own slash in both
    // cases.
    return root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
}

} // namespace

void DownloadGuard::require(const QString &root, const QString &whyNoIndex)
{
    const std::lock_guard lock(m_mutex);
    m_on = true;
    m_root = withoutTrailingSlash(root);
    m_whyNoIndex = whyNoIndex;
    // Drops an index accepted earlier, so files are refused again until the next accept().
    m_index.reset();
}

void DownloadGuard::accept(const QString &root, CatalogueIndex index)
{
    const std::lock_guard lock(m_mutex);
    m_on = true;
    m_root = withoutTrailingSlash(root);
    // A new object replaces the old one instead of changing it; threads still holding the old
    // pointer keep a complete index.
    m_index = std::make_shared<const CatalogueIndex>(std::move(index));
}

bool DownloadGuard::isOn() const
{
    const std::lock_guard lock(m_mutex);
    return m_on;
}

QString DownloadGuard::whyNoIndex() const
{
    const std::lock_guard lock(m_mutex);
    return m_on && !m_index ? m_whyNoIndex : QString();
}

QString DownloadGuard::root() const
{
    const std::lock_guard lock(m_mutex);
    return m_root;
}

std::shared_ptr<const CatalogueIndex> DownloadGuard::index() const
{
    const std::lock_guard lock(m_mutex);
    return m_index;
}

QString DownloadGuard::relativeTo(const QString &root, const QString &remotePath)
{
    // The slash keeps sibling folders out: for root "/a/b", "/a/b/x" gives "x" but "/a/bc/x" gives
    // nothing.
    const QString prefix = root + QLatin1Char('/');
    return remotePath.startsWith(prefix) ? remotePath.mid(prefix.size()) : QString();
}

std::optional<IndexEntry> DownloadGuard::entry(const QString &remotePath) const
{
    std::shared_ptr<const CatalogueIndex> index;
    QString root;
    {
        const std::lock_guard lock(m_mutex);
        index = m_index;
        root = m_root;
    }
    const QString relative = relativeTo(root, remotePath);
    const IndexEntry *found = index && !relative.isEmpty() ? index->find(relative) : nullptr;
    // Returns a copy, since found points into an index that may be freed once the local pointer
    // goes.
    return found ? std::optional<IndexEntry>(*found) : std::nullopt;
}

bool DownloadGuard::holds(const QString &remotePath, const QString &localFile) const
{
    const std::optional<IndexEntry> expected = entry(remotePath);
    const QFileInfo file(localFile);
    return expected && file.isFile() && file.size() == expected->size
        && update::sha256OfFile(localFile) == expected->sha256;
}

QString DownloadGuard::refusal(const QString &remotePath, const QString &localFile) const
{
    std::shared_ptr<const CatalogueIndex> index;
    QString root;
    QString whyNoIndex;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_on)
            return {};
        index = m_index;
        root = m_root;
        whyNoIndex = m_whyNoIndex;
    }
    const QString relative = relativeTo(root, remotePath);
    // Comes before the test for an index, because these two files have to be fetched before there
    // can be one.
    if (relative == IndexFileName || relative == IndexSignatureFileName)
        return {};
    if (!index)
        return QStringLiteral("%1: not checked, %2").arg(remotePath, whyNoIndex);
    // A path outside the root has an empty relative path and is refused like an unlisted one.
    const IndexEntry *entry = relative.isEmpty() ? nullptr : index->find(relative);
    if (!entry)
        return QStringLiteral("%1: not in the signed index").arg(remotePath);
    const QFileInfo file(localFile);
    if (file.size() != entry->size || update::sha256OfFile(localFile) != entry->sha256)
        return QStringLiteral("%1: does not match the signed index").arg(remotePath);
    return {};
}

} // namespace trust
