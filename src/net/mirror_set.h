#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace net {

// The static copies of the server folder that players download from before the FTP server
// (varnok.ini [mirror] urls=), shared by every connection of the player's side the way the
// download guard is. Each address names the copy of the folder that holds Index.txt and
// Modlist_Server.txt. A mirror that fails once is left out for the rest of the run. Any thread.
class MirrorSet
{
public:
    struct Source
    {
        int mirror = -1; // its place in the list, for refuse()
        QString name; // the address as the log names it (no user or password)
        QByteArray url; // of the file asked for
    };

    // The addresses in the order they are tried (checked already: https://, or http:// only
    // where the signed index vouches for every file); the certificate settings hold for all,
    // as they do for FTPS. log receives the line that tells a mirror is left out.
    void configure(const QStringList &urls, const QString &caFile, const QString &pinnedPublicKey,
        std::function<void(const QString &line)> log);
    // The server folder the mirrors copy ("/Brelan4/Varnok"); nothing is fetched from a mirror
    // before it is known.
    void setRoot(const QString &root);

    // True while some mirror may still serve files below the root.
    bool usable() const;
    // Where remotePath (absolute) is found on the first usable mirror after the one numbered
    // after; nullopt when the path is not below the root or no mirror is left.
    std::optional<Source> next(const QString &remotePath, int after = -1) const;
    // Leaves the mirror out for the rest of the run, telling why once.
    void refuse(int mirror, const QString &reason);

    QString caFile() const;
    QString pinnedPublicKey() const;

private:
    struct Mirror
    {
        QByteArray base; // ends without "/"
        QString name;
        bool refused = false;
    };

    mutable std::mutex m_mutex;
    QList<Mirror> m_mirrors;
    QString m_root;
    QString m_caFile;
    QString m_pinnedPublicKey;
    std::function<void(const QString &line)> m_log;
};

} // namespace net
