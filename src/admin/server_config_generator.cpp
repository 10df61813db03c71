#include "admin/server_config_generator.h"

#include "core/server_config.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

namespace {

// Step 3: the name must make a folder. The test folder is removed only when this check made it.
bool folderCanBeMade(const QString &dataDir, const QString &name)
{
    if (!support::isPlainFileName(name))
        return false;
    const QString folder = QDir(dataDir).filePath(name);
    const bool existed = QFileInfo(folder).isDir();
    if (existed)
        return true;
    if (!QDir(dataDir).mkdir(name) || !QFileInfo(folder).isDir())
        return false;
    QDir().rmdir(folder);
    return true;
}

} // namespace

GeneratedServerConfig GenerateServerConfig(
    const ServerConfigForm &form, const QString &placeholder, const QString &dataDir)
{
    // Without an admin password nobody could manage the server the file points at.
    if (form.adminPassword == placeholder || form.adminPassword.isEmpty())
        return {QStringLiteral("Enter a admin PASSWORD! This important to manage the Server in Future!"), {}};
    if (form.installFolder.isEmpty())
        return {QStringLiteral("NO INSTALL FOLDER NAME!"), {}};
    // An empty one would let every player in through a prompt that asks for nothing.
    if (form.userNeedsPassword && form.serverPassword.isEmpty())
        return {QStringLiteral("Enter the password users need (or choose \"Free 4 All\")!"), {}};
    // Every copy's start would stop on a port that is none.
    bool portOk = false;
    const int port = form.port.trimmed().toInt(&portOk);
    if (!portOk || port < 1 || port > 65535)
        return {QStringLiteral("FTP Port must be a number from 1 to 65535!"), {}};
    if (!folderCanBeMade(dataDir, form.installFolder))
        return {QStringLiteral("INSTALL FOLDER NAME cant create! (remove special chars?)"), {}};

    core::ServerConfig config;
    config.host = form.host;
    config.port = port;
    config.user = form.user;
    config.password = form.password;
    config.serverRoot = form.serverFolder;
    config.protection = form.userNeedsPassword ? form.serverPassword : QString::fromLatin1(core::ServerUnprotected);
    config.adminPassword = form.adminPassword;
    config.transportSecurity = core::TransportSecurity::None;
    config.installFolderName = form.installFolder;
    config.nickName = form.nickName;
    try {
        return {{}, core::buildServerConfigLines(config)};
    } catch (const support::Error &e) {
        return {e.text(), {}};
    }
}

void SaveServerConfigFile(const QStringList &lines, const QString &path)
{
    support::TextFile::write(path, lines, support::TextEncoding::Ansi);
}

QString InstallFolderHelp()
{
    return QStringList {QStringLiteral("The Name of the \"Folder\" for installing Varnok."), QString(),
        QStringLiteral("EXAMPLE if you write \"abc123\""), QStringLiteral("Varnok will installed in this Directory:"),
        QStringLiteral("c:\\users\\USERNAME\\AppData\\Roaming\\abc123")}
        .join(QStringLiteral("\r\n"));
}

QStringList ServerFileInstructions()
{
    return {QStringLiteral("How does it work?"), QStringLiteral("1) Be sure that all FTP Informations are correct."),
        QString(), QStringLiteral("2) Be sure the Admin Password is enough save"), QString(),
        QStringLiteral("3) Save the \"Server Config File\" (default.gcf) in the same Directory as the Brelan.exe"),
        QString(), QStringLiteral("4) Start Brelan in the Admin Mode and upload your first Mods"), QString(),
        QStringLiteral("5)  to share YOUR Brelan with the World: "),
        QStringLiteral("Put Brelan.exe+default.gcf in the same Folder and make \".zip File\""),
        QStringLiteral("or create a small Setup (use innosetup or similar)")};
}

} // namespace admin
