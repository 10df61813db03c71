#pragma once

#include "support/confined_removal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace maintenance {

// Where the maintenance actions delete: below the game folder, below the data folder (reached
// from the roaming application-data folder, so the data folder itself is an entry there and a
// link in its place is never followed) and below the game's own AppData. Each target knows
// before anything is deleted whether it may go, and the line that says why not.
class Deletions
{
public:
    explicit Deletions(const core::AppContext &context);

    struct Target
    {
        support::ConfinedPath path;
        QString refusal; // the log line and message when it may not be deleted; empty when it may
    };

    bool gameDirValid() const { return m_gameDirValid; }
    bool dataDirValid() const { return m_dataDirValid; }

    Target game(const QString &relative) const;
    // Relative to DataDir; empty names DataDir itself.
    Target data(const QString &relative = {}) const;
    Target gameAppData(const QString &relative) const;

    // The refusals of the targets, in order and without repeats.
    static QStringList refusals(const QList<Target> &targets);
    // Deletes the target; false when there was nothing to delete. Throws support::Error (a
    // support::RefusedPath for a refused target).
    static bool remove(const Target &target);
    static bool exists(const Target &target);

private:
    Target target(const QString &root, const QString &relative, bool rootValid, const QString &invalidRoot) const;

    QString m_gameDir, m_dataDir, m_appData, m_dataDirName, m_gameAppData;
    bool m_gameDirValid = false, m_dataDirValid = false;
};

} // namespace maintenance
