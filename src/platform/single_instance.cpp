#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace platform {

namespace {

const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");
constexpr int HandOverTimeoutMs = 2000;

// The socket's name stands for the folder however it is spelled (links, "..", a final "/").
QString serverName(const QString &dataFolder)
{
    QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("varnok-") + QString::fromLatin1(hash.left(24));
}

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(ActivateRequest))
                    emit activationRequested();
            });
        }
    });
}

bool SingleInstance::claim(const QString &dataFolder)
{
    const QString name = serverName(dataFolder);
    auto lock = std::make_unique<QLockFile>(QDir(dataFolder).filePath(QStringLiteral("varnok.lock")));
    // Only a lock whose process is gone is stale, however long the first program has been running.
    lock->setStaleLockTime(0);
    if (lock->tryLock()) {
        m_lock = std::move(lock);
        listen(name);
        return true;
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(HandOverTimeoutMs)) {
        socket.write(ActivateRequest);
        socket.waitForBytesWritten(HandOverTimeoutMs);
        socket.disconnectFromServer();
    }
    return false;
}

void SingleInstance::listen(const QString &name)
{
    // We hold the lock: a socket of that name can only be left over from a program that died.
    if (!m_server.listen(name)) {
        QLocalServer::removeServer(name);
        m_server.listen(name);
    }
}

} // namespace platform
