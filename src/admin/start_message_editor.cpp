/*
 * Turns the operator's start message, its picture and a sound into server files, and reads the
 * message and picture back. Each server action is a lambda handed to start(), which calls
 * openServer() before it touches the connection and ends by returning a Report, with a signal to
 * emit when the page has something new to show. StartMessageLines and StartMessageStatusOf are the
 * two ends of the message format: the closing lines written by one decide what the other reports.
 * Messages and pictures fetched from the server land in the administrator's local copies.
 */
#include "admin/start_message_editor.h"

#include "core/app_context.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace admin {

using support::Error;

namespace {

// Bare names without a folder, so they resolve against wherever openServer() leaves the
// connection.
const QString MessageName = QStringLiteral("startmessage.txt");
const QString PictureName = QStringLiteral("startmessage.png");
const QString ReadySoundName = QStringLiteral("defservready.mp3");

} // namespace

// The option is encoded by what comes last: "Hi" gives "Hi", "ALLOW" or "Hi", "BLOCK", "".
QStringList StartMessageLines(const QString &text, StartMessageOption option)
{
    // Splitting an empty text would yield one empty string and so a blank line before the marker;
    // with this check an empty text with Allow is just "ALLOW".
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.remove(QLatin1Char('\r'));
    if (option == StartMessageOption::Allow) {
        lines.append(QStringLiteral("ALLOW"));
    } else {
        lines.append(QStringLiteral("BLOCK"));
        lines.append(QString());
    }
    return lines;
}

// Only a last line that is exactly "ALLOW" counts as allowed; an empty list, or the empty line
// that follows "BLOCK", reads as NO.
StartMessageStatus StartMessageStatusOf(const QStringList &lines)
{
    StartMessageStatus status;
    // For an empty list the length is -1, which mid() takes as "to the end", so the text is simply
    // empty.
    status.text = lines.mid(0, lines.size() - 1).join(QLatin1Char('\n'));
    status.allowed = !lines.isEmpty() && lines.last() == QLatin1String("ALLOW")
        ? QStringLiteral("Start of Varnok allowed: YES")
        : QStringLiteral("Start of Varnok allowed: !!! NO !!!");
    return status;
}

QString StartMessageEditor::messageCopy() const
{
    return AdminFile(m_context, QStringLiteral("startmessageadmin.txt"));
}

QString StartMessageEditor::pictureCopy() const
{
    return AdminFile(m_context, QStringLiteral("startmessageadmin.png"));
}

bool StartMessageEditor::SaveMessage(std::optional<StartMessageOption> option, const QString &text)
{
    // Checked before start(), so neither the local copy nor the server changes without a choice.
    if (!option) {
        m_context.prompter.message(
            QStringLiteral("Choose one of the \"Message Options\" first: allow or block the start."));
        return false;
    }
    const QStringList lines = StartMessageLines(text, *option);
    return start(QStringLiteral("SaveStartMessage"), [this, lines](net::FtpConnection &ftp) {
        // The operator's typing: written so that every letter survives.
        const QString copy = messageCopy();
        support::TextFile::write(copy, lines, support::TextEncoding::Utf16LE);
        openServer();
        net::putAtomically(ftp, copy, MessageName, writeLog());
        message(QStringLiteral("OK"));
        return Report();
    });
}

bool StartMessageEditor::RemoveMessage()
{
    return start(QStringLiteral("RemoveStartMessage"), [this](net::FtpConnection &ftp) {
        QFile::remove(messageCopy());
        // Outside the try, so a failure to connect is not reported as a missing message.
        openServer();
        try {
            net::removeFile(ftp, MessageName);
        } catch (const Error &) {
            message(QStringLiteral("Cant delete... no message on server exists?"));
            return Report();
        }
        message(QStringLiteral("OK deleted"));
        return Report();
    });
}

bool StartMessageEditor::CheckMessage()
{
    return start(QStringLiteral("CheckStartMessage"), [this](net::FtpConnection &ftp) {
        const QString copy = messageCopy();
        // Removes the earlier copy first, so an old message can't pass for the server's current
        // one.
        QFile::remove(copy);
        openServer();
        StartMessageStatus status;
        const qint64 size = ftp.size(MessageName);
        // A size of zero or less counts as no message; allowed then stays empty.
        if (size > 0) {
            ftp.get(MessageName, copy, net::Download::text(size));
            status = StartMessageStatusOf(support::TextFile::read(copy).lines);
        } else {
            status.text = QStringLiteral("NO MESSAGE ON SERVER! ")
                + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        }
        return Report([this, status] { emit messageStatus(status); });
    });
}

bool StartMessageEditor::UploadPicture(const QString &file)
{
    if (file.isEmpty())
        return false;
    return start(QStringLiteral("UploadStartPicture"), [this, file](net::FtpConnection &ftp) {
        openServer();
        net::putAtomically(ftp, file, PictureName, writeLog());
        return Report([this, file] { emit pictureChanged(file); });
    });
}

bool StartMessageEditor::DeletePicture()
{
    return start(QStringLiteral("DeleteStartPicture"), [this](net::FtpConnection &ftp) {
        try {
            // Inside the try, unlike in RemoveMessage, so a failed connection gives the same
            // message as a failed delete.
            openServer();
            net::removeFile(ftp, PictureName);
        } catch (const Error &) {
            message(QStringLiteral("Error or allready deleted"));
            return Report();
        }
        message(QStringLiteral("Deleted"));
        return Report([this] { emit pictureChanged(QString()); });
    });
}

bool StartMessageEditor::CheckPicture()
{
    return start(QStringLiteral("CheckStartPicture"), [this](net::FtpConnection &ftp) {
        const QString copy = pictureCopy();
        QFile::remove(copy);
        openServer();
        const qint64 size = ftp.size(PictureName);
        if (size <= 0) {
            message(QStringLiteral("No Picture on Server"));
            return Report([this] { emit pictureChanged(QString()); });
        }
        ftp.get(PictureName, copy, net::Download::file(size));
        return Report([this, copy] { emit pictureChanged(copy); });
    });
}

bool StartMessageEditor::UploadReadySound(const QString &file)
{
    return start(QStringLiteral("UploadReadySound"), [this, file](net::FtpConnection &ftp) {
        // With an empty path the action still runs and reports "OK", but never contacts the
        // server.
        if (!file.isEmpty()) {
            openServer();
            net::putAtomically(ftp, file, ReadySoundName, writeLog());
        }
        message(QStringLiteral("OK"));
        return Report();
    });
}

} // namespace admin
