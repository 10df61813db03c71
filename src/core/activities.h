#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <mutex>

namespace support {
class Prompter;
}

namespace core {

// One answer, for the whole program, to "may this action start now?": is anything writing into
// the game or data folder, or holding a connection another action needs (the synchronisation,
// a library refresh, an install or a preset install, a skin or collection install, the race
// download, a bug report being sent, a replay fetch, the preview update)? Each such activity
// tells here how to see that it runs; the actions that must not overlap with them (cleaning,
// uninstall, "Reset + Clean Install", opening the skin manager, starting an install, closing the
// race window) ask, and refuse with the one message.
class Activities
{
public:
    // running is asked from any thread. The registration ends with owner (none: with this).
    void add(const QObject *owner, std::function<bool()> running);
    bool busy() const;
    // Shows the refusal when busy; true when the action must not start.
    bool refuse(support::Prompter &prompter) const;
    static QString refusal(); // "Please wait until the update or installation has finished."

private:
    struct Registration
    {
        QPointer<const QObject> owner;
        bool owned;
        std::function<bool()> running;
    };
    mutable std::mutex m_mutex;
    QList<Registration> m_registrations;
};

} // namespace core
