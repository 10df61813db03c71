#pragma once

#include "net/connection_set.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace presets {

// The operator's side of presets: one call per action of the admin console's "Preset" page.
// Transfers go through the given connection in ServerRoot; local copies live in DataDir/Admin.
// Every call that changes the server ends with "OK" where the page says so; a failed transfer
// shows the client's message and returns false. With the main connection the calls run on the
// UI thread; with another one on a worker that holds it, opened in ServerRoot (messages and
// questions then go to the UI thread).
class PresetPublisher
{
public:
    explicit PresetPublisher(core::AppContext &context, net::ConnectionId connection = net::ConnectionId::Main);

    // "Load List from Server": the preset names of eap.eap.
    QStringList loadList();
    // "+": the name joins a fresh copy of the server's list (presets another operator added
    // meanwhile stay); list becomes the server's. Refused (with a message) when it is no usable
    // preset name or already listed.
    bool addPreset(QStringList &list, const QString &name);
    // "-": the preset's files leave the server (each error ignored), the name leaves a fresh
    // copy of the server's list; list becomes the server's.
    bool removePreset(QStringList &list, const QString &name, const QStringList &modNumbers);

    struct Preset
    {
        QStringList modNumbers;
        QStringList description;
    };
    // Selecting a name: its mod list and description; a failure leaves the mod list empty.
    Preset selectPreset(const QString &name);
    // "Save selected list to Server".
    bool saveModList(const QString &name, const QStringList &modNumbers);
    // "Load ACTIVE MODS from this VN 2 Server": the publisher's installed mods, saved as the
    // preset's mod list; returns them.
    QStringList loadActiveMods(const QString &name);
    // "Load ALL MYCONFIG from this VN 2 Server": every MyConfig/<n>.opt3 as <n><name>.opt3.
    bool uploadAllChoices(const QString &name);
    // "...": one choice file as <modNumber><name>.opt3.
    bool uploadChoiceFile(const QString &name, const QString &modNumber, const QString &file);
    // "Upload XVM Config": NewXVMconfig/<config>.gxc as <name>.xvm. "Delete XVM Config".
    bool uploadXvmChoices(const QString &name, const QString &config);
    bool deleteXvmChoices(const QString &name);
    // "Save Info": the description as <name>.des. loaded: the description as it was loaded;
    // when the server's is no longer that one (another operator saved meanwhile), the operator
    // is asked before it is replaced.
    bool saveDescription(
        const QString &name, const QStringList &lines, const std::optional<QStringList> &loaded = std::nullopt);
    // "Check if some mods missing on server": one line per missing archive, then the totals.
    QStringList checkMissingMods(const QStringList &modNumbers);

    // The page's notice box, kept in Admin/AdminInfoMemo.txt.
    QString loadNotice() const;
    void saveNotice(const QString &text) const;

private:
    bool connectMain();
    net::FtpConnection &ftp();
    void message(const QString &text, bool error = false);
    bool ask(const QString &text);
    void log(const QString &line);
    bool changeList(QStringList &list, const std::function<void(QStringList &)> &change);
    QString adminPath(const QString &name) const;
    bool refuseName(const QString &name);
    void saveAndUpload(const QString &adminFile, const QStringList &lines, const QString &serverName);
    // Every upload replaces the server's file at once (net::putAtomically).
    void put(const QString &localPath, const QString &serverName);
    bool failed(const QString &problem);
    void done();

    core::AppContext &m_context;
    net::ConnectionId m_connection;
};

} // namespace presets
