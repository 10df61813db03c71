#pragma once

#include "trust/catalogue_index.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace trust {

// Decides whether a downloaded file may replace anything: shared by every connection of the
// player's side, so that each download from the server tree is checked in one place, before it
// is renamed over its target. Off until require(): then nothing passes until an index is
// accepted, and afterwards only files that match their entry. Any thread.
class DownloadGuard
{
public:
    // root: the server folder that holds Index.txt ("/Brelan4/Varnok").
    // Verification is on; until accept(), every download is refused naming why.
    void require(const QString &root, const QString &whyNoIndex);
    void accept(const QString &root, CatalogueIndex index);

    bool isOn() const;
    // Why there is no accepted index (empty when off or accepted).
    QString whyNoIndex() const;
    // The accepted index; nullptr while there is none.
    std::shared_ptr<const CatalogueIndex> index() const;
    // The folder the index describes, without a trailing "/".
    QString root() const;

    // The entry of remotePath (absolute) in the accepted index; nullopt without an accepted
    // index or when it does not list the file.
    std::optional<IndexEntry> entry(const QString &remotePath) const;
    // True when localFile already holds what remotePath's entry vouches for, so that fetching it
    // again would bring the same bytes: its size, then (only when the size agrees, so a changed
    // archive costs no hashing) its SHA-256. A copy damaged behind the program's back fails here.
    bool holds(const QString &remotePath, const QString &localFile) const;

    // Empty when localFile, downloaded from remotePath (absolute), may be used; else why not.
    // Index.txt and its signature pass: they are checked by their signature.
    QString refusal(const QString &remotePath, const QString &localFile) const;

private:
    // remotePath relative to root; empty when it lies outside.
    static QString relativeTo(const QString &root, const QString &remotePath);

    mutable std::mutex m_mutex;
    bool m_on = false;
    QString m_whyNoIndex;
    QString m_root;
    std::shared_ptr<const CatalogueIndex> m_index;
};

} // namespace trust
