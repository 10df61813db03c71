#pragma once

#include "admin/ui/admin_page.h"
#include "admin/voting.h"

#include <array>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace admin {

// "Voting": the evaluation of the players' votes. The page lays out the bars and forwards its
// buttons; counting and the server work are the Voting logic's.
class VotingPage : public AdminPage
{
    Q_OBJECT
public:
    explicit VotingPage(core::AppContext &context, QWidget *parent = nullptr);

    Voting &voting() { return m_voting; }

    std::array<QProgressBar *, VoteOptionCount> bars;
    std::array<QLabel *, VoteOptionCount> countLabels; // "XX" until the first evaluation
    QSpinBox *maximum; // "Max of Progressbar"
    QPlainTextEdit *memo; // the free texts
    QRadioButton *onServer, *localFolder; // "Select Mode"
    QPushButton *serverLoad, *loadFolder, *deleteAll;

    // "Load Local Vote Folder"; "Server Load direct"; "Delete ALL Votings on SERVER".
    void LoadLocalVoteFolder();
    void ServerLoadDirect();
    void DeleteAllVotings();

private:
    void showTally();
    void modeChanged();

    Voting m_voting;
};

} // namespace admin
