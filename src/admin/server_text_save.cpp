#include "admin/server_text_save.h"

#include "support/error.h"

namespace admin {

using support::Error;

QString ServerTextChangedQuestion(const QString &name)
{
    return name
        + QStringLiteral(" was changed on the server since you loaded it (another operator saved it?).\r\n"
                         "Replace the server's version with yours?");
}

bool SaveServerText(net::FtpConnection &ftp, const QString &name, const QString &localCopy, QStringList baseline,
    const QStringList &text, const std::function<bool()> &ask, const net::LockTiming &timing, const net::WriteLog &log)
{
    // A file that keeps changing under the operator's eyes is given up after a few questions.
    for (int question = 0; question < 3; ++question) {
        bool changed = false;
        QStringList current;
        try {
            net::ServerLock lock(ftp, log, timing);
            net::updateServerFile(
                ftp, name, localCopy,
                [&](QStringList &lines) {
                    if (lines == text)
                        return;
                    if (lines != baseline) {
                        changed = true;
                        current = lines;
                        throw Error(name + QStringLiteral(" was changed on the server"));
                    }
                    lines = text;
                },
                log);
            return true;
        } catch (const Error &) {
            if (!changed)
                throw;
        }
        if (!ask())
            return false;
        baseline = current;
    }
    throw Error(name + QStringLiteral(" keeps changing on the server; nothing was saved"));
}

} // namespace admin
