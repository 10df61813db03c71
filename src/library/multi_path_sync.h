#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace core {
struct AppContext;
}

namespace library {

// The game folders other than the current one (GameDir) among the game path list, as local
// paths, each once. A list entry that is the current folder under another spelling (letter case,
// a trailing separator, a link) is not another folder: mirroring into it would empty the
// current installation.
QStringList OtherGamePaths(const core::AppContext &context);

// The multi-path synchronisation (thread SyncMultipathTHREAD): every other game folder of the
// list ends with an exact copy of the current folder's mods and res_mods. The other folders are
// emptied on the UI thread, the copying runs on a worker. A request while a run is under way is
// carried out once that run has ended, so two runs never work on the same folders at once.
// The context must outlive a running synchronisation.
class MultiPathSync : public QObject
{
    Q_OBJECT
public:
    // setButtonEnabled (optional) disables "Sync all Path's" during the preparation.
    explicit MultiPathSync(
        core::AppContext &context, std::function<void(bool)> setButtonEnabled = {}, QObject *parent = nullptr);

    // UI thread.
    void SyncMultiPath();
    bool running() const { return m_running; }

signals:
    void finished(); // "INFO: Sync Multi Paths finish" was logged

private:
    void prepare(const QStringList &others);
    void done();

    core::AppContext &m_context;
    std::function<void(bool)> m_setButtonEnabled;
    bool m_running = false;
    bool m_requestedAgain = false;
};

} // namespace library
