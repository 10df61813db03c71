#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>

namespace core {

// The runtime log: the program's one diagnostic channel. It is a model of plain lines; the log
// window shows it. Lines written for administrators ("ADMIN INFO: ", "ADMIN ERROR: ", ...) are
// dropped while admin mode is off, so writers need not test the mode themselves.
class RuntimeLog : public QObject
{
    Q_OBJECT
public:
    explicit RuntimeLog(const std::atomic_bool &adminMode, QObject *parent = nullptr);

    // Appends one line. Callable from any thread: from a worker the line is handed to the UI
    // thread, so lines appear in the order the UI thread receives them.
    void LogLine(const QString &text);
    // Changes the last line in place by appending text to it (UI thread).
    void appendToLastLine(const QString &text);

    const QStringList &lines() const { return m_lines; }
    QString lastLine() const { return m_lines.isEmpty() ? QString() : m_lines.last(); }

    // Also write every line to standard error (--log-stderr).
    void setEchoToStderr(bool on) { m_echo = on; }

    // Asks the log window to show itself (connection errors, settings, menus).
    void requestShow() { emit showRequested(); }
    void requestHide() { emit hideRequested(); }

    // Adds this run's log to the history file: a file of more than 2000 lines is emptied
    // first, then one date-and-time line and every line of the log are appended.
    void appendToHistory(const QString &historyFile) const;

    static bool isAdminOnly(const QString &text);

signals:
    void lineAdded(const QString &line);
    void lastLineChanged(const QString &line);
    void showRequested();
    void hideRequested();

private:
    void append(const QString &text);

    const std::atomic_bool &m_adminMode;
    QStringList m_lines;
    bool m_echo = false;
};

} // namespace core
