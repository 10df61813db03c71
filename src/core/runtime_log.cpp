/*
 * Collects diagnostic lines in memory and announces each change by signal, so that a view can
 * follow without being known here. LogLine filters administrator lines and moves a worker's line
 * to the object's own thread, where append stores, echoes and signals it. Because the list is
 * changed on that one thread, it needs no lock. At the end of a run appendToHistory merges the
 * collected lines into a file.
 */
#include "core/runtime_log.h"

#include "support/error.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <cstdio>

namespace core {

namespace {
const int HistoryLineLimit = 2000;
}

RuntimeLog::RuntimeLog(const std::atomic_bool &adminMode, QObject *parent)
    : QObject(parent)
    , m_adminMode(adminMode)
{ }

// The match is case-sensitive, at the start of the text, and includes the space after the colon.
bool RuntimeLog::isAdminOnly(const QString &text)
{
    static const QStringList prefixes = {QStringLiteral("ADMIN INFO: "), QStringLiteral("ADMININFO: "),
        QStringLiteral("ADMIN_INFO: "), QStringLiteral("ADMIN ERROR: ")};
    for (const QString &prefix : prefixes)
        if (text.startsWith(prefix))
            return true;
    return false;
}

void RuntimeLog::LogLine(const QString &text)
{
    // Admin mode is decided when the line is written, as a writer testing it would.
    if (isAdminOnly(text) && !m_adminMode)
        return;
    if (thread() == QThread::currentThread()) {
        append(text);
        return;
    }
    // The log may be destroyed before the posted call runs, so the call holds a guarded pointer
    // and its own copy of the text, and does nothing once the log is gone.
    QPointer<RuntimeLog> self(this);
    support::postToUiThread([self, text] {
        if (self)
            self->append(text);
    });
}

void RuntimeLog::append(const QString &text)
{
    m_lines.append(text);
    if (m_echo) {
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
    emit lineAdded(text);
}

void RuntimeLog::appendToLastLine(const QString &text)
{
    // With no line to extend, the text becomes the first line and is announced by lineAdded
    // instead of lastLineChanged.
    if (m_lines.isEmpty()) {
        append(text);
        return;
    }
    m_lines.last() += text;
    // A line already printed cannot be changed, so the echo prints the whole extended line again.
    if (m_echo) {
        std::fputs(m_lines.last().toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
    emit lastLineChanged(m_lines.last());
}

void RuntimeLog::appendToHistory(const QString &historyFile) const
{
    support::TextFile history;
    if (QFileInfo::exists(historyFile)) {
        try {
            history = support::TextFile::read(historyFile);
        } catch (const support::Error &) {
            // An unreadable history is started again rather than losing this run's log.
        }
    }
    // Tested before this run is added: 2000 old lines are kept, 2001 are dropped, and the file
    // written may itself be longer than the limit.
    if (history.lines.size() > HistoryLineLimit)
        history.lines.clear();
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    history.lines.append(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat));
    history.lines.append(m_lines);
    try {
        support::TextFile::write(historyFile, history.lines, support::TextEncoding::Ansi);
    } catch (const support::Error &) {
        // Writing the log never fails visibly.
    }
}

} // namespace core
