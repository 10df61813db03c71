#pragma once

#include <QString>
#include <QStringList>

namespace admin {

// The fields of the "Server File" page, as typed.
struct ServerConfigForm
{
    QString nickName; // Edit27
    QString host; // Edit15
    QString port; // Edit16
    QString user; // Edit17
    QString password; // Edit18
    QString serverFolder; // Edit19
    bool userNeedsPassword = false; // RadioGroup4: "User need a Password"
    QString serverPassword; // Edit22
    QString adminPassword; // Edit20
    QString installFolder; // Edit26
};

// "Create Server Config File" up to the save dialog: the checks, then the 18 lines of
// default.gcf (hidden block in line 11, display name in line 17, fillers around them).
struct GeneratedServerConfig
{
    QString refusal; // the message of the check that failed; empty when lines are made
    QStringList lines;
};
// placeholder: the text the admin password field is prefilled with. The install folder name must
// be a plain file name (support::isPlainFileName: Linux would take a "?" that Windows refuses) and
// is tried as a folder in dataDir; the test folder goes again unless it was there before.
GeneratedServerConfig GenerateServerConfig(
    const ServerConfigForm &form, const QString &placeholder, const QString &dataDir);

// Writes the lines as the file (8-bit text). Throws support::Error.
void SaveServerConfigFile(const QStringList &lines, const QString &path);

// The text of "?" beside the install folder name.
QString InstallFolderHelp();
// The "How does it work?" memo, line by line.
QStringList ServerFileInstructions();

} // namespace admin
