#pragma once

#include "admin/console_action.h"
#include "core/app_context.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// An operator's console against a real server: the data folder, the server's ServerRoot.
struct ConsoleServerWorld
{
    support::FtpTestServer server;
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    QString serverFolder = server.root() + "/Brelan4/Varnok";

    ConsoleServerWorld()
    {
        QDir().mkpath(serverFolder);
        context = world.makeContext(builtinFor(server));
        world.useLibrary(*context);
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    QString serverPath(const QString &name) const { return serverFolder + "/" + name; }
    bool onServer(const QString &name) const { return QFileInfo::exists(serverPath(name)); }
    QStringList serverLines(const QString &name) const { return support::TextFile::read(serverPath(name)).lines; }
    void writeServer(const QString &name, const QStringList &lines,
        support::TextEncoding encoding = support::TextEncoding::Ansi) const
    {
        support::TextFile::write(serverPath(name), lines, encoding);
    }
    QStringList messages() const { return world.prompter.texts(); }

    // Lets the page's running action end (its result signal has come then).
    static void finish(const admin::ConsoleAction &worker)
    {
        EXPECT_TRUE(support::waitUntil([&] { return !worker.busy(); }, 10));
    }
};
