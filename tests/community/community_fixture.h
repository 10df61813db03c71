/*
 * Sets up a test FTP server, an application context pointing at it, and helpers to place files on
 * the server, read them back and count commands. Tests derive their own world from CommunityWorld
 * and add the window or logic they exercise. RecordingShell can replace the context's shell, so
 * that links are noted instead of opened.
 */
#pragma once

#include "platform/platform.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QSignalSpy>

// A server whose ServerRoot the test fills, and a program's context on it.
struct CommunityWorld
{
    support::FtpTestServer server;
    TestWorld world;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;

    CommunityWorld()
    {
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(server);
        builtin.backupDnsHost = "127.0.0.2"; // a lost server fails at once
        builtin.backupHost = "127.0.0.2";
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        // Gives every index from 0 to 31 an empty entry, so a test can assign a single one, such
        // as ServerSettings[17], without growing the list.
        context->ServerSettings = QStringList(32, QString());
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    QString onServer(const QString &name) const { return serverFolder + "/" + name; }
    void serve(const QString &name, const QStringList &lines,
        support::TextEncoding encoding = support::TextEncoding::Ansi) const
    {
        support::TextFile::write(onServer(name), lines, encoding);
    }
    QStringList served(const QString &name) const { return support::TextFile::read(onServer(name)).lines; }
    // The trailing space ends the verb, so only commands followed by an argument are counted.
    int commands(const QString &command) const { return int(server.log().count("<- " + command + " ")); }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &call : world.prompter.calls)
            if (call.type == support::ScriptedPrompter::CallType::Message)
                texts << call.text;
        return texts;
    }
};

// Records what the shell was asked to open.
struct RecordingShell : platform::Shell
{
    QStringList opened;
    bool open(const QString &target) override
    {
        opened << target;
        return true;
    }
    bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }
};
