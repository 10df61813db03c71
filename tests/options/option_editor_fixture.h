#pragma once

#include "options/option_editor.h"
#include "options/option_fixture.h"

// A publisher's world: a server, a data folder and a mod to publish in publish/res_mods, whose
// BreConfig tree lies in publish/.
struct EditorWorld
{
    support::FtpTestServer server;
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    QString publish = world.root() + "/publish";
    options::EditedMod mod {"517", "Paintball", publish + "/res_mods"};

    explicit EditorWorld(support::FtpServerOptions serverOptions = {})
        : server(serverOptions)
    {
        QDir().mkpath(serverFolder);
        QDir().mkpath(mod.modsFolder);
        context = world.makeContext(builtinWithoutBackups(server));
        world.useLibrary(*context);
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    QString templateOf(const QString &n) const { return data("Admin/Templates/" + n + ".opt3"); }
    QStringList messages() const { return world.prompter.texts(); }
    // Names in the server's folder, sorted.
    QStringList serverFiles() const { return QDir(serverFolder).entryList(QDir::Files, QDir::Name); }
};
