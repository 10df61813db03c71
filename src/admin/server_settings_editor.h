#pragma once

#include "admin/console_action.h"

#include <QMap>

namespace admin {

// The values the "SERVER Settings" page (and the race version field of "Tank Race") edits, by
// their line in Setting_Server.txt: the odd lines 1 to 31.
using ServerSettingsValues = QMap<int, QString>;

inline constexpr int ServerSettingsLineCount = 32; // lines 0 to 31

// The page's values as a settings list holds them; lines the list lacks are empty.
ServerSettingsValues ServerSettingsFromLines(const QStringList &lines);

// Puts the values into their lines; the caption lines stay as they are. The mod number counter
// (line 5) never goes below what the lines hold: a number given out stays given out. Throws
// support::Error, changing nothing, when the list has fewer than 32 lines (naming the missing
// ones) or a value would take more than its line.
void ApplyServerSettings(QStringList &lines, const ServerSettingsValues &values);

// The "SERVER Settings" page's server work: saving Setting_Server.txt, the game settings file
// "modsettings.dat" and the replay test's "server.wotreplay".
class ServerSettingsEditor : public ConsoleAction
{
    Q_OBJECT
public:
    using ConsoleAction::ConsoleAction;
    ~ServerSettingsEditor() override { waitUntilIdle(); }

    // "Save": the values go into a fresh copy of the server's Setting_Server.txt under the
    // operators' lock (so a number another operator gave out meanwhile stays), saved as
    // DataDir/Setting_Server.txt; "OK"; saved with what the server holds now.
    bool Save(const ServerSettingsValues &values);

    // "Upload / Replace": file becomes "modsettings.dat"; "Delete" removes it (errors ignored);
    // both, and the status label's click, report the status.
    bool UploadGameSettings(const QString &file);
    bool DeleteGameSettings();
    bool CheckGameSettings();

    // "upload new Server Replay" (an empty file: the dialog was cancelled) and "Delete
    // ServerReplay" (errors ignored): "OK".
    bool UploadServerReplay(const QString &file);
    bool DeleteServerReplay();

    static QString GameSettingsStatus(bool onServer); // "STATUS: modsetting.dat ..." + the time

signals:
    void saved(const QStringList &lines);
    void gameSettingsStatus(const QString &status);

private:
    Report checkGameSettings(net::FtpConnection &ftp);
};

} // namespace admin
