#pragma once

#include "core/server_worker.h"

#include <QObject>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace admin {

// The editor of the mods that cannot be used with skins ("IncModSkins", TIncModSkins): the
// operator's working copy DataDir/Admin/MCL.mcl, uploaded as MCL.mcl in ServerRoot, or the
// server's list deleted when the copy is empty. Its own connection (SkinIncompatibilityEditor),
// on a worker, so that it never waits for an install that holds the main connection.
class SkinIncompatibilityEditor : public QObject
{
    Q_OBJECT
public:
    static inline const QString ListName = QStringLiteral("MCL.mcl");

    explicit SkinIncompatibilityEditor(core::AppContext &context, QObject *parent = nullptr);

    bool busy() const { return m_worker.busy(); }

    // The working copy's lines, none when it does not exist.
    QStringList WorkingCopy() const;
    // "Upload changes": lines that are not mod numbers are refused with a message, nothing
    // sent; uploaded ends it (the editor closes).
    bool Upload(const QStringList &lines);

signals:
    void busyChanged(bool busy);
    void uploaded();

private:
    QString workingCopy() const;

    core::AppContext &m_context;
    core::ServerWorker m_worker;
};

using TIncModSkinsLogic = SkinIncompatibilityEditor;

} // namespace admin
