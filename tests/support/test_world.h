#pragma once

#include "core/app_context.h"
#include "support/gtest_qt.h"
#include "support/scripted_prompter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace support {
class FtpTestServer;
}

// A temporary world for one test: a home folder (HOME), a data home (XDG_DATA_HOME), a Wine
// prefix (WINEPREFIX) with drives C and Z and a registry, and a configuration folder. Nothing
// touches the real home folder.
// The environment variables point at it for the rest of the test process (ctest runs every
// test in its own process).
class TestWorld
{
public:
    TestWorld();

    QString root() const { return m_dir.path(); }
    QString dataHome() const { return root() + "/data"; }
    QString prefix() const { return root() + "/prefix"; }
    QString configFolder() const { return root() + "/config"; }
    QString home() const { return root() + "/home"; }

    // Creates a folder inside the prefix for a Windows path such as "C:\Games\World_of_Tanks"
    // and returns its local path.
    QString makeWindowsFolder(const QString &windowsPath) const;

    // Writes user.reg with the game launcher's entries (value name -> Windows path).
    void setLauncherEntries(const QList<std::pair<QString, QString>> &entries) const;

    // A context on this world; DataDir is set once PrepareDataStore runs. Its questions go to
    // the scripted prompter unless another one (such as the real dialogs) is given.
    std::unique_ptr<core::AppContext> makeContext(
        core::BuiltinSettings builtin = {}, support::Prompter *otherPrompter = nullptr);
    // Points context's DataDir at the data home's library, with every folder the data store makes.
    void useLibrary(core::AppContext &context) const;

    // A stand-in for wine that records "<working folder>|<arguments>" of its last start in
    // startedLog(); returns its path, for BuiltinSettings::runner.
    QString makeRecordingRunner() const;
    QString startedLog() const { return root() + "/started.txt"; }

    support::ScriptedPrompter prompter;

private:
    QTemporaryDir m_dir;
};

// The built-in settings of a program whose server is the test server.
core::BuiltinSettings builtinFor(const support::FtpTestServer &server);

// Reads a whole file as bytes (empty when missing).
QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
// Bytes that do not compress.
QByteArray randomBytes(int size);

// Lets posted hand-overs (log lines from workers, queued calls) run.
void processEvents();
