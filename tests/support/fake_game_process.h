#pragma once

#include <QString>

namespace core {
struct AppContext;
}

// A process table of the test's own making in which the game can be started through Wine and
// ended. A real stand-in process would be seen by every test running beside this one that
// checks for the running game.
class FakeGameProcess
{
public:
    // Installs the table as context's process list; folder holds it.
    FakeGameProcess(core::AppContext &context, const QString &folder);

    void start();
    void end();

private:
    QString m_proc;
};
