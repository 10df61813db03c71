#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

// Read-only access to the Windows registry (on Linux: the Wine prefix's .reg files).
class Registry
{
public:
    enum class Hive { CurrentUser, LocalMachine };
    virtual ~Registry() = default;
    // Names of the values under key, in stored order; empty when the key is missing.
    virtual QStringList valueNames(Hive hive, const QString &key) const = 0;
    // String data of a value (REG_SZ / REG_EXPAND_SZ); nullopt when missing or not a string.
    virtual std::optional<QString> stringValue(Hive hive, const QString &key, const QString &name) const = 0;
};

// Folders the program keeps its data in and the game keeps its own.
class KnownFolders
{
public:
    virtual ~KnownFolders() = default;
    // The roaming application-data folder our data folder lives in
    // (Linux: the XDG data home; Windows: %APPDATA%).
    virtual QString appData() const = 0;
    // The game's %APPDATA% (Linux: the Wine prefix's roaming folder).
    virtual QString gameAppData() const = 0;
    // Maps a Windows path ("C:\Games\x") to a local path (Linux: inside the Wine prefix);
    // a path that is already local is returned unchanged.
    virtual QString localPath(const QString &windowsPath) const = 0;
    // The inverse: the Windows path under which the game sees a local file ("C:\x" inside the
    // prefix's drive C, else through the drive that reaches it, usually Z:). Empty when no drive
    // reaches it. A Windows path is returned unchanged.
    virtual QString windowsPath(const QString &localPath) const = 0;
};

struct RunningProcess
{
    qint64 pid = 0;
    QString fileName; // executable file name, e.g. "WorldOfTanks.exe"
    QString folder; // local folder of the executable when known
};

class Processes
{
public:
    virtual ~Processes() = default;
    virtual QList<RunningProcess> running() const = 0;
    // True when a running process has this executable file name (case-insensitive).
    bool isRunning(const QString &fileName) const;
};

// Opening documents and links, and starting programs.
class Shell
{
public:
    virtual ~Shell() = default;
    // The shell's "open" verb for a link or a local file. Returns false on failure.
    virtual bool open(const QString &target) = 0;
    // Starts a program detached. Windows programs (".exe") run through the configured runner on
    // Linux (default "wine") in the Wine prefix's environment. Returns false on failure.
    virtual bool startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) = 0;
};

// MP3 playback for sound samples and notifications.
class Media
{
public:
    virtual ~Media() = default;
    virtual void play(const QString &file) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual void setVolume(int percent) = 0; // 0..100
};

// Round-trip time to a server: an ICMP echo where the system permits it, else the time of a
// TCP connect to the given port. Blocking; run it off the UI thread. nullopt on error.
std::optional<int> pingMilliseconds(const QString &host, quint16 port, int timeoutMs = 3000);

// The platform services, chosen in one place for the OS we run on.
struct Platform
{
    std::unique_ptr<Registry> registry;
    std::unique_ptr<KnownFolders> folders;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Media> media;

    struct Options
    {
        QString runner = QStringLiteral("wine"); // how Windows programs are started on Linux
    };
    static Platform create(const Options &options);
};

} // namespace platform
