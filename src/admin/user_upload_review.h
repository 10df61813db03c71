#pragma once

#include "core/server_worker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace core {
struct AppContext;
}

namespace admin {

// A waiting skin proposal as its description tells it, with the local copies the review
// fetched (DataDir/<File>, DataDir/<File>-N.jpg).
struct Proposal
{
    QString file; // <File>, a safe ".wotmod" name
    QString country, type, tank, name, author, authorUrl;
    std::array<QString, 3> pictures; // local files, empty when the proposal has none
};

// The proposal's fields from its description: country, type, tank, (file), name, author,
// author URL; missing lines stay empty.
Proposal ProposalFromDescription(const QString &file, const QStringList &lines);

// What "OK Accept" publishes: the review window's fields.
struct AcceptForm
{
    QString file; // Edit1
    QString country, type, tank; // ComboBox1 to ComboBox3
    QString name; // Edit2: the published skin name
    QString author, authorUrl; // Edit3, Edit4
    bool deleteCopy = true; // CheckBox2 "Delete User Upload Copy"
};
// The message when a field cannot become a folder or file name on the server, else empty.
QString CheckAcceptForm(const AcceptForm &form);

// The review of players' skin proposals ("User Uploads", TForm5): the waiting list in
// ServerRoot/UserSkins, a proposal's description, pictures and file, trying it in the game,
// rejecting it, and publishing it into the skin tree as <Name>.zip with its pictures, author
// description and a "New User Skin: " server log entry. Server work runs on a worker with the
// review's own connection (UserUploadReview). Lines of the list that are no safe ".wotmod" name
// are left out (logged), so nothing the list names is fetched, opened or installed unless it is
// a plain .wotmod inside DataDir.
class UserUploadReview : public QObject
{
    Q_OBJECT
public:
    explicit UserUploadReview(core::AppContext &context, QObject *parent = nullptr);

    bool busy() const { return m_worker.busy(); }

    // Showing the window: the waiting list (proposalsLoaded).
    void Open();
    // A proposal chosen: its description, pictures and file (proposalChosen).
    void Choose(const QString &file);
    // "Open File": the downloaded file with the shell.
    void OpenFile(const QString &file);
    // "Install File for testing": into mods/<GameVersionDir>, which "clean mods Folder" empties
    // first. Refused while the game version folder is unknown. "OK".
    void InstallForTesting(const QString &file, bool cleanModsFolder);
    // "NO Delete": the proposal's files and its list line leave the server (proposalRemoved).
    void Reject(const QString &file);
    // "OK Accept": the checks on the UI thread (a failure shows its message and sends nothing),
    // then publishing on the worker; "Upload ok..."; accepted, and proposalRemoved with
    // deleteCopy.
    bool Accept(const AcceptForm &form);
    // The window closed.
    void Close() { m_worker.disconnect(); }

signals:
    void busyChanged(bool busy);
    void proposalsLoaded(const QStringList &files);
    void proposalChosen(const admin::Proposal &proposal);
    void proposalRemoved(const QString &file);
    void accepted(const QString &file);

private:
    QString waitingFolder() const;
    QString local(const QString &name) const;
    void removeFromWaitingArea(net::FtpConnection &ftp, const QString &file);

    core::AppContext &m_context;
    core::ServerWorker m_worker;
};

using TForm5Logic = UserUploadReview;

} // namespace admin
