/*
 * Builds a throwaway home, data folder and Wine prefix, points the process environment at them and
 * creates application contexts that work there. The constructor must run before any code reads
 * those variables. The folders are deleted with the TestWorld, so a context made from it should
 * not be used afterwards. The free functions below provide the file, event and random data helpers
 * that go with it.
 */
#include "support/test_world.h"

#include "core/data_store.h"
#include "support/ftp_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <stdexcept>

TestWorld::TestWorld()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    QDir().mkpath(dataHome());
    QDir().mkpath(prefix() + "/drive_c/users/tester/AppData/Roaming");
    QDir().mkpath(prefix() + "/dosdevices");
    // The target is relative to dosdevices, where the link lies, so c: leads to this prefix's own
    // drive_c.
    QFile::link("../drive_c", prefix() + "/dosdevices/c:");
    QFile::link("/", prefix() + "/dosdevices/z:"); // as winecfg makes it
    QDir().mkpath(configFolder());
    QDir().mkpath(home());
    // Even without launcher entries this writes a user.reg, which holds the AppData folder.
    setLauncherEntries({});
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("WINEPREFIX", prefix().toLocal8Bit());
    qputenv("HOME", home().toLocal8Bit());
}

QString TestWorld::makeWindowsFolder(const QString &windowsPath) const
{
    // "C:\Games\Tanks" becomes "Games/Tanks" below drive_c. The first three characters are dropped
    // unchecked, so the path must be absolute and is placed on drive C whatever its letter.
    QString relative = windowsPath.mid(3); // after "C:\"
    relative.replace('\\', '/');
    const QString local = prefix() + "/drive_c/" + relative;
    QDir().mkpath(local);
    return local;
}

// Rewrites the whole file, so each call replaces the entries of the one before. With an empty list
// the launcher's key is absent altogether, not merely empty.
void TestWorld::setLauncherEntries(const QList<std::pair<QString, QString>> &entries) const
{
    QByteArray reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
                     "#arch=win64\n\n"
                     "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
                     "\"AppData\"=\"C:\\\\users\\\\tester\\\\AppData\\\\Roaming\"\n\n";
    if (!entries.isEmpty()) {
        reg += "[Software\\\\Wargaming.net\\\\Launcher\\\\Apps\\\\wot] 1700000000\n#time=1d9\n";
        for (const auto &[name, path] : entries) {
            // Registry text escapes backslashes, so C:\Games is stored as C:\\Games. Only the path
            // is escaped; the value name must not contain quotes or backslashes.
            QString escaped = path;
            escaped.replace("\\", "\\\\");
            reg += "\"" + name.toUtf8() + "\"=\"" + escaped.toUtf8() + "\"\n";
        }
    }
    writeBytes(prefix() + "/user.reg", reg);
}

std::unique_ptr<core::AppContext> TestWorld::makeContext(
    core::BuiltinSettings builtin, support::Prompter *otherPrompter)
{
    platform::Platform::Options options;
    // The runner is passed to the platform separately, so a script from makeRecordingRunner() set
    // in builtin reaches it too.
    options.runner = builtin.runner;
    return std::make_unique<core::AppContext>(
        builtin, platform::Platform::create(options), otherPrompter ? *otherPrompter : prompter, configFolder());
}

void TestWorld::useLibrary(core::AppContext &context) const
{
    // The trailing slash is needed: folder names are appended directly to DataDir below.
    context.DataDir = dataHome() + QStringLiteral("/Varnok/");
    for (const QString &folder : core::dataStoreFolders())
        QDir().mkpath(context.DataDir + folder);
}

QString TestWorld::makeRecordingRunner() const
{
    const QString runner = root() + QStringLiteral("/runner.sh");
    // Written beside and renamed into place: a test waiting for the file never reads it half-written.
    // printf, not echo: the shell's echo would turn the backslashes of Windows paths into escapes.
    const QByteArray log = startedLog().toUtf8();
    // Started in /games with the arguments a and b, the script records "/games|a b". "$*" joins
    // the arguments with spaces, so a space inside an argument looks the same as a gap between
    // two.
    writeBytes(runner,
        "#!/bin/sh\nprintf '%s\\n' \"$PWD|$*\" > \"" + log + ".part\" && mv \"" + log + ".part\" \"" + log + "\"\n");
    // Read permission is needed as well as execute, because the shell has to open the script to
    // run it.
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::ExeOwner);
    return runner;
}

core::BuiltinSettings builtinFor(const support::FtpTestServer &server)
{
    core::BuiltinSettings builtin;
    builtin.host = QStringLiteral("127.0.0.1");
    builtin.port = server.port();
    builtin.user = server.user();
    builtin.password = server.password();
    return builtin;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Comparing the count makes a short write throw as well. The file is closed when the function
    // returns, so the next reader finds the content there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void processEvents()
{
    // Handles what is waiting now and returns; work that a thread posts later needs another call.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Pass a multiple of 4: the buffer is filled in 32-bit words, so 4096 bytes take 1024 of them.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}
