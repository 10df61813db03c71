#include "admin/server_text_save.h"

#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/text_file.h"


namespace admin {

using support::Error;

namespace {

// The server's file now; none when it is absent.
QStringList currentLines(net::FtpConnection &ftp, const ServerText &file)
{
    const qint64 size = ftp.size(file.name);
    if (size < 0)
        return {};
    ftp.get(file.name, file.localCopy, net::Download::text(size));
    return support::TextFile::read(file.localCopy).lines;
}

} // namespace

QString ServerTextChangedQuestion(const QString &name)
{
    return name
        + QStringLiteral(" was changed on the server since you loaded it (another operator saved it?).\r\n"
                         "Replace the server's version with yours?");
}

bool SaveServerTexts(net::FtpConnection &ftp, QList<ServerText> files, const std::function<bool(const QString &)> &ask,
    const net::LockTiming &timing, const net::WriteLog &log)
{
    // Files that keep changing under the operator's eyes are given up after a few questions.
    for (int round = 0; round < 3; ++round) {
        QList<std::pair<qsizetype, QStringList>> changed;
        {
            net::ServerLock lock(ftp, log, timing);
            for (qsizetype i = 0; i < files.size(); ++i) {
                const QStringList current = currentLines(ftp, files[i]);
                if (current != files[i].baseline && current != files[i].text)
                    changed.append({i, current});
            }
            if (changed.isEmpty()) {
                for (const ServerText &file : std::as_const(files)) {
                    net::updateServerFile(
                        ftp, file.name, file.localCopy, [&file](QStringList &lines) { lines = file.text; }, log);
                }
                return true;
            }
        }
        for (auto &[index, current] : changed) {
            if (!ask(files[index].name))
                return false;
            files[index].baseline = current;
        }
    }
    throw Error(QStringLiteral("%1 keeps changing on the server; nothing was saved").arg(files.first().name));
}

} // namespace admin
