#pragma once

#include "core/app_context.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// An operator's console on a real server: ServerRoot on the server, a data folder, and what
// the console's pages show.
struct OperatorWorld
{
    support::FtpTestServer server;
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    QString serverFolder = server.root() + "/Brelan4/Varnok";

    OperatorWorld()
    {
        QDir().mkpath(serverFolder);
        context = world.makeContext(builtinFor(server));
        world.useLibrary(*context);
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    QString onServer(const QString &name) const { return serverFolder + "/" + name; }
    QByteArray serverBytes(const QString &name) const { return readBytes(onServer(name)); }
    QStringList serverLines(const QString &name) const { return support::TextFile::read(onServer(name)).lines; }
    void putOnServer(const QString &name, const QStringList &lines,
        support::TextEncoding encoding = support::TextEncoding::Ansi) const
    {
        QDir().mkpath(QFileInfo(onServer(name)).path());
        support::TextFile::write(onServer(name), lines, encoding);
    }
    bool onServerExists(const QString &name) const { return QFileInfo::exists(onServer(name)); }
    QStringList messages() const { return world.prompter.texts(); }
    void clearMessages() { world.prompter.calls.clear(); }
    int commands(const QString &command) const { return int(server.log().count("<- " + command)); }
};

// Waits until a console action (anything with busy()) has ended and reported.
template <class Action> void waitIdle(const Action &action)
{
    EXPECT_TRUE(support::waitUntil([&] { return !action.busy(); }, 10));
    processEvents();
}
