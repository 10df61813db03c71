#include "admin/server_settings_editor.h"

#include "core/app_context.h"
#include "core/server_settings.h"
#include "net/ftp_connection.h"
#include "support/error.h"

#include <QTime>

namespace admin {

using support::Error;

namespace {

const QString GameSettingsName = QStringLiteral("modsettings.dat");
const QString ServerReplayName = QStringLiteral("server.wotreplay");

qint64 counterValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

} // namespace

ServerSettingsValues ServerSettingsFromLines(const QStringList &lines)
{
    ServerSettingsValues values;
    for (int line = 1; line < ServerSettingsLineCount; line += 2)
        values[line] = line < lines.size() ? lines.at(line) : QString();
    return values;
}

void ApplyServerSettings(QStringList &lines, const ServerSettingsValues &values)
{
    if (lines.size() < ServerSettingsLineCount) {
        QStringList missing;
        for (qsizetype line = lines.size(); line < ServerSettingsLineCount; ++line)
            missing.append(QString::number(line));
        throw Error(QStringLiteral("Setting_Server.txt on the server has only %1 lines: %2 %3 missing. Nothing was "
                                   "saved.")
                        .arg(lines.size())
                        .arg(missing.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                            missing.join(QStringLiteral(", "))));
    }
    QStringList changed = lines;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int line = it.key();
        if (line < 1 || line >= ServerSettingsLineCount || line % 2 == 0)
            continue; // only the value lines; the captions stay as the server has them
        const QString &value = it.value();
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            throw Error(
                QStringLiteral("Line %1 of Setting_Server.txt cannot hold a line break. Nothing was saved.").arg(line));
        if (line == core::ModNumberCounterLine) {
            const qint64 server = counterValue(lines.at(line));
            const qint64 typed = counterValue(value);
            if (typed < 0)
                throw Error(QStringLiteral("The Mod ID count must be a number. Nothing was saved."));
            if (typed <= server)
                continue;
        }
        changed[line] = value;
    }
    lines = changed;
}

QString ServerSettingsEditor::GameSettingsStatus(bool onServer)
{
    return (onServer ? QStringLiteral("STATUS: modsetting.dat exists on Server - ")
                     : QStringLiteral("STATUS: modsetting.dat NOT FOUND ! - "))
        + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

bool ServerSettingsEditor::Save(const ServerSettingsValues &values)
{
    return start(QStringLiteral("SaveServerSettings"), [this, values](net::FtpConnection &ftp) {
        openServer();
        const net::WriteLog log = writeLog();
        QStringList result;
        {
            net::ServerLock lock(ftp, log, m_lockTiming);
            result = net::updateServerFile(
                ftp, QLatin1String(core::ServerSettingsFileName),
                m_context.dataFile(QLatin1String(core::ServerSettingsFileName)),
                [&values](QStringList &lines) { ApplyServerSettings(lines, values); }, log);
        }
        message(QStringLiteral("OK"));
        return Report([this, result] {
            m_context.ServerSettings = result;
            emit saved(result);
        });
    });
}

ConsoleAction::Report ServerSettingsEditor::checkGameSettings(net::FtpConnection &ftp)
{
    const QString status = GameSettingsStatus(ftp.size(GameSettingsName) > 0);
    return [this, status] { emit gameSettingsStatus(status); };
}

bool ServerSettingsEditor::UploadGameSettings(const QString &file)
{
    if (file.isEmpty())
        return false;
    return start(QStringLiteral("UploadGameSettings"), [this, file](net::FtpConnection &ftp) {
        openServer();
        net::putAtomically(ftp, file, GameSettingsName, writeLog());
        return checkGameSettings(ftp);
    });
}

bool ServerSettingsEditor::DeleteGameSettings()
{
    return start(QStringLiteral("DeleteGameSettings"), [this](net::FtpConnection &ftp) {
        openServer();
        try {
            net::removeFile(ftp, GameSettingsName);
        } catch (const Error &) {
            // Not there is as good as deleted; the status tells which.
        }
        return checkGameSettings(ftp);
    });
}

bool ServerSettingsEditor::CheckGameSettings()
{
    return start(QStringLiteral("CheckGameSettings"), [this](net::FtpConnection &ftp) {
        openServer();
        return checkGameSettings(ftp);
    });
}

bool ServerSettingsEditor::UploadServerReplay(const QString &file)
{
    return start(QStringLiteral("UploadServerReplay"), [this, file](net::FtpConnection &ftp) {
        if (!file.isEmpty()) {
            openServer();
            net::putAtomically(ftp, file, ServerReplayName, writeLog());
        }
        message(QStringLiteral("OK"));
        return Report();
    });
}

bool ServerSettingsEditor::DeleteServerReplay()
{
    return start(QStringLiteral("DeleteServerReplay"), [this](net::FtpConnection &ftp) {
        openServer();
        try {
            net::removeFile(ftp, ServerReplayName);
        } catch (const Error &) {
            // Not there is as good as deleted.
        }
        message(QStringLiteral("OK"));
        return Report();
    });
}

} // namespace admin
