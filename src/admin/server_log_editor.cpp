#include "admin/server_log_editor.h"

#include "admin/server_log_book.h"
#include "admin/server_text_save.h"
#include "core/app_context.h"
#include "net/ftp_connection.h"
#include "support/text_file.h"

namespace admin {

bool ServerLogEditor::Load()
{
    return start(QStringLiteral("LoadServerLog"), [this](net::FtpConnection &ftp) {
        openServer();
        const QString name = QLatin1String(ServerLogFileName);
        const QString copy = m_context.dataFile(name);
        QStringList lines;
        if (const qint64 size = ftp.size(name); size >= 0) {
            ftp.get(name, copy, net::Download::text(size));
            lines = support::TextFile::read(copy).lines;
        }
        m_loaded = lines;
        return Report([this, lines] { emit loaded(lines); });
    });
}

bool ServerLogEditor::Save(const QStringList &lines)
{
    return start(QStringLiteral("SaveServerLog"), [this, lines](net::FtpConnection &ftp) {
        openServer();
        const QString name = QLatin1String(ServerLogFileName);
        if (SaveServerTexts(
                ftp, {{name, m_context.dataFile(name), m_loaded, lines}},
                [this](const QString &file) { return ask(ServerTextChangedQuestion(file)); }, m_lockTiming,
                writeLog())) {
            m_loaded = lines;
            message(QStringLiteral("OK"));
        }
        return Report();
    });
}

} // namespace admin
