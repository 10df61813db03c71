#include "admin/skin_incompatibility_editor.h"

#include "core/app_context.h"
#include "library/mod_record.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFileInfo>

namespace admin {

SkinIncompatibilityEditor::SkinIncompatibilityEditor(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_worker(context, net::ConnectionId::SkinIncompatibilityEditor)
{
    connect(&m_worker, &core::ServerWorker::busyChanged, this, &SkinIncompatibilityEditor::busyChanged);
}

QString SkinIncompatibilityEditor::workingCopy() const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Admin")) + QLatin1Char('/') + ListName;
}

QStringList SkinIncompatibilityEditor::WorkingCopy() const
{
    if (!QFileInfo(workingCopy()).isFile())
        return {};
    try {
        return support::TextFile::read(workingCopy()).lines;
    } catch (const support::Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        return {};
    }
}

bool SkinIncompatibilityEditor::Upload(const QStringList &memoLines)
{
    QStringList lines;
    for (const QString &line : memoLines) {
        const QString number = line.trimmed();
        if (number.isEmpty())
            continue;
        if (!library::isModNumber(number)) {
            m_context.prompter.message(QStringLiteral("Not a mod ID: ") + number);
            return false;
        }
        lines.append(number);
    }
    m_worker.enqueue(QStringLiteral("IncModSkins"), [this, lines](net::FtpConnection &ftp) {
        m_worker.openAtServerRoot();
        if (!lines.isEmpty()) {
            support::TextFile::write(workingCopy(), lines, support::TextEncoding::Ansi);
            net::putAtomically(
                ftp, workingCopy(), ListName, [this](const QString &line) { m_context.log.LogLine(line); });
        } else if (ftp.size(ListName) >= 0) {
            net::removeFile(ftp, ListName);
        }
        return core::ServerWorker::Report([this] { emit uploaded(); });
    });
    return true;
}

} // namespace admin
