/*
 * Keeps the ordered list of mirrors and turns a server path into a URL on one of them. Both
 * configure and setRoot must have run before next finds anything; a caller then walks the list by
 * telling refuse which source failed and handing its number back to next. One mutex guards all the
 * state, and next and the getters hand out copies, so nothing returned depends on the lock.
 */
#include "net/mirror_set.h"

#include <QUrl>

#include <algorithm>

namespace net {

void MirrorSet::configure(const QStringList &urls, const QString &caFile, const QString &pinnedPublicKey,
    std::function<void(const QString &line)> log)
{
    const std::lock_guard lock(m_mutex);
    m_mirrors.clear();
    for (const QString &address : urls) {
        const QUrl url(address.trimmed());
        QByteArray base = url.toEncoded();
        while (base.endsWith('/'))
            base.chop(1);
        m_mirrors.append({base, url.toDisplayString(QUrl::RemoveUserInfo)});
    }
    m_caFile = caFile;
    m_pinnedPublicKey = pinnedPublicKey;
    m_log = std::move(log);
}

void MirrorSet::setRoot(const QString &root)
{
    const std::lock_guard lock(m_mutex);
    // A root of "/" alone becomes empty and so counts as not known.
    m_root = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
}

bool MirrorSet::usable() const
{
    const std::lock_guard lock(m_mutex);
    return !m_root.isEmpty()
        && std::any_of(m_mirrors.begin(), m_mirrors.end(), [](const Mirror &mirror) { return !mirror.refused; });
}

std::optional<MirrorSet::Source> MirrorSet::next(const QString &remotePath, int after) const
{
    const std::lock_guard lock(m_mutex);
    const QString prefix = m_root + QLatin1Char('/');
    if (m_root.isEmpty() || !remotePath.startsWith(prefix) || remotePath.size() == prefix.size())
        return std::nullopt;
    QByteArray relative;
    // Encoded part by part so that the slashes stay separators: "a b/c#1.zip" becomes
    // "/a%20b/c%231.zip".
    for (const QString &part : remotePath.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        relative += '/' + QUrl::toPercentEncoding(part);
    for (int i = std::max(after + 1, 0); i < m_mirrors.size(); ++i) {
        if (!m_mirrors.at(i).refused)
            return Source {i, m_mirrors.at(i).name, m_mirrors.at(i).base + relative};
    }
    return std::nullopt;
}

void MirrorSet::refuse(int mirror, const QString &reason)
{
    std::function<void(const QString &)> log;
    QString name;
    {
        const std::lock_guard lock(m_mutex);
        if (mirror < 0 || mirror >= m_mirrors.size() || m_mirrors.at(mirror).refused)
            return; // another connection told it already
        m_mirrors[mirror].refused = true;
        name = m_mirrors.at(mirror).name;
        log = m_log;
    }
    // Called on a copy after the lock is released: the mutex is not recursive, so a log function
    // that asks this set something would otherwise block for ever.
    if (log)
        log(QStringLiteral("ERROR: Mirror %1 is not used for the rest of this run: %2").arg(name, reason));
}

QString MirrorSet::caFile() const
{
    const std::lock_guard lock(m_mutex);
    return m_caFile;
}

QString MirrorSet::pinnedPublicKey() const
{
    const std::lock_guard lock(m_mutex);
    return m_pinnedPublicKey;
}

} // namespace net
