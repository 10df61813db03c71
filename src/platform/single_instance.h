#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace platform {

// One program per data folder: two would run two synchronisations and installs into the same
// library. The first program holds a lock file in the folder and listens on a local socket named
// after it; a later one finds the lock, asks the first to come forward and ends. A lock left by
// a program that crashed or was killed is stale (its process is gone) and taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // True when this program now owns dataFolder (an existing folder). False when another
    // program owns it; that one has been asked to come forward.
    bool claim(const QString &dataFolder);

signals:
    // A later program on the same data folder handed over to this one.
    void activationRequested();

private:
    void listen(const QString &name);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace platform
