#pragma once

#include <QString>
#include <functional>

class QThread;

namespace support {

// True on the UI thread (the application's); false without an application.
bool onUiThread();

// Runs fn on the UI thread and returns when it has run (a "synchronised call").
// Called on the UI thread itself it runs fn directly. Calls from one thread run in call order.
void runOnUiThread(const std::function<void()> &fn);

// Queues fn for the UI thread without waiting.
void postToUiThread(const std::function<void()> &fn);

// Starts a free-running, self-freeing background activity: the thread deletes itself when fn
// returns. The name is the thread's object name (for logs and debuggers).
QThread *startWorker(const QString &name, std::function<void()> fn);

// Keeps windows responsive while waiting: runs a local event loop, checking done every
// pollMs, until done() is true (returns true) or the application is quitting (returns false).
bool waitUntil(const std::function<bool()> &done, int pollMs = 100);

} // namespace support
