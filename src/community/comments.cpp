/*
 * Moves a mod's comments and description between the server, the local TXT folder and the windows
 * that show them. Reading falls back to a placeholder or an empty list, while sending and saving
 * report failure by throwing. LoadComments, SendComment and AdminSave each open the details
 * connection at the server root first and then use bare file names. Writing goes through a
 * temporary file in the data folder, and the TXT copy follows only after the server has taken the
 * text.
 */
#include "community/comments.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/mod_record.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace community {

const QString NoComments = QStringLiteral("No Comments...");
const QString YourTextPlaceholder = QStringLiteral("Your Text");

namespace {

// The number becomes part of local and server file names, so the writing methods check it before
// touching either side.
void requireModNumber(const QString &modNumber)
{
    if (!library::isModNumber(modNumber))
        throw support::Error(QStringLiteral("Not a mod number: ") + modNumber);
}

// Drops trailing blanks and line breaks before splitting: "Hi\r\nthere\n\n" becomes "Hi" and
// "there". Leading blanks stay.
QStringList textLines(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (!plain.isEmpty() && plain.back().isSpace())
        plain.chop(1);
    return plain.split(QLatin1Char('\n'));
}

} // namespace

bool isSendableComment(const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && trimmed != YourTextPlaceholder;
}

Comments::Comments(core::AppContext &context)
    : m_context(context)
{ }

QStringList Comments::LoadComments(const QString &modNumber)
{
    core::AppContext &c = m_context;
    if (!library::isModNumber(modNumber))
        return {NoComments};
    const QString name = modNumber + QStringLiteral("Comments.txt");
    const QString local = support::resolveCaseInsensitive(c.DataDir, QStringLiteral("TXT/") + name);
    try {
        support::makePathCaseInsensitive(c.DataDir, QStringLiteral("TXT"));
        core::OpenAtServerRoot(c, net::ConnectionId::Details);
        net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Details);
        const qint64 size = ftp.size(name);
        // A size of zero or less takes the same way out as a failed transfer, through the catch
        // below, so no outdated local copy stays behind.
        if (size <= 0)
            throw support::Error(QStringLiteral("no comments on the server"));
        ftp.get(name, local, net::Download::playersText(size));
        return support::TextFile::read(local).lines;
    } catch (const support::Error &) {
        QFile::remove(local);
        return {NoComments};
    }
}

QStringList Comments::DescriptionText(const QString &modNumber) const
{
    const core::AppContext &c = m_context;
    const QString translated = support::resolveCaseInsensitive(c.DataDir,
        QStringLiteral("TXT/") + modNumber + QStringLiteral("Info-") + c.settings.values().language + ".txt");
    const QString neutral
        = support::resolveCaseInsensitive(c.DataDir, QStringLiteral("TXT/") + modNumber + QStringLiteral("Info.txt"));
    // The translated file wins. Only a missing one leads on to the neutral file; one that exists
    // but cannot be read ends the search with an empty list.
    for (const QString &file : {translated, neutral}) {
        if (QFileInfo(file).isFile()) {
            try {
                return support::TextFile::read(file).lines;
            } catch (const support::Error &) {
                return {};
            }
        }
    }
    return {};
}

QStringList Comments::SendComment(const QString &modNumber, const QString &text, const QDate &date)
{
    core::AppContext &c = m_context;
    requireModNumber(modNumber);
    if (!isSendableComment(text))
        throw support::Error(QStringLiteral("Nothing to send"));
    const QString name = modNumber + QStringLiteral("Comments.txt");
    QStringList comment {QLocale::system().toString(date, QLocale::ShortFormat)};
    comment << textLines(text.left(MaxCommentLength));

    core::OpenAtServerRoot(c, net::ConnectionId::Details);
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Details);
    const auto log = [&c](const QString &line) { c.log.LogLine(line); };
    const QString localCopy = c.dataFile(QStringLiteral("tmptxt.txt"));
    QStringList lines;
    if (ftp.size(name) > 0) {
        // The edit function works on the lines updateServerFile hands it, not on the local TXT
        // copy, which may be older than the server's file.
        lines = net::updateServerFile(
            ftp, name, localCopy,
            [&comment](QStringList &existing) {
                // Compares the file's tail with the whole comment, date included. With five lines
                // on file and a comment of two, lines four and five are compared; if they are
                // equal, the text is not added again.
                if (existing.size() >= comment.size() && existing.mid(existing.size() - comment.size()) == comment)
                    return; // already there
                // A file holding just the placeholder counts as empty, so the first real comment
                // replaces it and gets no separating line.
                if (existing == QStringList {NoComments})
                    existing.clear();
                if (!existing.isEmpty())
                    existing << QString();
                existing << comment;
            },
            log);
    } else {
        // A new file: written as typed text is, so no character of the comment is lost.
        lines = comment;
        support::TextFile::write(localCopy, lines, support::TextEncoding::Utf16LE);
        net::putAtomically(ftp, localCopy, name, log);
    }
    QFile::remove(localCopy);
    const QString local = support::makePathCaseInsensitive(c.DataDir, QStringLiteral("TXT")) + QLatin1Char('/') + name;
    support::TextFile::write(local, lines, support::TextEncoding::Utf16LE);
    return lines;
}

void Comments::AdminSave(
    const QString &modNumber, const QString &language, const QStringList &description, const QStringList &comments)
{
    requireModNumber(modNumber);
    // The language goes into a file name too. This check and the one above run before the
    // connection is opened, so bad input changes nothing on the server.
    if (!language.isEmpty() && !support::isPlainFileName(language))
        throw support::Error(QStringLiteral("This language name cannot be used in a file name: ") + language);
    const QString descriptionName = language.isEmpty()
        ? modNumber + QStringLiteral("Info.txt")
        : modNumber + QStringLiteral("Info-") + language + QStringLiteral(".txt");
    core::OpenAtServerRoot(m_context, net::ConnectionId::Details);
    upload(QStringLiteral("tmptxt.txt"), description, descriptionName);
    upload(QStringLiteral("tmptxt2.txt"), comments, modNumber + QStringLiteral("Comments.txt"));
}

// Expects the details connection to be open at the server root, as AdminSave leaves it. The
// temporary file is removed whether the transfer succeeds or throws support::Error, and the TXT
// copy is written last, so a failed transfer leaves that copy as it was.
void Comments::upload(const QString &temporaryName, const QStringList &lines, const QString &serverName)
{
    core::AppContext &c = m_context;
    const QString temporary = c.dataFile(temporaryName);
    support::TextFile::write(temporary, lines, support::TextEncoding::Utf16LE);
    try {
        net::putAtomically(c.connections.connection(net::ConnectionId::Details), temporary, serverName,
            [&c](const QString &line) { c.log.LogLine(line); });
    } catch (const support::Error &) {
        QFile::remove(temporary);
        throw;
    }
    QFile::remove(temporary);
    const QString library = support::makePathCaseInsensitive(c.DataDir, QStringLiteral("TXT"));
    support::TextFile::write(library + QLatin1Char('/') + serverName, lines, support::TextEncoding::Utf16LE);
}

} // namespace community
