#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace core {
struct AppContext;
}
namespace platform {
class ProgramReplacement;
}
namespace update {
struct Manifest;
}

namespace maintenance {

// What the self-update shows of its own.
inline const QString PackageManagerText
    = QStringLiteral("Varnok was installed with your system's package manager. Please update it there.");
inline const QString NotStartedText
    = QStringLiteral("The updated Varnok did not start; the previous version was restored.");
// The message of a refused update: "The update was not installed: " + reason + ...
QString refusalText(const QString &reason);

// The new program's answer to the old one, once its windows exist: the old one may end.
void AnswerHandover(const QString &handoverFile);

// The self-update after "Yes" in OfferUpdate. The ExeUpdate worker writes ExePlace.txt, fetches
// the server's signed description of the newest program for this kind of system
// (Update_<kind>.txt and its .sig), checks it against the trusted keys and the offered version,
// downloads the program (or Updater.exe) into DataDir/Update with the main window's progress bar
// and checks its size and SHA-256. The platform's replacement then puts it in place and starts it;
// the program ends once the new one answered (or Updater.exe started). Anything else leaves the
// installed program as it is: the reason is logged and shown, and the start-up goes on as after
// "No".
class ExeUpdate : public QObject
{
    Q_OBJECT
public:
    // setProgressMaximum: the main window's progress bar, which follows the main connection.
    ExeUpdate(core::AppContext &context, platform::ProgramReplacement &replacement,
        std::function<void(qint64 bytes)> setProgressMaximum, QObject *parent = nullptr);

    // offeredVersion: line 1 of the server settings; installedVersion: this program's identity.
    // notUpdated runs on the UI thread when the update ends without handing over.
    void start(const QString &installedVersion, const QString &offeredVersion, std::function<void()> notUpdated);
    bool running() const { return m_running; }

    // How long the old program waits for the new one to answer (tests make it short).
    int handoverTimeoutMs = 30000;

signals:
    void handedOver(); // the new program runs; the program is ending
    void notUpdated(); // refused, failed or restored; the start-up went on

private:
    // The worker's part: everything up to the start of the new program. Returns why nothing was
    // started, empty once it was.
    QString fetchAndStart(const QString &installedVersion, const QString &offeredVersion, const QString &handoverFile);
    // Downloads the described program into the update folder and checks it, once more when the
    // first copy does not match. Returns the checked file, empty after the second mismatch.
    QString download(const update::Manifest &manifest, const QString &folder);
    void waitForHandover(const QString &handoverFile);
    void refuse(const QString &reason);
    void removeUpdateFolder();
    void end(bool handedOver);

    core::AppContext &m_context;
    platform::ProgramReplacement &m_replacement;
    std::function<void(qint64)> m_setProgressMaximum;
    std::function<void()> m_notUpdated;
    bool m_running = false;
};

} // namespace maintenance
