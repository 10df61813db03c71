#pragma once

#include "admin/console_action.h"

namespace admin {

// The "Promo File / Server Log" page's server work: "ServerLog.log", the list of server changes
// players see, edited as plain text. Saving asks first when the server's log is no longer the
// one loaded (an upload or another operator wrote to it).
class ServerLogEditor : public ConsoleAction
{
    Q_OBJECT
public:
    using ConsoleAction::ConsoleAction;
    ~ServerLogEditor() override { waitUntilIdle(); }

    // "Load": the server's log into DataDir; loaded.
    bool Load();
    // "Save changes": saved as DataDir/ServerLog.log and uploaded; "OK".
    bool Save(const QStringList &lines);

signals:
    void loaded(const QStringList &lines);

private:
    QStringList m_loaded; // worker only
};

} // namespace admin
