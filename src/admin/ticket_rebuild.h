#pragma once

#include "admin/console_action.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
}

namespace admin {

// The folders of a ticket's archive that rebuild a player's state; nothing else of the archive
// (a planted Admin.txt or Settings.txt) reaches the data folder.
inline const QStringList TicketStateFolders
    = {QStringLiteral("MyConfig"), QStringLiteral("INF_ACTIVE"), QStringLiteral("NewXVMconfig")};

// The mod numbers of a ticket's MyConfig/fakeadminlist.fal, in order; other lines are left out.
QStringList TicketModNumbers(const QStringList &lines);

// "Load the User Config 2 VN !! For Testing User config (Cleaninstall will do)": the chosen
// player's state rebuilt on this machine. The ticket's archive is fetched and checked first, so
// that an archive that cannot be used changes nothing; then the game's mods and res_mods and the
// data folders MyConfig, INF_ACTIVE and NewXVMconfig are emptied and refilled from the archive's
// three folders. Each listed mod with the player's choices gets a fresh library copy (its
// archive fetched when missing) with those choices applied; every listed mod is queued for
// installation (ReadyList with its archive in the library, FetchList without).
class TicketRebuild : public ConsoleAction
{
    Q_OBJECT
public:
    // applyChoices: the option engine's application of a choice file to CurrentMod's fresh copy.
    TicketRebuild(core::AppContext &context, library::LibraryState &state,
        std::function<bool(const QString &choiceFile)> applyChoices, QObject *parent = nullptr);
    ~TicketRebuild() override;

    void Rebuild(const QString &ticket);

signals:
    // The run ended (rebuilt: the folders were replaced and the mods queued).
    void finished(bool rebuilt);

private:
    struct Fetched
    {
        QString staging; // the archive's checked contents
        QStringList mods;
        QStringList withChoices;
    };
    void applyOnUiThread(const Fetched &fetched);

    library::LibraryState &m_state;
    std::function<bool(const QString &)> m_applyChoices;
};

} // namespace admin
