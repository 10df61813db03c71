#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace core {
struct AppContext;
}

namespace admin {

inline constexpr int VoteOptionCount = 9;

// What the evaluated vote files say together: the votes for options 1 to 9 and the free texts.
struct VoteTally
{
    std::array<int, VoteOptionCount> counts {};
    QStringList texts;
};

// One vote file (*.fed) into the tally: each of the three lines after a line "VOTED for: " that
// names an option "1" to "9" is one vote for it; every line that is none of those, nor the line
// "Optional: Text (Wishes, Ideas, Bugs)", is free text, and two empty lines close the file's text.
void CountVoteFile(const QStringList &lines, VoteTally &tally);

// The "Voting" page's evaluation of the players' votes. The tally is never reset, so
// evaluations add up until the console is restarted. Server work runs on a worker with the
// page's own connection; UI thread otherwise.
class Voting : public QObject
{
    Q_OBJECT
public:
    explicit Voting(core::AppContext &context, QObject *parent = nullptr);

    const VoteTally &tally() const { return m_tally; }
    bool busy() const { return m_busy; }
    // DataDir\Admin\VotingDirect, where the server's votes are copied to.
    QString directFolder() const;

    // Every *.fed file below folder adds to the tally. Returns how many were read.
    int CountFolder(const QString &folder);

    // "Server Load direct": the server's *.fed files replace the local copies in directFolder.
    // Ends with serverLoaded (false: the server could not be read; the log says why). False
    // when it did not start: another server action still runs, or the folder cannot be emptied.
    bool LoadFromServer();
    // "Delete ALL Votings on SERVER": the server file of every *.fed in directFolder is deleted
    // (a file that cannot be deleted is skipped). Ends with serverVotesDeleted.
    bool DeleteServerVotes();

signals:
    void serverLoaded(bool ok);
    void serverVotesDeleted(int deleted);

private:
    // The *.fed files in folder, with those in its sub-folders when below is set.
    QStringList localVoteFiles(const QString &folder, bool below) const;

    core::AppContext &m_context;
    VoteTally m_tally;
    bool m_busy = false;
};

} // namespace admin
