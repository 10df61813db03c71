/*
 * Keeps a list of callbacks that each tell whether some activity is running, and asks them in turn
 * until one says yes.
 */
#include "core/activities.h"

#include "support/prompter.h"

namespace core {

void Activities::add(const QObject *owner, std::function<bool()> running)
{
    const std::lock_guard lock(m_mutex);
    // A null QPointer alone could mean "no owner given" or "owner destroyed"; the stored flag
    // tells them apart.
    m_registrations.append({owner, owner != nullptr, std::move(running)});
}

bool Activities::busy() const
{
    const std::lock_guard lock(m_mutex);
    // The callbacks run under the lock, so they must not call add() or busy() themselves: the
    // mutex is not recursive.
    for (const Registration &registration : m_registrations) {
        // An owner that is gone runs nothing any more.
        if ((!registration.owned || registration.owner) && registration.running())
            return true;
    }
    return false;
}

bool Activities::refuse(support::Prompter &prompter) const
{
    if (!busy())
        return false;
    prompter.message(refusal());
    return true;
}

QString Activities::refusal()
{
    return QStringLiteral("Please wait until the update or installation has finished.");
}

} // namespace core
