#pragma once

#include "admin/console_action.h"
#include "net/server_write.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {
struct AppContext;
}

namespace admin {

// The server's list of support tickets: a head of five lines, then one ticket name per line.
inline const QString TicketListName = QStringLiteral("pythoncat.txt");
inline constexpr int TicketListHeadLines = 5;

// The report counter for a ticket list of lineCount lines: "0" to "10" for 5 to 15 lines, ">15"
// above; nullopt (the label stays) for fewer than five.
std::optional<QString> ReportCounterText(qsizetype lineCount);

// What "First 12 Lines of User Text" shows of a report: "Category: " + the line after
// "Problem CAT:", "TEXT from User: " and up to twelve lines after "Upload Text FROM THE USER:",
// ending early at "THEORETICAL INSTALLED MODS (INF_ACTIVE):".
QStringList ReportExcerpt(const QStringList &reportLines);

// The ticket on line `row` of the list, or an empty text for a head line, an empty line or a
// name that is no plain file name (it names files on the server and in the local folder).
QString TicketAt(const QStringList &listLines, int row);

// Removes the ticket's line (after the head) from the list; for net::updateServerFile.
net::ServerFileChange RemoveTicket(const QString &ticket);

// DataDir/Admin/UserUploads ("Useruploads" and "UserUploads" are one folder), made when missing.
QString UserUploadsFolder(const core::AppContext &context);

// The "USER SUPPORT" page's server work, each action on the console's connection.
class UserSupport : public ConsoleAction
{
    Q_OBJECT
public:
    explicit UserSupport(core::AppContext &context, QObject *parent = nullptr);
    ~UserSupport() override;

    // A click on Label46: the ticket list (listLoaded), then "OK".
    void LoadList();
    // A chosen ticket: its report and screenshot into UserUploads, then ticketShown.
    void ChooseTicket(const QString &ticket);
    // "open User ZIP": <ticket>.zip into UserUploads, then opened with the shell (zipOpened).
    void OpenZip(const QString &ticket);
    // "delete selected": the ticket's three files leave the server (each error ignored) and its
    // line leaves a fresh copy of the list, so tickets sent meanwhile stay; listLoaded follows.
    void DeleteTicket(const QString &ticket);

    // The local copies of a ticket's files.
    QString localFile(const QString &ticket, const QString &suffix) const;

signals:
    // on: the server has a list ("Support Function for Users" ON); lines: the list.
    void listLoaded(bool on, const QStringList &lines);
    void ticketShown(const QString &ticket, const QStringList &excerpt, const QString &screenshot);
    void zipOpened(bool opened);

private:
};

// Timer1's report counter on the main window's spare connection (4): the ticket list, the
// counter label and "Support Function for Users". Never blocks the UI thread; a tick while the
// previous one still runs is skipped.
class ReportCounter : public QObject
{
    Q_OBJECT
public:
    explicit ReportCounter(core::AppContext &context, QObject *parent = nullptr);
    ~ReportCounter() override;

    void Tick();
    bool running() const { return m_running; }

signals:
    void counterShown(); // step 1: the main window shows its counter label
    // The label's new text (nullopt: unchanged), the support function, the list when loaded.
    void counted(const std::optional<QString> &label, bool on, const QStringList &lines);
    void tickEnded();

private:
    core::AppContext &m_context;
    bool m_running = false;
};

} // namespace admin
